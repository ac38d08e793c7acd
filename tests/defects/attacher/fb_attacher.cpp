// A second station that attaches files: opens a data directory, waits for a line on
// standard input (so that several stations can be started first and let go at once),
// then attaches FILE to each defect FROM..TO of the program, copies on, and prints one
// line per defect: "attached", "already" or "refused".
//
//   fb_attacher DATA_DIRECTORY ATTACH_DIRECTORY FILE PRODUCT RELEASE PROGRAM FROM TO

#include "data/engine.h"
#include "defects/attachments.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  if (argc != 9) {
    std::cerr << "usage: fb_attacher DATA_DIRECTORY ATTACH_DIRECTORY FILE PRODUCT RELEASE PROGRAM FROM TO\n";
    return 2;
  }
  const QStringList args = application.arguments();
  try {
    const auto database = db::Database::open(args[1]);
    const AttachmentStore store{args[2], true, false};
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (qint64 defect = args[7].toLongLong(); defect <= args[8].toLongLong(); ++defect) {
      const AttachOutcome outcome = AttachFileToDefect(database, {args[4], args[5], args[6], defect}, args[3], store);
      std::cout << (outcome == AttachOutcome::Attached          ? "attached"
                    : outcome == AttachOutcome::AlreadyAttached ? "already"
                                                                : "refused")
                << std::endl;
    }
  } catch (const db::EngineError &error) {
    std::cout << "error " << error.code() << ' ' << error.text().toStdString() << std::endl;
    return 1;
  }
  return 0;
}
