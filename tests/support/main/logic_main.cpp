// The main of the logic test programs: one QCoreApplication for the whole run, for the
// code that needs an event loop; no windows.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
