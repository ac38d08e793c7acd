/*
 * SplashVersionText keeps a version up to the character after its first dot, so "3.10.2" gives
 * "Version 3.1", while a version with no dot, or an empty one, is kept whole.
 */
#include "app/gui/splash_form.h"

#include <gtest/gtest.h>

namespace {

TEST(SplashVersion, IsCutAfterTheCharacterThatFollowsTheFirstDot) {
  const std::pair<QString, QString> cases[] = {
      {"3.1.0.5", "Version 3.1"}, {"3.10.2", "Version 3.1"}, {"0.1", "Version 0.1"}, {"3", "Version 3"}, {"", "Version "},
  };
  for (const auto &[version, text] : cases)
    EXPECT_EQ(SplashVersionText(version), text) << version.toStdString();
}

}  // namespace
