// Several stations making the first database of one new shared directory: one makes it,
// the others are refused, and the database made stays whole, also for a station whose
// view of the share is stale.

#include "data/data_model.h"
#include "data/engine.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace db;

namespace {

QString readLine(QProcess &process) {
  while (!process.canReadLine())
    if (!process.waitForReadyRead(30000))
      return QStringLiteral("no reply");
  return QString::fromUtf8(process.readLine()).trimmed();
}

void startCreator(QProcess &process, const QString &directory) {
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(FB_DATABASE_CREATOR), {directory});
  ASSERT_EQ(readLine(process), QStringLiteral("ready"));
}

}  // namespace

TEST(DatabaseCreateTest, FirstStartsOnOneNewDirectoryLeaveOneWholeDatabase) {
  constexpr int Rounds = 5;
  constexpr int OtherStations = 3;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    QTemporaryDir folder;
    std::vector<std::unique_ptr<QProcess>> others;
    for (int i = 0; i < OtherStations; ++i) {
      others.push_back(std::make_unique<QProcess>());
      ASSERT_NO_FATAL_FAILURE(startCreator(*others.back(), folder.path()));
    }

    for (auto &other : others)
      other->write("go\n");
    int created = 0;
    try {
      Database::create(folder.path());
      ++created;
    } catch (const EngineError &error) {
      EXPECT_TRUE(error.text().contains(QStringLiteral("already holds a database"))) << error.text().toStdString();
    }
    for (auto &other : others) {
      const QString answer = readLine(*other);
      other->waitForFinished();
      if (answer == QLatin1String("created"))
        ++created;
      else
        EXPECT_TRUE(answer.contains(QStringLiteral("already holds a database"))) << answer.toStdString();
    }
    EXPECT_EQ(created, 1) << "exactly one station makes the database";

    ASSERT_TRUE(Database::isDataDirectory(folder.path()));
    const auto database = Database::open(folder.path());
    for (const TableDef &definition : DataModelTables())
      EXPECT_TRUE(database->tableExists(definition.name)) << definition.name.toStdString();
  }
}

// A network share may show a station a file another station made seconds ago as missing.
// Such a station must still not build over the database, nor remove it.
TEST(DatabaseCreateTest, AStationWithAStaleViewOfTheShareLeavesTheDatabaseAsItIs) {
  QTemporaryDir folder;
  const auto database = Database::create(folder.path());
  Table users(database, QStringLiteral("UserSec"));
  users.open();
  users.insert();
  users.setValue(QStringLiteral("UserID"), QStringLiteral("ANNA"));
  users.post();

  QProcess stale;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FB_STALE_LOOKUP));
  environment.insert(QStringLiteral("FB_STALE_NAME"), QStringLiteral("faultbk.sqlite"));
  stale.setProcessEnvironment(environment);
  ASSERT_NO_FATAL_FAILURE(startCreator(stale, folder.path()));
  stale.write("go\n");
  const QString answer = readLine(stale);
  stale.waitForFinished();
  EXPECT_TRUE(answer.contains(QStringLiteral("already holds a database"))) << answer.toStdString();

  ASSERT_TRUE(Database::isDataDirectory(folder.path()));
  Table reopened(Database::open(folder.path()), QStringLiteral("UserSec"));
  reopened.open();
  EXPECT_TRUE(reopened.findKey({QStringLiteral("ANNA")}));
}
