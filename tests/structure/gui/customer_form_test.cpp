// The customer windows on a real data directory: a new customer typed through the
// editor and its product picker, the list's filters and count, a new customer left
// without OK, and the keys and buttons without their rights.

#include "tests/structure/customer_fixture.h"

#include "app/settings.h"
#include "mail/mail_session.h"
#include "security/user_rights.h"
#include "structure/gui/cust_edit_form.h"
#include "structure/gui/customer_form.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/private_settings_stores.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Finds a child by object name. A missing one fails the test but still returns null, because
// EXPECT is used and ASSERT cannot be used in a function that returns a value.
template <typename T> T *control(QWidget &form, const char *name) {
  T *found = form.findChild<T *>(QLatin1String(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

void click(QWidget &form, const char *name) { control<QPushButton>(form, name)->click(); }

void pressKey(QWidget *target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// The first column of each grid row, the customer names in display order.
QStringList Listed(QTableWidget *grid) {
  QStringList names;
  for (int row = 0; row < grid->rowCount(); ++row)
    names << grid->item(row, 0)->text();
  return names;
}

TEST_F(CustomerFixture, ANewCustomerIsTypedWithAProductAndTheListFindsIt) {
  TCustomerForm form(database, inputs());
  EXPECT_EQ(form.windowTitle(), "Manage Customers");
  auto *grid = control<QTableWidget>(form, "CustomerGrid");
  auto *count = control<QLabel>(form, "CountPanel");
  // The fixture's four customers, all shown.
  EXPECT_EQ(count->text(), "Displaying 4 of 4 Customers");

  bool expiredYesterday = false;
  bool expiredToday = true;
  WhenModalShown([&](QWidget &editor) {
    EXPECT_EQ(editor.windowTitle(), "Customer Information");
    control<QLineEdit>(editor, "Customer")->setText("Zeta");
    control<QLineEdit>(editor, "Contact")->setText("Zoe");
    EXPECT_FALSE(control<QPushButton>(editor, "SendBtn")->isEnabled());
    // The picker opened by AddBtn is handled by this inner handler, which is set before the click.
    WhenModalShown([](QWidget &picker) {
      EXPECT_EQ(picker.windowTitle(), "Select Product");
      auto *products = control<QListWidget>(picker, "ProductList");
      // The picker starts on its first product; row 1 is Tracker.
      EXPECT_EQ(products->currentItem()->text(), "Editor");
      products->setCurrentRow(1);  // Tracker
      click(picker, "OKBtn");
    });
    click(editor, "AddBtn");
    EXPECT_EQ(control<QListWidget>(editor, "ProductList")->currentItem()->text(), "Tracker");
    EXPECT_EQ(control<QLineEdit>(editor, "PurchaseDate")->text(), "5/10/2024");
    control<QSpinBox>(editor, "Licenses")->setValue(3);
    auto *expires = control<QLineEdit>(editor, "SupportExpires");
    auto *expired = control<QLabel>(editor, "ExpiredLabel");
    expires->setText("5/9/2024");
    // setText does not emit editingFinished, so the signal is emitted by hand to make the editor
    // check the date.
    emit expires->editingFinished();
    // An expiry the day before the filled-in purchase date shows the Expired label, and the same
    // date as the purchase hides it. Both results are checked after the editor closes.
    expiredYesterday = !expired->isHidden();
    expires->setText("5/10/2024");
    emit expires->editingFinished();
    expiredToday = !expired->isHidden();
    click(editor, "OKBtn");
  });
  click(form, "NewBtn");
  EXPECT_TRUE(expiredYesterday);
  EXPECT_FALSE(expiredToday);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(form.selectedCustomer(), "Zeta");
  // The list and count now include the new customer.
  EXPECT_EQ(count->text(), "Displaying 5 of 5 Customers");
  EXPECT_EQ(contactOf("Zeta"), "Zoe");
  EXPECT_EQ(column("Select SupportExpires From CustProd Where Customer = 'Zeta'"), QStringList({"5/10/2024"}));
  EXPECT_EQ(column("Select Licenses From CustProd Where Customer = 'Zeta'"), QStringList({"3"}));

  control<QComboBox>(form, "ProductBox")->setCurrentText("Tracker");
  EXPECT_EQ(Listed(grid), QStringList({"Acme", "Beta", "Zeta"}));
  // With case-sensitive matching on, a lower-case "a" matches no name, since these names start
  // with capitals. Turning it off leaves one name.
  control<QLineEdit>(form, "StartsWithEdit")->setText("a");
  EXPECT_EQ(Listed(grid), QStringList());
  control<QCheckBox>(form, "CaseSensitiveChk")->setChecked(false);
  EXPECT_EQ(Listed(grid), QStringList({"Acme"}));
  // The count shows how many are listed of all customers, whatever the filters.
  EXPECT_EQ(count->text(), "Displaying 1 of 5 Customers");
}

TEST_F(CustomerFixture, ANewCustomerClosedWithoutOKLeavesNoProductRows) {
  const auto addTracker = [](TCustEditForm &editor) {
    WhenModalShown([](QWidget &picker) {
      control<QListWidget>(picker, "ProductList")->setCurrentRow(1);
      click(picker, "OKBtn");
    });
    click(editor, "AddBtn");
  };
  QString key;
  {
    TCustEditForm editor(database, std::nullopt, inputs());
    // Identifies the product rows of a customer that has no stored name yet.
    key = editor.edit().key();
    addTracker(editor);
    EXPECT_EQ(productsOf(key), QStringList({"Tracker"}));
    // Cancel removes the product rows written while the editor was open.
    click(editor, "CancelBtn");
    EXPECT_EQ(productsOf(key), QStringList());
  }
  // The program closing with the editor open takes the window down with it.
  auto *editor = new TCustEditForm(database, std::nullopt, inputs());
  key = editor->edit().key();
  addTracker(*editor);
  editor->show();
  delete editor;
  EXPECT_EQ(productsOf(key), QStringList());
  // Only the rows seeded by the fixture remain.
  EXPECT_EQ(column("Select Customer From CustProd Order By Customer"), QStringList({"Acme", "Beta", "acorn"}));
}

TEST_F(CustomerFixture, WithoutTheirRightsTheKeysAreTakenAndDoNothing) {
  // With the create and delete rights taken away, New, Copy and Delete are disabled while Edit
  // stays enabled.
  TCustomerForm form(database, inputs({Right::CustomerCreate, Right::CustomerDelete}));
  auto *grid = control<QTableWidget>(form, "CustomerGrid");
  EXPECT_FALSE(control<QPushButton>(form, "NewBtn")->isEnabled());
  EXPECT_TRUE(control<QPushButton>(form, "EditBtn")->isEnabled());
  EXPECT_FALSE(control<QPushButton>(form, "CopyBtn")->isEnabled());
  EXPECT_FALSE(control<QPushButton>(form, "DeleteBtn")->isEnabled());
  pressKey(grid, Qt::Key_Insert);  // an editor opened here would hold the test up to its time limit
  // Without the right, Delete asks nothing and removes no customer.
  pressKey(grid, Qt::Key_Delete);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(CustomerCount(database), 4);

  control<QLineEdit>(form, "StartsWithEdit")->setText("Nobody");
  // With nothing listed there is nothing to edit, so Edit is disabled.
  EXPECT_FALSE(control<QPushButton>(form, "EditBtn")->isEnabled());
  EXPECT_EQ(control<QLabel>(form, "CountPanel")->text(), "Displaying 0 of 4 Customers");
}

// "Send..." opens the compose window to the customer's address while mail is on.
TEST_F(CustomerFixture, SendWritesToTheCustomerWhileMailIsOn) {
  // Settings written in this test go to private stores under a temporary folder.
  QTemporaryDir settings;
  PrivateSettingsStores stores(settings.path());
  WriteSetting(reg::SMTPHost, QStringLiteral("mail.example.org"));
  WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));
  SetMAPIEnabled(true);
  {
    TCustEditForm editor(database, QStringLiteral("Acme"), inputs());
    // The address is typed with blanks around it; the compose window must get it trimmed.
    control<QLineEdit>(editor, "EMailAddr")->setText(" acme@example.org ");
    QString shownTo;
    WhenModalShown([&](QWidget &compose) {
      shownTo = control<QLineEdit>(compose, "To")->text();
      // Rejecting closes the compose window without sending, which ends the click below.
      static_cast<QDialog &>(compose).reject();
    });
    click(editor, "SendBtn");
    EXPECT_EQ(shownTo, "acme@example.org");
  }
  SetMAPIEnabled(false);
  // A fresh editor opened with mail off has Send disabled.
  TCustEditForm closed(database, QStringLiteral("Acme"), inputs());
  EXPECT_FALSE(control<QPushButton>(closed, "SendBtn")->isEnabled());
}

}  // namespace
