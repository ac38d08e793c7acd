// The "Manage Resources" window on a real data directory: the address stored on Close or
// when another resource is selected.

#include "tests/structure/resource_fixture.h"

#include "structure/gui/resource_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Sends key code 0 with the text only. After selectAll, the typed text replaces the selection, as
// the second address below shows.
void Type(QWidget *target, const QString &text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
  }
}

TEST_F(ResourceTest, TheWindowStoresTheAddressTypedWhenAnotherIsSelectedAndOnClose) {
  add("Pat Doe", "pat@example.com");
  TResourceForm form(data.database());
  EXPECT_EQ(form.windowTitle(), "Manage Resources");
  auto *list = form.findChild<QListWidget *>("ResourceList");
  auto *address = form.findChild<QLineEdit *>("EMailAddrEdit");
  ASSERT_TRUE(list && address);
  EXPECT_EQ(address->text(), "pat@example.com");

  // The queued text answers the name prompt that New opens. The new resource becomes current with
  // an empty address.
  ui.queueText("Lee Chan");
  form.findChild<QPushButton *>("NewBtn")->click();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentItem()->text(), "Lee Chan");
  EXPECT_EQ(address->text(), "");
  Type(address, "lee@example.com");

  // Selecting another row stores the address typed for the resource being left, then loads the
  // other resource's address.
  list->setCurrentRow(1);  // Pat Doe
  EXPECT_EQ(storedAddress("Lee Chan"), "lee@example.com");
  EXPECT_EQ(address->text(), "pat@example.com");
  address->selectAll();
  Type(address, "doe@example.com");
  // Close stores the replaced address of the current resource, with no message shown.
  form.findChild<QPushButton *>("CloseBtn")->click();
  EXPECT_EQ(storedAddress("Pat Doe"), "doe@example.com");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

}  // namespace
