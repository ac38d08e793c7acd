/*
 * Tests the character helpers. Case changes touch only the ASCII letters A to Z. ForceTextCase
 * uppercases for setting 1, lowercases for 2, and leaves text unchanged for 0 or any other value.
 * ValidateNumericKey passes digits and backspace and beeps on every other key.
 */
#include "data/characters.h"

#include "tests/support/scripted_ui_services.h"

#include <gtest/gtest.h>

namespace {

TEST(ToUpperToLower, ChangeOnlyTheLettersAToZ) {
  EXPECT_EQ(ToUpper('a'), QChar('A'));
  EXPECT_EQ(ToUpper('z'), QChar('Z'));
  EXPECT_EQ(ToLower('A'), QChar('a'));
  EXPECT_EQ(ToLower('Z'), QChar('z'));
  for (QChar unchanged : {QChar('1'), QChar('['), QChar('@'), QChar(u'é'), QChar(u'É'), QChar(u'ß')}) {
    EXPECT_EQ(ToUpper(unchanged), unchanged);
    EXPECT_EQ(ToLower(unchanged), unchanged);
  }
  EXPECT_EQ(ToUpper('A'), QChar('A'));
  EXPECT_EQ(ToLower('a'), QChar('a'));
}

TEST(ForceTextCase, UpperLowerOrAsTypedTouchingOnlyTheEnglishLetters) {
  EXPECT_EQ(ForceTextCase("Widget é 2.0", 0), "Widget é 2.0");
  EXPECT_EQ(ForceTextCase("Widget é 2.0", 1), "WIDGET é 2.0");
  EXPECT_EQ(ForceTextCase("Widget É 2.0", 2), "widget É 2.0");
  EXPECT_EQ(ForceTextCase("Widget", 7), "Widget");  // an unknown setting changes nothing
}

TEST(ValidateNumericKey, DigitsAndBackspacePassEverythingElseBeeps) {
  ScriptedUiServices ui;
  // Installing the scripted services lets the beeps from rejected keys be counted.
  UiServicesInstaller installed(ui);
  for (QChar key : {QChar('0'), QChar('9'), QChar(8)})
    EXPECT_EQ(ValidateNumericKey(key), key);
  EXPECT_TRUE(ui.beeps().empty());
  // The last key is a non-ASCII digit; it is rejected like a letter.
  for (QChar key : {QChar('a'), QChar('-'), QChar(' '), QChar(u'٣')})
    EXPECT_TRUE(ValidateNumericKey(key).isNull());
  EXPECT_EQ(ui.beeps().size(), 4u);
}

}  // namespace
