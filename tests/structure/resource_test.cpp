// The resources on a real data directory: the name rules of New, an address with a line
// break refused, and Delete.

#include "tests/structure/resource_fixture.h"

#include "structure/resource_setup.h"

#include <gtest/gtest.h>

namespace {

// Pat Doe exists beforehand, so the fourth case meets the duplicate rule; all cases share one
// ResourceEdit, so each starts from the selection the case before left.
TEST_F(ResourceTest, NewTakesTwentyCharactersTrimmedAndRefusesBlankAndExistingNames) {
  add("Pat Doe", "pat@example.com");
  ResourceEdit resources(data.database());
  // The second case shows the cut comes before the trim: its first 20 characters are a space, Lee
  // Chan and eleven spaces, so tail is lost and the rest trims to Lee Chan. A duplicate selects
  // the existing resource, while blank and Cancel leave the selection alone.
  const struct {
    std::optional<QString> typed;
    bool added;
    const char *selected;  // afterwards
    const char *message;   // empty: none
  } cases[] = {
      {"Alexandra Montgomery-Smith", true, "Alexandra Montgomery", ""},
      {" Lee Chan           tail", true, "Lee Chan", ""},
      {"      ", false, "Lee Chan", "The Resource Name cannot be blank."},
      {"Pat Doe", false, "Pat Doe", "A resource with that name already exists."},
      {std::nullopt, false, "Pat Doe", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed.value_or("(Cancel)").toStdString());
    ui.clearRecord();
    ui.queueText(c.typed);
    EXPECT_EQ(resources.newResource(), c.added);
    EXPECT_EQ(resources.selected(), c.selected);
    EXPECT_EQ(ui.texts(), QString(c.message).isEmpty() ? QStringList() : QStringList{c.message});
    if (c.added) {
      EXPECT_TRUE(resources.editing());  // a new resource is in edit at once
    }
  }
  // inputs was cleared before the last case, so this is the box of the Cancel case: the box is
  // recorded even when cancelled.
  EXPECT_EQ(ui.inputs().at(0).caption, "New Resource");
  EXPECT_EQ(ui.inputs().at(0).prompt, "Resource Name");
  EXPECT_EQ(resources.names(), QStringList({"Alexandra Montgomery", "Lee Chan", "Pat Doe"}));
  // The record made by New exists with an empty address.
  EXPECT_EQ(storedAddress("Lee Chan"), "");
}

TEST_F(ResourceTest, AnAddressWithALineBreakIsNeverStored) {
  add("Pat Doe", "pat@example.com");
  ResourceEdit resources(data.database());
  // The addresses hold a CR LF pair, a lone LF and a lone CR.
  for (const char *address : {"pat@example.com\r\nBcc: all@example.com", "a@b\nc", "a@b\rc"}) {
    SCOPED_TRACE(address);
    ui.clearRecord();
    resources.setAddress(address);
    EXPECT_FALSE(resources.postAddress());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(ui.messages()[0].text.contains("line break"));
    EXPECT_EQ(storedAddress("Pat Doe"), "pat@example.com");
    EXPECT_EQ(resources.address(), "pat@example.com");
    EXPECT_FALSE(resources.editing());
  }
}

TEST_F(ResourceTest, DeleteAsksAndDoesNothingOnAnEmptyList) {
  ResourceEdit resources(data.database());
  // With no resources nothing is selected and no question is asked; a question here would find no
  // queued answer and fail the test.
  EXPECT_FALSE(resources.deleteSelected());  // no question: none is queued
  add("Lee Chan", "");
  add("Pat Doe", "");
  resources.select("Lee Chan");
  ui.queueAnswer(AskNo);
  EXPECT_FALSE(resources.deleteSelected());
  ui.queueAnswer(AskYes);
  EXPECT_TRUE(resources.deleteSelected());
  EXPECT_EQ(ui.messages().back().text, "Are you sure you want to delete resource \"Lee Chan\"?");
  EXPECT_EQ(ui.messages().back().kind, MessageKind::Warning);
  EXPECT_EQ(resources.names(), QStringList({"Pat Doe"}));
  EXPECT_EQ(resources.selected(), "Pat Doe");
}

}  // namespace
