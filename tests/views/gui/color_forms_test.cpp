// The two colour windows: setting the colour of each value of a list, and choosing
// which field colours a list.

#include "tests/support/gui/modal_driver.h"
#include "views/colors.h"
#include "views/gui/color_form.h"
#include "views/gui/color_grid.h"
#include "views/gui/color_view_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Four values against the three colour lines the tests pass, so the last value, "Reopened", always
// has no line of its own.
const QStringList Statuses{"Open", "Fixed", "Closed", "Reopened"};

QTableWidget &Rows(QWidget &form) {
  return *form.findChild<QTableWidget *>("ColorRows");
}

TColorGrid &Palette(QWidget &form) {
  return *form.findChild<TColorGrid *>("ColorGrid");
}

// Sends a left-button press to the centre of the swatch for the index, straight to the grid, as a
// user's click would arrive.
void ClickColor(QWidget &form, int index) {
  TColorGrid &palette = Palette(form);
  const QPointF at = palette.swatchRect(index).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, palette.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&palette, &press);
}

void PressKey(QWidget &target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&target, &press);
}

TEST(ColorFormTest, ShowsEachValueInItsColourAndANonNumberAsZero) {
  // The colour lines are "9", "x" and "17". "x" reads as 0, 17 is drawn with the colour of 1, and
  // the fourth value has no line.
  TColorForm form("Defect Statuses", Statuses, {"9", "x", "17"});
  form.show();
  EXPECT_EQ(form.windowTitle(), "Set Defect Statuses");
  EXPECT_EQ(form.findChild<QLabel *>("PromptLbl")->text(), "Select an item, then click on a display color.");
  QTableWidget &rows = Rows(form);
  ASSERT_EQ(rows.rowCount(), 4);
  ASSERT_EQ(rows.columnCount(), 2);
  const struct {
    const char *value, *index;
    QColor color;
  } expected[] = {
      {"Open", "9", QColor(255, 0, 0)},
      {"Fixed", "0", QColor(0, 0, 0)},      // "x" is no number
      {"Closed", "17", QColor(128, 0, 0)},  // 17 is drawn as 1
      {"Reopened", "0", QColor(0, 0, 0)},   // no colour line
  };
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(rows.item(row, 0)->text(), expected[row].value);
    EXPECT_EQ(rows.item(row, 1)->text(), expected[row].index) << row;
    EXPECT_EQ(rows.item(row, 0)->foreground().color(), expected[row].color) << row;
  }
  // The first row is selected and the palette shows its colour; selecting a row moves it.
  EXPECT_EQ(rows.currentRow(), 0);
  // The palette follows the current row. Row 0's index 9 shows as 9, row 2's 17 shows as 1, and
  // row 1's "x" shows as 0.
  EXPECT_EQ(Palette(form).selectedColor(), 9);
  rows.setCurrentCell(2, 0);
  EXPECT_EQ(Palette(form).selectedColor(), 1);
  rows.setCurrentCell(1, 0);
  EXPECT_EQ(Palette(form).selectedColor(), 0);
  form.reject();
}

TEST(ColorFormTest, OkHandsBackOneIndexPerValueAndCancelNothing) {
  const QStringList colors{"9", "x", "17"};
  // Registered before EditColorList opens its modal window. The handler works the window and then
  // presses OK itself.
  WhenModalShown([](QWidget &form) {
    Rows(form).setCurrentCell(1, 0);
    ClickColor(form, 12);
    EXPECT_EQ(Rows(form).item(1, 0)->foreground().color(), TranslateColor(12));
    Rows(form).setCurrentCell(3, 0);
    ClickColor(form, 2);
    form.findChild<QPushButton *>("OKBtn")->click();
  });
  // Rows 1 and 3 take 12 and 2. Rows 0 and 2 keep "9" and "17" as given. Three lines went in and
  // four come back, one for each value, because "Reopened" now has one.
  EXPECT_EQ(EditColorList("Defect Statuses", Statuses, colors), QStringList({"9", "12", "17", "2"}));

  // A click changes the index shown in the row, but Cancel still hands back nothing.
  WhenModalShown([](QWidget &form) {
    ClickColor(form, 5);
    EXPECT_EQ(Rows(form).item(0, 1)->text(), "5");
    form.findChild<QPushButton *>("CancelBtn")->click();
  });
  EXPECT_EQ(EditColorList("Defect Statuses", Statuses, colors), std::nullopt);

  // A list without values has nothing to colour.
  WhenModalShown([](QWidget &form) {
    // With no values there is no row to colour. The click changes nothing, and OK gives an empty
    // list.
    ClickColor(form, 5);
    form.findChild<QPushButton *>("OKBtn")->click();
  });
  EXPECT_EQ(EditColorList("Natures", {}, {}), QStringList());
}

TEST(ColorGridTest, ArrowKeysMoveTheSelectionWithinThePalette) {
  TColorGrid grid;
  grid.show();
  QList<int> reported;
  QObject::connect(&grid, &TColorGrid::colorClicked, [&](int index) { reported << index; });
  // Out-of-range settings are held to the palette: -4 becomes 0, and 31 becomes 15. A key that
  // would leave the palette reports nothing, so only the two moves that change the selection are
  // reported, 1 and 14.
  grid.setSelectedColor(-4);
  EXPECT_EQ(grid.selectedColor(), 0);
  PressKey(grid, Qt::Key_Left);  // already at the first
  PressKey(grid, Qt::Key_Right);
  grid.setSelectedColor(31);
  EXPECT_EQ(grid.selectedColor(), 15);
  PressKey(grid, Qt::Key_Right);  // already at the last
  PressKey(grid, Qt::Key_Left);
  EXPECT_EQ(reported, QList<int>({1, 14}));
}

TEST(ColorViewFormTest, ChoicesFollowTheList) {
  const struct {
    ColorViewList list;
    int scheme;
    const char *caption;
    int choices;
    bool boldOffered;
  } cases[] = {
      {ColorViewList::Programs, 1, "Program View Colors", 2, false},
      {ColorViewList::Defects, 3, "Defect View Colors", 4, true},
  };
  for (const auto &c : cases) {
    // Programs offer two schemes and no bold option; defects offer four schemes and the bold
    // option. The stored scheme picks the button that starts checked.
    TColorViewForm form(c.list, c.scheme, true);
    form.show();
    EXPECT_EQ(form.windowTitle(), c.caption);
    const QList<QRadioButton *> choices = form.findChildren<QRadioButton *>();
    ASSERT_EQ(choices.size(), c.choices) << c.caption;
    EXPECT_TRUE(choices[c.scheme]->isChecked()) << c.caption;
    EXPECT_EQ(form.findChild<QCheckBox *>("OverdueBoldChk")->isVisible(), c.boldOffered) << c.caption;
    choices[0]->setChecked(true);
    EXPECT_EQ(form.scheme(), 0);
  }
  // A stored scheme no choice stands for stays as it was unless the user picks one.
  TColorViewForm odd(ColorViewList::Programs, 3, false);
  EXPECT_EQ(odd.scheme(), 3);
}

}  // namespace
