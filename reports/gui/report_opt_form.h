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
class TPairedListPages;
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
  QListWidget *offeredList(int page) const;
  QListWidget *chosenList(int page) const;

  void SaveBtnClick();
  void SaveAsBtnClick();
  void PrintBtnClick();
  void SelectAllBtnClick();
  void DeselectAllBtnClick();
  void AddBtnClick(int page, const QStringList &values);
  void RemoveBtnClick(int page, const QStringList &values);

protected:
  void showEvent(QShowEvent *event) override;

private:
  QWidget *OptionsPage();
  QWidget *DescriptionPage();
  QCheckBox *Box(const QString &caption, const QString &objectName);
  void ShowLists();
  void Close(ReportResult result);

  ReportOptionsEditor &editor_;
  QString entryName_;
  ReportResult result_ = ReportResult::Cancel;
  QTabWidget *pages_ = nullptr;
  TPairedListPages *lists_ = nullptr;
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
