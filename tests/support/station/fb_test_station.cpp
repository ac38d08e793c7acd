// A second station for the tests: opens a data directory and carries out one command
// per line of standard input, words separated by tabs, answering one line each:
//   edit    TABLE KEY...          seek the key and put the record in edit (takes its lock)
//   post | cancel TABLE           leave edit on that table
//   insert  TABLE FIELD=VALUE...  insert and post a record
//   count   TABLE                 the record locks held on the table by every process
//   lock    release P R | program P R G | record TABLE KEY...
//                                 add to the station's lock set
//   unlock                        let go of the lock set
//   execute STATEMENT             run a local-SQL statement; answers the rows changed
//   hold    FILE                  take the database's write lock, answer, hold it until
//                                 the file FILE exists, let it go and answer "released"
//   holdinsert FILE TABLE FIELD=VALUE...
//                                 as hold, with the record inserted (not yet committed)
//                                 before the first answer
//   quit
// Replies: "ok", a number, or "error CODE TEXT". It answers "ready" once the data
// directory is open, and holds what it has (its locks) until it ends.

#include "data/engine.h"

#include <QFileInfo>
#include <QThread>

#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

std::shared_ptr<db::Database> database;
std::map<QString, std::unique_ptr<db::Table>> tables;
std::unique_ptr<db::LockSet> lockSet;

db::Table &table(const QString &name) {
  auto &slot = tables[name.toLower()];
  if (!slot) {
    slot = std::make_unique<db::Table>(database, name);
    slot->open();
  }
  return *slot;
}

// Until the test says, by making the file, that what it proves has happened.
void waitForFile(const QString &path) {
  while (!QFileInfo::exists(path))
    QThread::msleep(5);
}

// words: TABLE FIELD=VALUE...
void insertRecord(const QStringList &words) {
  db::Table &t = table(words.value(0));
  t.insert();
  try {
    for (int i = 1; i < words.size(); ++i) {
      const int equals = words[i].indexOf(QLatin1Char('='));
      t.setValue(words[i].left(equals), words[i].mid(equals + 1));
    }
    t.post();
  } catch (...) {
    t.cancel();
    throw;
  }
}

QString carryOut(const QStringList &words) {
  const QString command = words.value(0);
  if (command == QLatin1String("edit")) {
    db::Table &t = table(words.value(1));
    QVariantList key;
    for (int i = 2; i < words.size(); ++i)
      key << words[i];
    if (!t.findKey(key))
      return QStringLiteral("not found");
    t.edit();
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("post")) {
    table(words.value(1)).post();
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("cancel")) {
    table(words.value(1)).cancel();
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("insert")) {
    insertRecord(words.mid(1));
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("holdinsert")) {
    db::Database::Transaction transaction(*database);
    insertRecord(words.mid(2));
    std::cout << "ok" << std::endl;
    waitForFile(words.value(1));
    transaction.commit();
    return QStringLiteral("released");
  }
  if (command == QLatin1String("hold")) {
    db::Database::Transaction transaction(*database);
    std::cout << "ok" << std::endl;
    waitForFile(words.value(1));
    transaction.commit();
    return QStringLiteral("released");
  }
  if (command == QLatin1String("count"))
    return QString::number(database->recordLockCount(words.value(1)));
  if (command == QLatin1String("lock")) {
    if (!lockSet)
      lockSet = std::make_unique<db::LockSet>(*database);
    const QString what = words.value(1);
    if (what == QLatin1String("release"))
      lockSet->addRelease(words.value(2), words.value(3));
    else if (what == QLatin1String("program"))
      lockSet->addProgram(words.value(2), words.value(3), words.value(4));
    else
      lockSet->addRecord(words.value(2), QVariantList(words.begin() + 3, words.end()));
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("unlock")) {
    lockSet.reset();
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("execute"))
    return QString::number(database->execute(words.value(1)));
  return QStringLiteral("error 0 unknown command %1").arg(command);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: fb_test_station DATA_DIRECTORY\n";
    return 2;
  }
  try {
    database = db::Database::open(QString::fromLocal8Bit(argv[1]));
  } catch (const db::EngineError &error) {
    std::cout << "error " << error.code() << ' ' << error.text().toStdString() << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    const QStringList words = QString::fromStdString(line).split(QLatin1Char('\t'));
    if (words.value(0) == QLatin1String("quit"))
      break;
    QString replyText;
    try {
      replyText = carryOut(words);
    } catch (const db::EngineError &error) {
      replyText = QStringLiteral("error %1 %2").arg(error.code()).arg(error.text());
    }
    std::cout << replyText.toStdString() << std::endl;
  }
  return 0;
}
