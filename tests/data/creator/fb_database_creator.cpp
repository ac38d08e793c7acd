// Makes a new database in the directory named on the command line when a line arrives on
// standard input, so that a test can start it at the moment its own station does the
// same. Answers "ready" first, then "created" or "error TEXT".

#include "data/engine.h"

#include <iostream>
#include <string>

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  const QString directory = QString::fromLocal8Bit(argv[1]);
  std::cout << "ready" << std::endl;
  std::string go;
  std::getline(std::cin, go);
  try {
    db::Database::create(directory);
    std::cout << "created" << std::endl;
  } catch (const db::EngineError &error) {
    std::cout << "error " << error.text().toStdString() << std::endl;
  }
  return 0;
}
