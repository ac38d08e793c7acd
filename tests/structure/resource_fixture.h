/*
 * Gives each resource test a temporary data directory with the scripted user interface in force;
 * add and storedAddress write and read resource records through the table directly, bypassing
 * ResourceEdit.
 */
#pragma once
// A real data directory with resources in it, for the resource rules and their window.

#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

class ResourceTest : public ::testing::Test {
protected:
  void add(const QString &name, const QString &address) {
    db::Table resources(data.database(), "resource.db");
    resources.open();
    resources.insert();
    resources.setValue("ResourceName", name);
    resources.setValue("EMailAddr", address);
    resources.post();
  }

  QVariant storedAddress(const QString &name) {
    db::Table resources(data.database(), "resource.db");
    resources.open();
    return resources.findKey({name}) ? resources.value("EMailAddr") : QVariant();
  }

  ScriptedUiServices ui;
  // Declared after ui, so it installs ui once ui is built and puts the previous services back
  // before ui is destroyed.
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
};
