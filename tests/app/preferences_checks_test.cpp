// The preferences window's checks on OK: the last failing one speaks.

#include "app/preferences_checks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Entries that pass every check, with the database path set to an existing folder; each case
// changes only what it tests.
PreferencesEntries valid(const QString &directory) {
  return {directory, "3", "60", "60", "0", "21", "21", "60", false, ""};
}

TEST(ValidatePreferences, TheLastFailingCheckInTheWindowsOrderIsTheOneShown) {
  QTemporaryDir folder;
  const QString dir = folder.path();
  struct Case {
    const char *name;
    std::function<void(PreferencesEntries &)> change;
    const char *message;
  };
  // When several checks fail, the expected text is the message of the check that runs last in the
  // window's order; an empty text means the entries pass.
  const Case cases[] = {
      {"all valid", [](PreferencesEntries &) {}, ""},
      {"a blank database path alone", [](PreferencesEntries &e) { e.databasePath = "  "; },
       "The database path cannot be blank."},
      {"a path that is no directory", [&](PreferencesEntries &e) { e.databasePath = dir + "/missing"; },
       "The database path does not exist.  Please enter a valid directory."},
      {"blank path and blank message interval",
       [](PreferencesEntries &e) {
         // Both fail, and the message interval's text wins, so it is checked after the path.
         e.databasePath = "";
         e.messageInterval = "";
       },
       "The Message Polling Interval must be at least 3 seconds."},
      {"several blanks: the posting interval is checked last of them",
       [](PreferencesEntries &e) {
         // Six entries are blank at once, and the posting interval's message wins as the last of
         // them checked.
         e.receiveInterval = e.refreshInterval = e.minimumDefectNumber = e.ftpPort = e.proxyPort = e.postingInterval = "";
       },
       "The Automatic Database Posting Interval must be at least 5 minutes."},
      {"hosted script without user and a blank port",
       [](PreferencesEntries &e) {
         // The port is blank too, but the User ID message wins, so the User ID check runs after
         // the port check.
         e.ftpPort = "";
         e.useHostedScript = true;
       },
       "The User ID cannot be blank if LKS is hosting your remote web submit script."},
      {"a port of 0", [](PreferencesEntries &e) { e.ftpPort = "0"; }, "The FTP Port must be a number from 1 to 65535."},
      {"a hidden proxy port out of range blocks nothing", [](PreferencesEntries &e) { e.proxyPort = "0"; }, ""},
      {"a minimum beyond a 32-bit integer", [](PreferencesEntries &e) { e.minimumDefectNumber = "2147483648"; },
       "The Minimum New Defect Number must be a whole number from 0 to 2147483647."},
      {"the largest minimum", [](PreferencesEntries &e) { e.minimumDefectNumber = "2147483647"; }, ""},
  };
  // Each case starts from fresh valid entries, so no change carries into the next case.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PreferencesEntries entries = valid(dir);
    c.change(entries);
    // Converted to std::string so it can be compared with the case's plain C string.
    EXPECT_EQ(ValidatePreferences(entries).toStdString(), c.message);
  }
}

// SpinBoxValue trims blanks and clamps into the bounds: 90 gives 60, 1 gives 3, text with no
// number gives the lower bound 3, and 99999999999 gives the upper bound 60.
TEST(SpinBoxValue, KeepsWithinBoundsAndTakesTheLowerBoundForNoNumber) {
  EXPECT_EQ(SpinBoxValue("90", 3, 60), 60);
  EXPECT_EQ(SpinBoxValue("1", 3, 60), 3);
  EXPECT_EQ(SpinBoxValue("x", 3, 60), 3);
  EXPECT_EQ(SpinBoxValue("99999999999", 3, 60), 60);
  EXPECT_EQ(SpinBoxValue(" 45 ", 3, 60), 45);
}

}  // namespace
