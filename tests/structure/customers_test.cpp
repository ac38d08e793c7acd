// Customers on a real data directory: the list's filters, a new customer's product rows
// under its temporary key, two stations saving one name, copy and delete.

#include "tests/structure/customer_fixture.h"

#include "data/conversion_errors.h"
#include "data/engine_errors.h"
#include "security/user_rights.h"
#include "tests/support/test_station.h"

#include <gtest/gtest.h>

namespace {

// The new customer's row in CustProd has no Customer row, so no case lists it, even with the
// Tracker filter. The expected lists are in key order: capitals come before lower case, so "ACME
// Labs" sorts before "Acme", and the accented name sorts last.
TEST_F(CustomerFixture, TheListFollowsTheProductAndTheBeginningOfTheName) {
  // A customer still being created: its row carries its temporary key.
  product("{2F1C0C4E-7B0A-4C55-9A51-3A3C6F1D2B7E}", "Tracker", 1);
  // The apostrophe checks that a filter holding a quote still gives a working statement. The
  // accented letter checks that any-case matching folds É to é, while case-sensitive matching does
  // not.
  for (const char *name : {"O'Neil", "émile"})
    insert("Customer", {{"Customer", QString::fromUtf8(name)}});
  // An empty product means no product filter. The "  Ac  " case expects the same result as "Ac",
  // so the beginning of the name is trimmed before use.
  const struct {
    const char *product;
    const char *startsWith;
    bool caseSensitive;
    QStringList listed;  // in key order
  } cases[] = {
      {"", "", true, {"ACME Labs", "Acme", "Beta", "O'Neil", "acorn", "émile"}},
      {"", "Ac", true, {"Acme"}},
      {"", "ac", true, {"acorn"}},
      {"", "ac", false, {"ACME Labs", "Acme", "acorn"}},
      {"", "  Ac  ", true, {"Acme"}},
      {"", "O'", true, {"O'Neil"}},
      {"", "Z", false, {}},
      {"", "É", false, {"émile"}},
      {"", "É", true, {}},
      {"Tracker", "", true, {"Acme", "Beta"}},
      {"Tracker", "a", false, {"Acme"}},
      {"Editor", "ACO", false, {"acorn"}},
      {"Editor", "ACO", true, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.product) + "|" + c.startsWith + "|" + (c.caseSensitive ? "case" : "any case"));
    // Each case runs the generated statement against the real database. This tests both the SQL
    // text and the matching rules of the engine.
    EXPECT_EQ(column(CustomerListStatement({c.product, c.startsWith, c.caseSensitive})), c.listed);
  }
  // For any case, both the column and the pattern are upper-cased: "ac" becomes 'AC%'. The product
  // filter is a subquery on CustProd rather than a join, which is why no customer appears twice.
  EXPECT_EQ(CustomerListStatement({"Tracker", "ac", false}),
            "Select Customer, Contact, Phone, Fax From Customer  Where  Customer In (Select Customer From CustProd "
            "Where Product = 'Tracker')  And  UPPER(Customer) Like 'AC%'");
  EXPECT_EQ(CustomerCountText(2, 5), "Displaying 2 of 5 Customers");
  // Six means the four fixture customers plus the two inserted here. The temporary key exists only
  // in CustProd, so it is not counted.
  EXPECT_EQ(CustomerCount(database), 6);
  EXPECT_EQ(CustomerProductChoices(database), QStringList({"(all products)", "Editor", "Tracker"}));
  EXPECT_EQ(CustomersOfProduct(database, "Tracker"), QStringList({"Acme", "Beta"}));
}

