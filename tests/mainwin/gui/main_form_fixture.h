#pragma once
// A station of its own for each main-window test: the registry stores and a data
// directory with one release in a temporary folder, scripted answers for every
// message, and a fresh start (no failed start, no signed-in user).

#include "app/data_directory.h"
#include "app/settings.h"
#include "app/startup.h"
#include "data/engine.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/gui/grid_view.h"
#include "mainwin/gui/main_form.h"
#include "mainwin/query_table_model.h"
#include "mainwin/gui/select_form.h"
#include "mainwin/session.h"
#include "security/gui/login_form.h"
#include "security/user_rights.h"
#include "structure/gui/release_tree.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class MainFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    stores.emplace(root.path());
    savedCurrentDirectory = QDir::currentPath();
    CreateDataDirectory(dataDir());
    SetDataDirectory(dataDir());
    SetStartupFailed(false);
    SetCurrentUserId({});
    ResetCurrentUserRights();
  }

  void TearDown() override {
    form.reset();
    session.reset();
    SetStartupFailed(false);
    ResetCurrentUserRights();
    QDir::setCurrent(savedCurrentDirectory);
    stores.reset();
  }

  QString dataDir() const { return root.filePath("data"); }

  // The defect list's row of a defect number; -1 (and a failure) when it is not listed.
  int rowOf(qint64 defect) const {
    for (int row = 0; row < form->defectModel()->rowCount(); ++row)
      if (form->defectModel()->fieldValue(row, "Defect").toLongLong() == defect)
        return row;
    ADD_FAILURE() << "no row for defect " << defect;
    return -1;
  }

  // Marks the defects given in the defect list; the list's grid.
  TDataGrid *markDefects(std::initializer_list<qint64> defects) {
    TDataGrid *grid = form->gridPanel()->defectGrid();
    for (const qint64 defect : defects)
      grid->toggleMark(rowOf(defect));
    return grid;
  }

  // The release chooser, when it opens, answered with the release given; its caption kept.
  void chooseRelease(const QString &product, const QString &release, QString *caption = nullptr) {
    WhenModalShown([=](QWidget &chooser) {
      if (caption)
        *caption = chooser.windowTitle();
      auto *tree = chooser.findChild<QTreeWidget *>("ProdTree");
      tree->setCurrentItem(ReleaseToNode(*tree, product, release));
      chooser.findChild<QPushButton *>("OKBtn")->click();
    });
  }

  // "Program Defect" of every row of a defect table in a release.
  QStringList defectsOf(const QString &release, const QString &table = "Defect") {
    db::Query query(form->dataSets().database, "Select Program, Defect from " + table + " where Release = '" +
                                                   release + "' Order By Program, Defect");
    query.open();
    QStringList rows;
    for (; !query.eof(); query.next())
      rows << query.asString("Program") + " " + query.asString("Defect");
    return rows;
  }

  void execute(const QStringList &statements) {
    std::shared_ptr<db::Database> database = db::Database::open(dataDir());
    for (const QString &sql : statements)
      database->execute(sql);
  }

  // Product "Tracker", release "2.0" ("Spring release") with the programs app.exe (two
  // defects) and tool.exe (one defect), each defect with its Origin and Correct rows.
  void seedRelease() {
    QStringList sql = {
        "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Tracker', '2.0', 'Spring release', False)",
        "INSERT INTO Program (Product, Release, Program, Description, Status) "
        "VALUES ('Tracker', '2.0', 'app.exe', 'The application', 'Pending')",
        "INSERT INTO Program (Product, Release, Program, Description, Status) "
        "VALUES ('Tracker', '2.0', 'tool.exe', 'A tool', 'Approved')",
        "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Tracker', '2.0', 'Minor', 1)",
    };
    const std::pair<const char *, int> defects[] = {{"app.exe", 1}, {"app.exe", 2}, {"tool.exe", 3}};
    for (const auto &[program, number] : defects) {
      const QString key = QStringLiteral("'Tracker', '2.0', '%1', %2").arg(QLatin1String(program)).arg(number);
      sql << "INSERT INTO Defect (Product, Release, Program, Defect, Status, Severity, Summary) VALUES (" + key +
                 ", 'Confirmed', 'Minor', 'Defect number " + QString::number(number) + "')";
      sql << "INSERT INTO Origin (Product, Release, Program, Defect) VALUES (" + key + ")";
      sql << "INSERT INTO Correct (Product, Release, Program, Defect) VALUES (" + key + ")";
    }
    execute(sql);
  }

  // One run of the program up to the message loop: the window, its defaults, shown.
  // When start-up opens the product/release selector (no last release stored), it is
  // answered by answerSelector.
  TMainForm &start() {
    form.reset();
    session.reset();
    session = std::make_unique<Session>(dataDir(), LoginWindowPrompt());
    form = std::make_unique<TMainForm>(*session);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto *selector = qobject_cast<TSelectForm *>(QApplication::activeModalWidget())) {
        watch.stop();
        answerSelector(*selector);
      }
    });
    watch.start(10);
    form->SetDefaults();
    watch.stop();
    form->show();
    QApplication::processEvents();
    return *form;
  }

  // The user takes the release the selector opens on, or cancels when it may not be
  // taken.
  static void TakeOfferedRelease(TSelectForm &selector) {
    auto *select = selector.findChild<QPushButton *>("SelectBtn");
    (select->isEnabled() ? select : selector.findChild<QPushButton *>("CancelBtn"))->click();
  }
  std::function<void(TSelectForm &)> answerSelector = TakeOfferedRelease;

  // Closes the window as the user does; the run is over.
  void closeForm() {
    form->close();
    form.reset();
    session.reset();
    SetStartupFailed(false);
    SetCurrentUserId({});
    ResetCurrentUserRights();
  }

  // The window's item of this command id (or of its own, such as the recent releases);
  // a failure when it has none.
  QAction *item(const QString &id) const {
    if (QAction *action = form->findChild<QAction *>(id))
      return action;
    ADD_FAILURE() << "no item " << id.toStdString();
    return nullptr;
  }

  // Runs the command as its item does; a failure when the command is not enabled.
  void trigger(const QString &id) const {
    QAction *action = item(id);
    if (!action)
      return;
    EXPECT_TRUE(action->isEnabled()) << id.toStdString() << " is disabled";
    action->trigger();
  }

  static void pressKey(QWidget *target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }

  static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
      if (timer.elapsed() > timeoutMs)
        return false;
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
  }

  QTemporaryDir root;
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  std::unique_ptr<Session> session;
  std::unique_ptr<TMainForm> form;

private:
  std::optional<PrivateSettingsStores> stores;
  QString savedCurrentDirectory;
};
