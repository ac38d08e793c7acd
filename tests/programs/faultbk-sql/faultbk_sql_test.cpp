// faultbk-sql as an administrator runs it: a new data directory, statements from the
// command line and from standard input, the output format and the error exit.

#include "security/passwords.h"
#include "security/user_rights.h"
#include "tests/support/oldest_layout.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

// Starts the built faultbk-sql binary, whose path comes from the FAULTBK_SQL macro, with the given
// arguments, `input` as its standard input and an optional password, all handed to RunTool. It
// returns the exit status and both output streams together in one ToolRun.
ToolRun faultbkSql(const QStringList &arguments, const QByteArray &input = {},
                   const std::optional<QString> &password = std::nullopt) {
  return RunTool(QStringLiteral(FAULTBK_SQL), arguments, input, password);
}

class FaultbkSqlTest : public ::testing::Test {
protected:
  // Each test starts from a data directory made by the tool's own --create. ASSERT_EQ ends the
  // test here, printing the tool's error text, if creation fails, so no later check runs against a
  // missing directory.
  void SetUp() override {
    const ToolRun created = faultbkSql({"--create", directory()});
    ASSERT_EQ(created.status, 0) << created.err.toStdString();
  }
  // The data directory is a "data" subfolder of the temporary folder and does not exist before
  // SetUp's --create. The folder itself is not a data directory; the noData check below relies on
  // that.
  QString directory() const { return QDir(folder.path()).filePath(QStringLiteral("data")); }

  // Declared before `stores`, because members are built in declaration order and `stores` takes
  // its root from this folder's path.
  QTemporaryDir folder;
  PrivateSettingsStores stores{folder.filePath(QStringLiteral("settings"))};
};

// --create has to leave FAULTBK.INI in the new directory. A second --create on the same directory
// must fail with status 1 and an error text starting "Error ".
TEST_F(FaultbkSqlTest, CreateMakesADataDirectoryWithItsOptionsFile) {
  EXPECT_TRUE(QFileInfo::exists(QDir(directory()).filePath(QStringLiteral("FAULTBK.INI"))));
  const ToolRun again = faultbkSql({"--create", directory()});
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(again.err.startsWith(QStringLiteral("Error "))) << again.err.toStdString();
}

// The -c statements run in command-line order, and only the Select prints. It prints a header row
// of column names, then one tab-separated row per record, each ending in a newline. Booleans print
// as True/False, and '3/4/2024' comes back as 2024-03-04. The doubled apostrophe is stored as one.
// Fields the second INSERT left out print as nothing, so its row is "10", "", "False", "", "".
TEST_F(FaultbkSqlTest, StatementsRunInOrderAndASelectPrintsTabSeparatedRows) {
  const ToolRun run = faultbkSql(
      {"-c",
       "INSERT INTO Defect (Product, Release, Program, Defect, Summary, Selected, AssignedDate, \"EXE Time\") "
       "VALUES ('P', 'R', 'a.exe', 9, 'It''s broken', True, '3/4/2024', '13:05:09')",
       "-c", "INSERT INTO Defect (Product, Release, Program, Defect, Selected) VALUES ('P', 'R', 'a.exe', 10, False)",
       "-c",
       "Select Defect, Summary, Selected, AssignedDate, \"EXE Time\" from Defect order by Defect",
       directory()});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("Defect\tSummary\tSelected\tAssignedDate\tEXE Time\n"
                                    "9\tIt's broken\tTrue\t2024-03-04\t13:05:09\n"
                                    "10\t\tFalse\t\t\n"));
}

// With only the directory as an argument, the statements come from standard input. They are split
// at semicolons, but not inside the quoted 'Semi;Colon' value, and the last statement needs no
// trailing semicolon. Each Select prints its own header, so the two results follow one another
// directly.
TEST_F(FaultbkSqlTest, WithoutStatementsItReadsThemFromStandardInput) {
  const ToolRun run = faultbkSql({directory()}, "INSERT INTO Resource (ResourceName) VALUES ('Semi;Colon');\n"
                                            "Select ResourceName from Resource;\n"
                                            "Select Count(*) as Resources from Resource");
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("ResourceName\nSemi;Colon\nResources\n1\n"));
}

// The first failing statement ends the run with status 1 and "Error <code>: " on standard error.
// The valid second -c statement never runs, so standard output stays empty.
TEST_F(FaultbkSqlTest, AnEngineErrorIsPrintedWithItsCodeAndEndsTheRun) {
  const ToolRun run = faultbkSql({"-c", "Select * from NoSuchTable", "-c", "Select Defect from Defect", directory()});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("Error 10024: "))) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

  // A 41-character ResourceName is expected to be refused with code 10028 rather than cut short.
  const ToolRun tooLong = faultbkSql({"-c", "INSERT INTO Resource (ResourceName) VALUES ('" + QString(41, 'x') + "')",
                                  directory()});
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_TRUE(tooLong.err.startsWith(QStringLiteral("Error 10028: "))) << tooLong.err.toStdString();

  // The temporary folder's own path is given instead of its "data" subfolder; the tool must report
  // code 10026 for it.
  const ToolRun noData = faultbkSql({"-c", "Select * from Defect", folder.path()});
  EXPECT_EQ(noData.status, 1);
  EXPECT_TRUE(noData.err.startsWith(QStringLiteral("Error 10026: "))) << noData.err.toStdString();
}