// A CustomerEdit built without a name creates a customer. Its product rows are written at once
// under a temporary key and are only re-keyed to the real name when it is saved.
TEST_F(CustomerFixture, ANewCustomersProductsGoWithCancelAndTakeItsNameOnOK) {
  QString key;
  {
    CustomerEdit edit(database, inputs());
    key = edit.key();
    // 38 characters is a braced GUID of the form used for the temporary key above: 36 plus two
    // braces.
    EXPECT_EQ(key.size(), 38);
    EXPECT_TRUE(edit.addProduct("Tracker"));
    EXPECT_TRUE(edit.addProduct("Editor"));
    EXPECT_EQ(productsOf(key), QStringList({"Editor", "Tracker"}));
    const CustomerProductValues added = edit.productValues("Tracker");
    // A new product row gets today's date from the fixed clock, in the fixture's month-first
    // format. Licenses start at 0, with no support.
    EXPECT_EQ(added.purchased, "5/10/2024");
    EXPECT_TRUE(added.active);
    EXPECT_EQ(added.licenses, 0);
    EXPECT_FALSE(added.supportActive);
    EXPECT_EQ(added.supportExpires, "");
    EXPECT_EQ(CustomersOfProduct(database, "Tracker"), QStringList({"Acme", "Beta"}));
  }  // closed without OK
  // Leaving the scope without a save removes every row written under the temporary key.
  EXPECT_EQ(productsOf(key), QStringList());

  CustomerEdit edit(database, inputs());
  edit.addProduct("Tracker");
  // A second add of the same product is refused, and the message is shown once.
  EXPECT_FALSE(edit.addProduct("Tracker"));
  EXPECT_EQ(ui.texts(), QStringList({"This product has already been added to this customer."}));
  CustomerProductValues values = edit.productValues("Tracker");
  values.licenses = 12;
  values.supportExpires = "13/45/2024";
  // Month 13 cannot be converted. The whole store is then dropped, so the licenses stay 0 even
  // though 12 was set in the same values.
  EXPECT_THROW(edit.storeProduct("Tracker", values), ConversionError);
  EXPECT_EQ(edit.productValues("Tracker").licenses, 0);  // nothing of it written
  values.supportExpires = "6/30/2025";
  edit.storeProduct("Tracker", values);
  edit.setText("Contact", "Zoe");
  // The name is trimmed to "Zeta", and the product rows move from the temporary key to it.
  // Afterwards the edit reads its products under the new name.
  EXPECT_TRUE(edit.save("  Zeta  "));
  EXPECT_EQ(contactOf("Zeta"), "Zoe");
  EXPECT_EQ(productsOf("Zeta"), QStringList({"Tracker"}));
  EXPECT_EQ(productsOf(key), QStringList());
  EXPECT_EQ(edit.productValues("Tracker").supportExpires, "6/30/2025");
  EXPECT_EQ(edit.productValues("Tracker").licenses, 12);
}

TEST_F(CustomerFixture, OfTwoStationsSavingOneNameTheSecondKeepsItsRowsAndMayChooseAnother) {
  CustomerEdit edit(database, inputs());
  edit.addProduct("Tracker");
  // A name that is blank after trimming is refused before anything is written.
  EXPECT_FALSE(edit.save("   "));
  EXPECT_EQ(ui.texts(), QStringList({"The customer name cannot be blank."}));

  // The other station has written "Gamma" but not committed it when this one saves.
  TestStation other(data.path());
  // The other station writes "Gamma" without committing it. onceWaiting lets that write go only
  // when this station's save is blocked waiting on it, which proves the save waits rather than
  // reading past the uncommitted row.
  StationRelease release;
  other.send({"holdinsert", release.path(), "Customer", "Customer=Gamma", "Contact=Theirs"});
  ASSERT_EQ(other.reply(), "ok");
  ui.clearRecord();
  release.onceWaiting();
  EXPECT_FALSE(edit.save("Gamma"));
  EXPECT_TRUE(release.waited()) << "the save did not wait for the other station's write";
  EXPECT_EQ(other.reply(), "released");
  EXPECT_EQ(ui.texts(), QStringList({"This customer name already exists.  Please select a new customer name."}));
  // The refused save keeps the rows under the temporary key, so the user can pick another name.
  // The following save to "Gamma West" shows this.
  EXPECT_EQ(productsOf(edit.key()), QStringList({"Tracker"}));
  EXPECT_EQ(productsOf("Gamma"), QStringList());
  EXPECT_EQ(contactOf("Gamma"), "Theirs");

  EXPECT_TRUE(edit.save("Gamma West"));
  EXPECT_EQ(productsOf("Gamma West"), QStringList({"Tracker"}));
}

