#pragma once
// A data directory with the products Tracker and Editor and four customers: Acme and
// Beta have Tracker, acorn has Editor, "ACME Labs" none; scripted answers, month-first
// dates and a fixed today (5/10/2024).

#include "base/clock.h"
#include "data/dates.h"
#include "data/engine.h"
#include "structure/customers.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <set>

class CustomerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    insert("Release", {{"Product", "Tracker"}, {"Release", "2.0"}});
    insert("Release", {{"Product", "Editor"}, {"Release", "1.0"}});
    for (const char *name : {"Acme", "acorn", "ACME Labs", "Beta"})
      insert("Customer", {{"Customer", name}, {"Contact", QString(name) + " contact"}});
    product("Acme", "Tracker", 5);
    product("Beta", "Tracker", 1);
    product("acorn", "Editor", 2);
  }

  void insert(const QString &table, std::initializer_list<std::pair<const char *, QVariant>> fields) {
    InsertRecord(database, table, fields);
  }

  void product(const QString &customer, const QString &name, int licenses) {
    insert("CustProd", {{"Customer", customer}, {"Product", name}, {"Licenses", licenses}, {"Active", true}});
  }

  // Every right but those given; today from the program's clock.
  CustomerInputs inputs(const std::set<int> &withoutRights = {}) const {
    CustomerInputs in = CustomerInputsOfRun();
    in.hasRight = [withoutRights](int right) { return !withoutRights.count(right); };
    return in;
  }

  QStringList column(const QString &sql) { return QueryColumn(database, sql); }
  QStringList productsOf(const QString &customer) {
    return column("Select Product From CustProd Where Customer = '" + customer + "' Order By Product");
  }
  QString contactOf(const QString &customer) {
    db::Table t(database, "Customer");
    t.open();
    return t.findKey({customer}) ? t.asString("Contact") : QStringLiteral("(none)");
  }

  TempDataDirectory data;
  std::shared_ptr<db::Database> database = data.database();
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  FixedUserFormats formats{"M/d/yyyy", "h:mm AP"};
  FixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
};
