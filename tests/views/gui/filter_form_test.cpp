// The view editor window's list pages: the arrows that serve them follow the page shown.

#include "views/gui/filter_form.h"
#include "views/view_editor.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

TEST(FilterFormTest, ArrowsShowAgainOnAListPageAfterAnotherPage) {
  ViewEditor editor(ViewEditorChoices{{"Active"}, {"Open", "Closed"}, {"Bug"}, {"High"}, {}, {}, {}});
  TFilterForm form(editor, "(New View)");
  form.show();
  QPushButton *add = form.findChild<QPushButton *>("AddBtn");
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->isVisible());

  form.tabs()->setCurrentIndex(4);  // "Defect Options": no arrows
  EXPECT_FALSE(add->isVisible());
  form.tabs()->setCurrentIndex(1);
  EXPECT_TRUE(add->isVisible());
  QPushButton *remove = form.findChild<QPushButton *>("RemoveBtn");
  EXPECT_TRUE(remove->isVisible());

  // They move the values of the page they show on (a new editor has every value chosen).
  form.chosenList(1)->findItems("Closed", Qt::MatchExactly).first()->setSelected(true);
  remove->click();
  ASSERT_EQ(form.availableList(1)->count(), 1);
  EXPECT_EQ(form.availableList(1)->item(0)->text(), "Closed");
  EXPECT_EQ(form.chosenList(1)->count(), 1);
}

}  // namespace