TEST_F(CustomerFixture, CopyOntoAnExistingCustomerReplacesItsDataAndProductsAndKeepsItsDefects) {
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 7},
                     {"Customer", "Beta"}});
  product("Beta", "Editor", 9);
  // Queued in order: the name typed into the input prompt, then Yes to the overwrite question.
  ui.queueText(QStringLiteral("Beta"));
  ui.queueAnswer(AskYes);
  EXPECT_EQ(CopyCustomer(database, "Acme"), "Beta");
  EXPECT_EQ(ui.inputs().at(0).caption, "Copy Customer [Acme]");
  EXPECT_EQ(ui.inputs().at(0).prompt, "Enter the new customer name:");
  EXPECT_EQ(ui.texts(), QStringList({"The customer name 'Beta' already exists.  Do you want to overwrite the existing "
                                     "information for 'Beta' with the information from Acme?"}));
  EXPECT_EQ(contactOf("Beta"), "Acme contact");
  EXPECT_EQ(productsOf("Beta"), QStringList({"Tracker"}));
  // Beta's Tracker row with 1 license and its Editor row with 9 are replaced by Acme's single row
  // with 5. Beta's defect link in CustDef is kept.
  EXPECT_EQ(column("Select Licenses From CustProd Where Customer = 'Beta'"), QStringList({"5"}));
  EXPECT_EQ(column("Select Customer From CustDef"), QStringList({"Beta"}));
  EXPECT_EQ(productsOf("Acme"), QStringList({"Tracker"}));

  // The typed name is trimmed. Delta does not exist, so no overwrite question is queued or asked.
  ui.queueText(QStringLiteral(" Delta "));
  EXPECT_EQ(CopyCustomer(database, "Acme"), "Delta");
  EXPECT_EQ(contactOf("Delta"), "Acme contact");
  EXPECT_EQ(productsOf("Delta"), QStringList({"Tracker"}));
}

TEST_F(CustomerFixture, CopyRefusesABlankNameItselfALockedTargetAndStopsAtNo) {
  TestStation other(data.path());
  // The other station holds the record of "acorn". Copying onto it is therefore refused with the
  // lock error, but only after the user has answered Yes.
  ASSERT_EQ(other.run({"edit", "Customer", "acorn"}), "ok");
  const auto overwrite = [](const QString &target) {
    return "The customer name '" + target + "' already exists.  Do you want to overwrite the existing information for '" +
           target + "' with the information from Acme?";
  };
  const struct {
    std::optional<QString> typed;
    int answer;  // to the overwrite question, AskNone when none comes
    QStringList messages;
  } cases[] = {
      {std::nullopt, AskNone, {}},
      {"   ", AskNone, {"The customer name cannot be blank"}},
      {"Acme", AskNone, {"A customer cannot be copied onto itself. Enter the name of another customer, or a new name."}},
      {"Beta", AskNo, {overwrite("Beta")}},
      {"acorn", AskYes, {overwrite("acorn"), db::EngineErrorText(db::ErrRecordLocked)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed.value_or("(Cancel)").toStdString());
    ui.clearRecord();
    ui.queueText(c.typed);
    if (c.answer != AskNone)
      ui.queueAnswer(c.answer);
    // Every refusal returns no name. The checks after the loop show that neither Beta nor acorn
    // was changed.
    EXPECT_EQ(CopyCustomer(database, "Acme"), std::nullopt);
    EXPECT_EQ(ui.texts(), c.messages);
  }
  EXPECT_EQ(contactOf("Beta"), "Beta contact");
  EXPECT_EQ(contactOf("acorn"), "acorn contact");
  EXPECT_EQ(productsOf("acorn"), QStringList({"Editor"}));
  EXPECT_EQ(CustomerCount(database), 4);
}

TEST_F(CustomerFixture, DeleteWaitsForTheCustomerAnotherStationEditsAndKeepsTheDefectLinks) {
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 7},
                     {"Customer", "Acme"}});
  TestStation other(data.path());
  ASSERT_EQ(other.run({"edit", "Customer", "Acme"}), "ok");
  ui.queueAnswer(AskYes);
  // The confirmation is asked before the lock is found. The lock error then leaves both the
  // customer and its products in place.
  EXPECT_FALSE(DeleteCustomer(database, "Acme"));
  EXPECT_EQ(ui.texts(), QStringList({"Are you sure you want to delete \"Acme\"?",
                                     db::EngineErrorText(db::ErrRecordLocked)}));
  EXPECT_EQ(contactOf("Acme"), "Acme contact");
  EXPECT_EQ(productsOf("Acme"), QStringList({"Tracker"}));

  ASSERT_EQ(other.run({"cancel", "Customer"}), "ok");
  ui.queueAnswer(AskNo);
  // Answering No leaves the customer, so the next Yes still finds it to delete.
  EXPECT_FALSE(DeleteCustomer(database, "Acme"));
  ui.queueAnswer(AskYes);
  EXPECT_TRUE(DeleteCustomer(database, "Acme"));
  EXPECT_EQ(contactOf("Acme"), "(none)");
  EXPECT_EQ(productsOf("Acme"), QStringList());
  // Deleting keeps the CustDef rows that name the customer. Opening it from such a defect then
  // throws the engine error checked below.
  EXPECT_EQ(column("Select Customer From CustDef"), QStringList({"Acme"}));
  try {
    CustomerEdit info(database, "Acme", inputs());  // "Info..." of the defect that still names it
    ADD_FAILURE() << "a deleted customer opened";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.text(), "Customer \"Acme\" no longer exists: it was deleted from the customer list.");
  }
}