// The statements reach every table, the users' rights among them: once users are set
// up, only one holding the Security right runs them, signed in where a login is required.
TEST_F(FaultbkSqlTest, StatementsRunOnlyForASignedInUserHoldingTheSecurityRight) {
  // Rights is a text of RightsLength characters, one per right, with '1' granting it.
  // Right::Security counts from 1, hence the -1. The clerk holds every right except Security.
  QString clerkRights(RightsLength, u'1');
  clerkRights[Right::Security - 1] = u'0';
  // Builds one UserSec INSERT for a user with all products, storing the password in the form
  // StoredPassword gives it.
  const auto user = [](const QString &id, const QString &rights, const QString &password) {
    return QStringLiteral("INSERT INTO UserSec (UserID, AllProducts, Products, Rights, UserPassword) VALUES ('%1', "
                          "True, '', '%2', '%3')")
        .arg(id, rights, StoredPassword(password));
  };
  // A new directory has no users: no security to keep yet.
  const ToolRun setUp = faultbkSql({"-c", user("admin", QString(RightsLength, u'1'), "Secret"), "-c",
                                    user("clerk", clerkRights, "Word"), directory()});
  ASSERT_EQ(setUp.status, 0) << setUp.err.toStdString();
  // Switches on Require Login by rewriting FAULTBK.INI; Truncate drops everything --create wrote
  // there.
  QFile options(QDir(directory()).filePath("FAULTBK.INI"));
  ASSERT_TRUE(options.open(QIODevice::WriteOnly | QIODevice::Truncate));
  options.write("[Options]\nRequire Login=1\n");
  options.close();

  const QString select = "Select Count(*) as Users from UserSec";
  // The passwords differ in case from the stored "Secret" and "Word", yet the administrator gets
  // in and the clerk gets past the password to the rights check. So the expected sign-in ignores
  // case, while "guess" is refused.
  const struct {
    const char *name;
    QStringList arguments;
    std::optional<QString> password;
    QString error;  // empty: the statement runs
  } cases[] = {
      {"the administrator", {"--user", "admin", "-c", select}, "secret", ""},
      {"a wrong password", {"--user", "admin", "-c", select}, "guess", "Error: The Password is incorrect.\n"},
      {"no password for statements on standard input", {"--user", "admin"}, std::nullopt,
       "Error: This data directory requires a login: give the password in FAULTBK_PASSWORD, since standard input "
       "holds the statements.\n"},
      {"a user without the Security right", {"--user", "clerk", "-c", select}, "word",
       "Error: faultbk-sql runs only for a user holding the Security right.\n"},
      {"a user not set up", {"--user", "nobody", "-c", select}, "x", "Error: The User ID does not exist.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case also pipes "select;" to standard input. Only the case without -c reads it, and
    // that case has no password to offer, since standard input is taken by the statements. Success
    // means a count of exactly the two users set up.
    const ToolRun run = faultbkSql(c.arguments + QStringList{directory()}, select.toUtf8() + ";", c.password);
    if (c.error.isEmpty()) {
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_EQ(run.out, "Users\n2\n");
    } else {
      // A refusal must match the whole error text exactly and print nothing on standard output.
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, c.error);
      EXPECT_EQ(run.out, "");
    }
  }
}

// Both processes are started before either is waited on, so they meet the old directory together.
// Both must succeed and print the same converted rights: admin holds positions 1-64. Tester has 6
// zeros then 50 ones (positions 7-56), 5 zeros, then 3 ones (62-64). Viewer holds only 62-64.
// Every text is padded with zeros to 128 characters.
TEST(FaultbkSqlUpgradeTest, TwoToolsStartingTogetherOnAnOldDirectoryUpgradeItOnce) {
  QTemporaryDir folder;
  PrivateSettingsStores stores(folder.filePath(QStringLiteral("settings")));
  const QString directory = folder.filePath(QStringLiteral("data"));
  QDir().mkpath(directory);
  CreateOldestLayoutDirectory(directory);

  // No password is given, and both runs are still expected to succeed against the oldest layout.
  const QStringList arguments{"--user", "admin", "-c", "Select UserID, Rights From UserSec Order by UserID", directory};
  QProcess first;
  QProcess second;
  first.start(QStringLiteral(FAULTBK_SQL), arguments);
  second.start(QStringLiteral(FAULTBK_SQL), arguments);
  // Finished waits for a process and collects its status and output. Waiting on `first` first does
  // not order the runs, since both are already going.
  const ToolRun firstRun = Finished(first);
  const ToolRun secondRun = Finished(second);
  ASSERT_EQ(firstRun.status, 0) << firstRun.err.toStdString();
  ASSERT_EQ(secondRun.status, 0) << secondRun.err.toStdString();
  const QString converted = QStringLiteral("UserID\tRights\n") + "admin\t" + QString(64, '1') + QString(64, '0') + "\n" +
                            "tester\t" + QString(6, '0') + QString(50, '1') + QString(5, '0') + QString(3, '1') +
                            QString(64, '0') + "\n" + "viewer\t" + QString(61, '0') + QString(3, '1') +
                            QString(64, '0') + "\n";
  EXPECT_EQ(firstRun.out, converted);
  EXPECT_EQ(secondRun.out, converted);
}

}  // namespace
