#pragma once
// "Chart Defects": the current release's defects counted as a pie by severity or by
// status, or as bars by release of origin, for all natures, one nature or all but one;
// printed or copied as a picture. The choices are kept under Charting when it closes.

#include "reports/chart_model.h"

#include <QDialog>

#include <memory>

namespace db {
class Database;
}
class ChartWidget;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolBar;

class TGraphForm : public QDialog {
  Q_OBJECT
public:
  TGraphForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
             QWidget *parent = nullptr);

  void SeverityBtnClick();
  void StatusBtnClick();
  void ReleaseBtnClick();
  // Draws the current view again.
  void RefreshChart();

  bool chartVisible() const;
  const ChartWidget &chartWidget() const { return *Chart; }

  void done(int result) override;

private:
  void CreateControls();
  void ApplySettings();
  void DrawChart(ChartView view);
  void MakeChartVisible();
  void NatureChanged();
  void ChartLabelsChosen(int choice);
  void LegendLabelsChosen(int choice);
  void Apply3D();
  void PrintBtnClick();

  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  ReleaseLists lists_;

  QStackedWidget *ChartPanel = nullptr;
  ChartWidget *Chart = nullptr;
  QToolBar *ChartToolBar = nullptr;
  QAction *PrintBtn = nullptr;
  QAction *CopyBtn = nullptr;
  QAction *View3DBtn = nullptr;
  QLabel *ReleaseLabel = nullptr;
  QLabel *ReleaseName = nullptr;
  QComboBox *NatureCombo = nullptr;
  QCheckBox *ExceptCheck = nullptr;
  QCheckBox *UserColorsCheck = nullptr;
  QButtonGroup *ChartLabels = nullptr;
  QButtonGroup *LegendLabels = nullptr;
};
