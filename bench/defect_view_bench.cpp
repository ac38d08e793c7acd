// The defect view of a large release in the real main window, on the offscreen
// platform: beside the bare engine time of MakeSQL's defect statement, the time from
// choosing the defect view to its first screen painted, and what marking, sorting,
// scrolling and finding a defect in that list cost. Prints medians.
//
//   defect_view_bench [DEFECTS] [ROUNDS]      (100000 defects, 5 rounds)

#include "bench_release.h"
#include "app/data_directory.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "data/engine.h"
#include "data/statements.h"
#include "data/working_context.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/gui/main_form.h"
#include "mainwin/session.h"
#include "security/gui/login_form.h"
#include "mainwin/query_table_model.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {


QAction *MenuItem(TMainForm &form, const char *id) {
  if (QAction *item = form.commandItem(QLatin1String(id)))
    return item;
  std::fprintf(stderr, "no menu item %s\n", id);
  std::exit(1);
}

// The defect list's visible rows, painted as the screen shows them.
void PaintDefectList(TMainForm &form) {
  const QPixmap screen = form.defectGrid()->viewport()->grab();
  if (screen.isNull())
    std::fprintf(stderr, "nothing painted\n");
}

}  // namespace

int main(int argc, char **argv) {
  QTemporaryDir folder;
  bench::PrepareWindowRun(folder.path());
  QApplication application(argc, argv);
  const int defects = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  const QString dataDirectory = folder.filePath(QStringLiteral("data"));
  const double fill = bench::FillDataDirectory(dataDirectory, defects);
  std::printf("data directory: %d defects in %d programs of one release (filled in %.1f s)\n", defects,
              bench::Programs, fill);

  // The engine alone: the release's defect statement opened, and opened and read whole.
  {
    std::shared_ptr<db::Database> database = db::Database::open(dataDirectory);
    WorkingContextValues context;
    context.product = QString::fromLatin1(bench::Product);
    context.release = QString::fromLatin1(bench::Release);
    context.showByRelease = true;
    FixedWorkingContext fixed(context);
    const QString statement = MakeSQL(database, ListKind::Defect, context.product, context.release, {}, {});
    int rows = 0;
    const double open = bench::MedianSeconds(rounds, [] {}, [&] {
      db::Query query(database, statement);
      query.open();
      rows = query.recordCount();
    });
    const double walk = bench::MedianSeconds(rounds, [] {}, [&] {
      db::Query query(database, statement);
      query.open();
      const int columns = static_cast<int>(query.fieldNames().size());
      for (; !query.eof(); query.next())
        for (int column = 0; column < columns; ++column)
          query.value(column);
    });
    std::printf("rows of MakeSQL's defect statement: %d\n", rows);
    std::printf("engine: statement opened:                       %.3f s (median of %d)\n", open, rounds);
    std::printf("engine: statement opened, every value read:     %.3f s (median of %d)\n", walk, rounds);
  }

  // The main window on that directory, showing the release's defects in one list.
  SetDataDirectory(dataDirectory);
  WriteSetting(reg::ShowByRelease, true);
  WriteSetting(reg::DefectColor, 1);
  WriteSetting(reg::OverdueBold, true);
  // The last release worked in, so that start-up opens it instead of the selector.
  std::optional<RegistryKey> display = OpenProductKey(QString::fromLatin1(regkey::Display), true);
  display->writeString(QStringLiteral("Last Product"), QString::fromLatin1(bench::Product));
  display->writeString(QStringLiteral("Last Release"), QString::fromLatin1(bench::Release));
  Session session(dataDirectory, LoginWindowPrompt());
  TMainForm form(session);
  form.SetDefaults();
  form.resize(1280, 900);
  form.show();
  QApplication::processEvents();
  if (StartupFailed()) {
    std::fprintf(stderr, "the main window did not start\n");
    return 1;
  }

  const double view = bench::MedianSeconds(
      rounds, [&] { form.SummaryBtnClick(); }, [&] {
        form.DetailBtnClick();
        PaintDefectList(form);
      });
  std::printf("defect view opened and its first screen painted: %.3f s (median of %d), %d rows listed\n", view, rounds,
              form.defectModel()->rowCount());

  TDataGrid *grid = form.gridPanel()->defectGrid();
  QAction *selectAll = MenuItem(form, "SelectAllItems");
  QAction *deselectAll = MenuItem(form, "DeselectAllItems");
  QAction *toggleAll = MenuItem(form, "ToggleAllItem");
  const double marking = bench::MedianSeconds(
      rounds, [&] { deselectAll->trigger(); }, [&] {
        selectAll->trigger();
        PaintDefectList(form);
      });
  const double flipping = bench::MedianSeconds(
      rounds, [] {}, [&] {
        toggleAll->trigger();
        PaintDefectList(form);
      });
  selectAll->trigger();
  int keys = 0;
  const double reading = bench::MedianSeconds(rounds, [] {}, [&] { keys = static_cast<int>(form.MarkedDefects().size()); });
  std::printf("Select All Items and repaint:                    %.4f s (median of %d), %d marked\n", marking, rounds,
              grid->markCount());
  std::printf("Toggle All Selections and repaint:               %.4f s (median of %d)\n", flipping, rounds);
  std::printf("keys of the marked defects:                      %.4f s (median of %d), %d keys\n", reading, rounds,
              keys);

  const double scrolling = bench::MedianSeconds(
      rounds, [&] { grid->scrollToTop(); }, [&] {
        grid->scrollToBottom();
        PaintDefectList(form);
      });
  std::printf("scroll to the last row and repaint:              %.4f s (median of %d)\n", scrolling, rounds);

  constexpr int SeverityColumn = 6;
  const double sorting = bench::MedianSeconds(rounds, [] {}, [&] {
    emit grid->titleClicked(SeverityColumn);
    PaintDefectList(form);
  });
  std::printf("sort by the Severity title and repaint:          %.3f s (median of %d)\n", sorting, rounds);

  // The search reads the release's defects once to find the defect, and the defect
  // view then reads its list once more.
  const QString lastDefect = QString::number(defects);
  const double finding = bench::MedianSeconds(
      rounds, [&] { form.SummaryBtnClick(); }, [&] {
        form.SearchForDefect(SearchField::Defect, lastDefect, SearchScope::CurrentRelease, true);
        PaintDefectList(form);
      });
  std::printf("Find Defect of the last defect, its row painted: %.3f s (median of %d), on defect %s\n", finding,
              rounds, qPrintable(CurDefect()));

  form.close();
  return 0;
}
