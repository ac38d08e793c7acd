#pragma once
// "Report Customizer": the options of one catalogue entry (the lists to print, the priority
// range, the pages of a detail report, the sort and columns of a summary, the description).
// It shows a ReportOptionsEditor and hands it every change; Customize opens it over an entry
// and stores or returns what the user chose.

#include "reports/report_options.h"

#include <QDialog>

#include <array>
#include <memory>

namespace db {
class Database;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ReportOptionsEditor;

// How the window was closed.
enum class ReportResult { Cancel, Save, Print };

class TReportOptForm : public QDialog {
  Q_OBJECT
public:
  TReportOptForm(ReportOptionsEditor &editor, QWidget *parent = nullptr);

  // Opens the window over entry (product, release, entryName). A locked entry is reported
  // and opens read-only. "Save" stores the options under the entry's name or the one given
  // in Save As (a failure is reported and the window opens again); "Save" and "Print" put
  // the window's choices in `selections` and the name stored under in `savedName`.
  static ReportResult Customize(QWidget *parent, std::shared_ptr<db::Database> database, const QString &product,
                                const QString &release, const QString &entryName, ReportSelections *selections,
                                QString *savedName = nullptr);

  // The entry's name, shown in the caption; Save As changes it.
  void SetEntryName(const QString &name);
  QString entryName() const { return entryName_; }
  // Read-only: the lists, the detail pages and every command that changes or stores the
  // options are greyed; printing stays.
  void SetReadOnly(bool readOnly);
  // Shows what the editor holds.
  void ShowEditor();
  ReportResult result() const { return result_; }

  QTabWidget *pages() const { return pages_; }
  QListWidget *offeredList(int page) const { return lists_[page].offered; }
  QListWidget *chosenList(int page) const { return lists_[page].chosen; }

  void SaveBtnClick();
  void SaveAsBtnClick();
  void PrintBtnClick();
  void SelectAllBtnClick();
  void DeselectAllBtnClick();
  void AddBtnClick();
  void RemoveBtnClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  struct ListPair {
    QListWidget *offered = nullptr;
    QListWidget *chosen = nullptr;
  };
  QWidget *ListPage(int page);
  QWidget *OptionsPage();
  QWidget *DescriptionPage();
  QCheckBox *Box(const QString &caption, const QString &objectName);
  void ShowLists();
  void ShowArrows();
  void Close(ReportResult result);

  ReportOptionsEditor &editor_;
  QString entryName_;
  ReportResult result_ = ReportResult::Cancel;
  QTabWidget *pages_ = nullptr;
  std::array<ListPair, 4> lists_;
  QPushButton *addBtn_ = nullptr;
  QPushButton *removeBtn_ = nullptr;
  QSpinBox *minPriority_ = nullptr;
  QSpinBox *maxPriority_ = nullptr;
  QGroupBox *detailGroup_ = nullptr;
  std::array<QCheckBox *, ReportSelections::PageCount> pageBoxes_{};
  std::array<QCheckBox *, ReportSelections::ColumnCount> columnBoxes_{};
  QComboBox *sortBy_ = nullptr;
  QPlainTextEdit *description_ = nullptr;
  QPushButton *saveBtn_ = nullptr;
  QPushButton *saveAsBtn_ = nullptr;
  QPushButton *selectAllBtn_ = nullptr;
  QPushButton *deselectAllBtn_ = nullptr;
};
