// A copy of defects for the numbering tests, as the copy cascades take their numbers:
//   fb_defect_copier DATA_DIRECTORY PRODUCT RELEASE PROGRAM DEFECT COUNT PAUSE_MS
// copies the defect's four records COUNT times into the same program, each copy under
// a number taken by ReserveDefectNumber in the scope of the data directory's
// FAULTBK.INI, and prints each new number on a line; it waits PAUSE_MS between copies,
// so that its copies fall among other stations' work. An engine error prints
// "error CODE TEXT" and ends with status 1.

#include "app/settings.h"
#include "data/engine.h"
#include "defects/defect_fields.h"
#include "defects/defect_numbering.h"

#include <QCoreApplication>
#include <QThread>

#include <iostream>

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 8) {
    std::cerr << "usage: fb_defect_copier DATA_DIRECTORY PRODUCT RELEASE PROGRAM DEFECT COUNT PAUSE_MS\n";
    return 2;
  }
  const QVariantList source{arguments[2], arguments[3], arguments[4], arguments[5].toLongLong()};
  try {
    SetDataDirectory(arguments[1]);
    LoadPreferences();
    const auto database = db::Database::open(arguments[1]);
    for (int copy = 0; copy < arguments[6].toInt(); ++copy) {
      const qint64 number = ReserveDefectNumber(
          database, NumberingFromPreferences(), arguments[2], arguments[3], arguments[4], [&](qint64 number) {
            for (const char *table : DefectTables) {
              db::Table from(database, QLatin1String(table));
              from.setReadOnly(true);
              from.open();
              if (!from.findKey(source))
                continue;
              db::Table to(database, QLatin1String(table));
              to.open();
              to.insert();
              for (const QString &field : from.fieldNames())
                to.setValue(field, field == QLatin1String("Defect") ? QVariant(number) : from.value(field));
              to.post();
            }
          });
      std::cout << number << std::endl;
      QThread::msleep(arguments[7].toULong());
    }
  } catch (const db::EngineError &error) {
    std::cout << "error " << error.code() << ' ' << error.text().toStdString() << std::endl;
    return 1;
  }
  return 0;
}
