/*
 * Checks the colour helpers of the views. TranslateColor turns an index into a colour from a table
 * of sixteen. An index past the table wraps, so 16 and 17 give the colours of 0 and 1, and a
 * negative index gives black. ColorIndexFor finds a value's position in a list and reads the
 * colour line at that same position, giving 0 whenever the text, the line or the number is
 * missing.
 */
#include "views/colors.h"

#include <gtest/gtest.h>

TEST(TranslateColorTest, IndexesBeyondTheTableWrapAndNegativesAreBlack) {
  const struct {
    int index;
    QColor expected;
  } cases[] = {
      {0, QColor(0, 0, 0)},         {1, QColor(128, 0, 0)},   {12, QColor(0, 0, 255)},
      {15, QColor(255, 255, 255)},  {16, QColor(0, 0, 0)},    {17, QColor(128, 0, 0)},
      {-1, QColor(0, 0, 0)},        {-17, QColor(0, 0, 0)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TranslateColor(c.index), c.expected) << c.index;
}

TEST(ColorIndexForTest, TheValuesPositionPicksItsColourLine) {
  const QStringList statuses{"Pending", "Confirmed", "Closed", "Reopened"};
  const QStringList colors{"9", "17", "x"};
  EXPECT_EQ(ColorIndexFor("Pending", statuses, colors), 9);
  EXPECT_EQ(ColorIndexFor("Confirmed", statuses, colors), 17);
  EXPECT_EQ(ColorIndexFor("Closed", statuses, colors), 0);     // a line that is no number
  EXPECT_EQ(ColorIndexFor("Reopened", statuses, colors), 0);   // no line for it
  EXPECT_EQ(ColorIndexFor("Missing", statuses, colors), 0);    // not in the list
  EXPECT_EQ(ColorIndexFor("pending", statuses, colors), 0);    // exact text only
}