TEST_F(CustomerFixture, ACustomerAnotherStationEditsOpensReadOnlyAndOneOpenHereIsHeld) {
  {
    TestStation other(data.path());
    ASSERT_EQ(other.run({"edit", "Customer", "Beta"}), "ok");
    // Opened while the other station edits it, the customer is read-only: adding and saving both
    // fail, and it reports the lock message.
    CustomerEdit held(database, "Beta", inputs());
    EXPECT_FALSE(held.editAllowed());
    EXPECT_EQ(held.lockMessage(), db::EngineErrorText(db::ErrRecordLocked));
    EXPECT_FALSE(held.addProduct("Editor"));
    EXPECT_FALSE(held.save("Beta"));
  }
  CustomerEdit edit(database, "Beta", inputs());
  EXPECT_TRUE(edit.editAllowed());
  TestStation other(data.path());
  // Opened here with edit allowed, the customer holds the record, so the other station's edit
  // fails. After the save, the other station can edit again.
  EXPECT_TRUE(other.run({"edit", "Customer", "Beta"}).startsWith("error 10241"));
  edit.setText("Phone", "555-0100");
  // For an existing customer, the name passed to save is not used. The key stays Beta.
  EXPECT_TRUE(edit.save("ignored: the name of an existing customer stays"));
  EXPECT_EQ(column("Select Phone From Customer Where Customer = 'Beta'"), QStringList({"555-0100"}));
  EXPECT_EQ(other.run({"edit", "Customer", "Beta"}), "ok");

  // Without the CustomerModify right the customer opens read-only, even with no lock held.
  CustomerEdit withoutModify(database, "Acme", inputs({Right::CustomerModify}));
  EXPECT_FALSE(withoutModify.editAllowed());
}

TEST_F(CustomerFixture, SupportExpiresBeforeTodayOnly) {
  CustomerEdit edit(database, "Acme", inputs());  // today 5/10/2024
  const struct {
    const char *expires;
    bool expired;
  } cases[] = {{"5/9/2024", true}, {"5/10/2024", false}, {"5/11/2024", false}, {"", false}, {"soon", false}};
  for (const auto &c : cases)
    EXPECT_EQ(edit.supportExpired(c.expires), c.expired) << c.expires;
}

TEST_F(CustomerFixture, ACustomerIsLinkedToADefectOnce) {
  const DefectKey defect{"Tracker", "2.0", "App.exe", 7};
  EXPECT_TRUE(AddCustomerToDefect(database, defect, "Acme"));
  // A second link of the same customer to the defect is refused with a message, and only one row
  // remains.
  EXPECT_FALSE(AddCustomerToDefect(database, defect, "Acme"));
  EXPECT_EQ(ui.texts(), QStringList({"The customer has already reported this defect."}));
  EXPECT_EQ(column("Select Customer From CustDef Where Defect = 7"), QStringList({"Acme"}));
}

}  // namespace
