/*
 * A dialog that counts the defects of one product and release and charts them. The constructor
 * reads the release lists once, builds the controls and restores the saved choices. The view
 * buttons go through DrawChart, which builds a ChartRequest from the current controls, calls
 * CountChart and shows the ChartWidget. Nature, except and colour changes recount only once a
 * chart is shown. Mark, legend and 3-D choices only change the ChartLook. done() saves the choices
 * on any close, and CurrentView is shared by every window in the program.
 */
#include "reports/gui/graph_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/calc_msg_form.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "reports/chart_settings.h"
#include "reports/gui/chart_output.h"
#include "reports/gui/chart_widget.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The view is one value for the whole program: a window opened later starts with the
// view of the one before.
ChartView CurrentView = ChartView::Severity;

// Radio buttons get ids 0, 1, ... in caption order. Those ids are cast to MarkStyle or
// LegendStyle, and saved values are looked up by id, so the caption order must follow those
// enumerations. The group and the layout belong to the box.
QButtonGroup *Choices(QGroupBox &box, const char *name, const QStringList &captions) {
  auto *group = new QButtonGroup(&box);
  group->setObjectName(QString::fromLatin1(name));
  auto *layout = new QVBoxLayout(&box);
  for (int i = 0; i < captions.size(); ++i) {
    auto *choice = new QRadioButton(captions.at(i), &box);
    group->addButton(choice, i);
    layout->addWidget(choice);
  }
  return group;
}

}  // namespace

TGraphForm::TGraphForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                       QWidget *parent)
    : QDialog(parent), database_(std::move(database)), product_(product), release_(release) {
  TRACE_ROUTINE("graph", "TGraphForm.FormCreate");
  setObjectName(QStringLiteral("GraphForm"));
  setWindowTitle(QStringLiteral("Chart Defects"));
  // Read before CreateControls because NatureCombo is filled from lists_.nature. ApplySettings
  // comes last because it sets the controls.
  lists_ = ReadReleaseLists(database_, product_, release_);
  CreateControls();
  ApplySettings();
}

void TGraphForm::CreateControls() {
  ChartToolBar = new QToolBar(this);
  ChartToolBar->setObjectName(QStringLiteral("ChartToolBar"));
  PrintBtn = ChartToolBar->addAction(QStringLiteral("Print Chart"), this, &TGraphForm::PrintBtnClick);
  PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
  CopyBtn = ChartToolBar->addAction(QStringLiteral("Copy Chart Image to Clipboard"), this,
                                    [this] { CopyChartImage(*Chart); });
  CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
  View3DBtn = ChartToolBar->addAction(QStringLiteral("View Chart in 3-D"));
  View3DBtn->setObjectName(QStringLiteral("View3DBtn"));
  View3DBtn->setCheckable(true);
  // Toggling only changes the look; it never recounts.
  connect(View3DBtn, &QAction::toggled, this, &TGraphForm::Apply3D);

  // Page 0 is the placeholder and page 1 the chart; chartVisible compares the current page with
  // Chart.
  ChartPanel = new QStackedWidget(this);
  auto *empty = new QLabel(QStringLiteral("Please Select a Chart to View."), ChartPanel);
  empty->setAlignment(Qt::AlignCenter);
  Chart = new ChartWidget(ChartPanel);
  ChartPanel->addWidget(empty);
  ChartPanel->addWidget(Chart);

  auto *productLabel = new QLabel(QStringLiteral("Product:"), this);
  auto *productName = new QLabel(product_, this);
  productName->setObjectName(QStringLiteral("ProductName"));
  ReleaseLabel = new QLabel(QStringLiteral("Release:"), this);
  ReleaseName = new QLabel(release_, this);
  ReleaseName->setObjectName(QStringLiteral("ReleaseName"));

  NatureCombo = new QComboBox(this);
  NatureCombo->setObjectName(QStringLiteral("NatureCombo"));
  // Index 0 is "All Natures", so nature i of the list sits at index i+1, and an index above 0
  // means one nature.
  NatureCombo->addItem(QStringLiteral("All Natures"));
  NatureCombo->addItems(lists_.nature);
  ExceptCheck = new QCheckBox(QStringLiteral("All Except..."), this);
  ExceptCheck->setObjectName(QStringLiteral("ExceptCheck"));
  UserColorsCheck = new QCheckBox(QStringLiteral("Use Custom Colors from Release Setup"), this);
  UserColorsCheck->setObjectName(QStringLiteral("UserColorsCheck"));

  auto *chartLabelsBox = new QGroupBox(QStringLiteral("Chart Labels"), this);
  ChartLabels = Choices(*chartLabelsBox, "ChartLabels",
                        {QStringLiteral("Label"), QStringLiteral("Percent"), QStringLiteral("Value"),
                         QStringLiteral("Label && Percent"), QStringLiteral("Label && Value")});
  auto *legendLabelsBox = new QGroupBox(QStringLiteral("Legend Labels"), this);
  LegendLabels = Choices(*legendLabelsBox, "LegendLabels",
                         {QStringLiteral("Label Only"), QStringLiteral("Label && Value"),
                          QStringLiteral("Label && Percent")});

  auto *severityBtn = NamedButton(QStringLiteral("View By Se&verity"), "SeverityBtn", this);
  auto *statusBtn = NamedButton(QStringLiteral("View By &Status"), "StatusBtn", this);
  auto *releaseBtn = NamedButton(QStringLiteral("View By &Release"), "ReleaseBtn", this);
  auto *closeBtn = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  closeBtn->setDefault(true);
  connect(severityBtn, &QPushButton::clicked, this, &TGraphForm::SeverityBtnClick);
  connect(statusBtn, &QPushButton::clicked, this, &TGraphForm::StatusBtnClick);
  connect(releaseBtn, &QPushButton::clicked, this, &TGraphForm::ReleaseBtnClick);
  // Close accepts, which goes through done() and saves the choices.
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);

  connect(NatureCombo, &QComboBox::currentIndexChanged, this, &TGraphForm::NatureChanged);
  // Before the first view button is pressed nothing is drawn, so these changes only take effect
  // once a chart is shown.
  connect(ExceptCheck, &QCheckBox::toggled, this, [this] {
    if (chartVisible())
      RefreshChart();
  });
  connect(UserColorsCheck, &QCheckBox::toggled, this, [this] {
    if (chartVisible())
      RefreshChart();
  });
  // idClicked comes only from user clicks, not from the setChecked calls in ApplySettings.
  connect(ChartLabels, &QButtonGroup::idClicked, this, &TGraphForm::ChartLabelsChosen);
  connect(LegendLabels, &QButtonGroup::idClicked, this, &TGraphForm::LegendLabelsChosen);

  auto *names = new QHBoxLayout;
  names->addWidget(productLabel);
  names->addWidget(productName);
  names->addSpacing(16);
  names->addWidget(ReleaseLabel);
  names->addWidget(ReleaseName);
  names->addStretch();

  auto *side = new QVBoxLayout;
  for (QWidget *widget : std::initializer_list<QWidget *>{severityBtn, statusBtn, releaseBtn})
    side->addWidget(widget);
  side->addSpacing(8);
  side->addWidget(new QLabel(QStringLiteral("Nature:"), this));
  side->addWidget(NatureCombo);
  side->addWidget(ExceptCheck);
  side->addWidget(UserColorsCheck);
  side->addWidget(chartLabelsBox);
  side->addWidget(legendLabelsBox);
  side->addStretch();
  side->addWidget(closeBtn);

  auto *chartColumn = new QVBoxLayout;
  chartColumn->addWidget(ChartToolBar);
  chartColumn->addWidget(ChartPanel, 1);

  auto *body = new QHBoxLayout;
  body->addLayout(chartColumn, 1);
  body->addLayout(side);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(names);
  layout->addLayout(body, 1);
  resize(820, 560);
}

// The defaults, then the choices of the last closing; the 3-D setting last.
void TGraphForm::ApplySettings() {
  TRACE_ROUTINE("graph", "TGraphForm.FormShow");
  // The dialog starts on the placeholder with the toolbar hidden and the filters disabled;
  // MakeChartVisible enables them.
  ChartPanel->setCurrentIndex(0);
  ChartToolBar->hide();
  NatureCombo->setEnabled(false);
  UserColorsCheck->setEnabled(false);
  ExceptCheck->setEnabled(false);
  const ChartSettings settings = ReadChartSettings();
  ChartLook look;
  // The saved mark style goes to the series of the current view; the other series keeps
  // ChartLook's default.
  if (CurrentView == ChartView::Release)
    look.barMarks = settings.chartLabels;
  else
    look.pieMarks = settings.chartLabels;
  look.legend = settings.legendLabels;
  Chart->setLook(look);
  ChartLabels->button(int(settings.chartLabels))->setChecked(true);
  LegendLabels->button(int(settings.legendLabels))->setChecked(true);
  {
    // The blockers stop NatureChanged from running here, because it would enable ExceptCheck
    // before any chart is shown.
    const QSignalBlocker quiet(UserColorsCheck);
    UserColorsCheck->setChecked(settings.userColors);
  }
  {
    const QSignalBlocker quiet(NatureCombo);
    // A saved index beyond the current list, which can happen when the release now has fewer
    // natures, falls back to All Natures.
    NatureCombo->setCurrentIndex(settings.nature < NatureCombo->count() ? settings.nature : 0);
  }
  View3DBtn->setChecked(settings.view3D);
  // setChecked emits toggled only when the state changes, so Apply3D is also called directly.
  Apply3D();
}

bool TGraphForm::chartVisible() const { return ChartPanel->currentWidget() == Chart; }

void TGraphForm::SeverityBtnClick() {
  TRACE_ROUTINE("graph", "TGraphForm.SeverityBtnClick");
  DrawChart(ChartView::Severity);
}

void TGraphForm::StatusBtnClick() {
  TRACE_ROUTINE("graph", "TGraphForm.StatusBtnClick");
  DrawChart(ChartView::Status);
}

void TGraphForm::ReleaseBtnClick() {
  TRACE_ROUTINE("graph", "TGraphForm.ReleaseBtnClick");
  DrawChart(ChartView::Release);
}

void TGraphForm::RefreshChart() {
  TRACE_ROUTINE("graph", "TGraphForm.RefreshChart");
  DrawChart(CurrentView);
}

void TGraphForm::DrawChart(ChartView view) {
  // The view is stored first, so RefreshChart and the label choices follow it. Severity and Status
  // are pies, and Release is bars, where the colour option and the release name do not apply.
  CurrentView = view;
  const bool pie = view != ChartView::Release;
  UserColorsCheck->setEnabled(pie);
  ReleaseLabel->setVisible(pie);
  ReleaseName->setVisible(pie);
  // The placeholder is shown while counting.
  ChartPanel->setCurrentIndex(0);
  ChartToolBar->hide();
  ChartData chart;
  {
    // The notice and the busy cursor belong to this block, so both are gone before the chart is
    // shown.
    BusyNotice notice(QStringLiteral("Calculating"), QStringLiteral("Preparing Chart... Please Wait."));
    ScopedBusyCursor busy;
    const ChartRequest request{product_, release_, lists_, NatureCombo->currentIndex(), ExceptCheck->isChecked(),
                               UserColorsCheck->isChecked()};
    chart = CountChart(database_, view, request);
  }
  Chart->setChart(chart);
  MakeChartVisible();
}

void TGraphForm::MakeChartVisible() {
  ChartPanel->setCurrentWidget(Chart);
  ChartToolBar->show();
  NatureCombo->setEnabled(true);
  // "All Except..." goes with one nature, also with one brought back from the last opening.
  ExceptCheck->setEnabled(NatureCombo->currentIndex() > 0);
  // Brings the look into line with the 3-D button whenever a chart appears.
  Apply3D();
}

void TGraphForm::NatureChanged() {
  TRACE_ROUTINE("graph", "TGraphForm.NatureComboChange");
  const bool oneNature = NatureCombo->currentIndex() > 0;
  // Going back to All Natures clears "All Except..." silently, so that its own toggled slot does
  // not start a second recount.
  if (!oneNature) {
    const QSignalBlocker quiet(ExceptCheck);
    ExceptCheck->setChecked(false);
  }
  ExceptCheck->setEnabled(oneNature);
  if (chartVisible())
    RefreshChart();
}

// A choice of marks applies to the series of the current view only.
void TGraphForm::ChartLabelsChosen(int choice) {
  ChartLook look = Chart->look();
  (CurrentView == ChartView::Release ? look.barMarks : look.pieMarks) = MarkStyle(choice);
  Chart->setLook(look);
}

void TGraphForm::LegendLabelsChosen(int choice) {
  ChartLook look = Chart->look();
  look.legend = LegendStyle(choice);
  Chart->setLook(look);
}

void TGraphForm::Apply3D() {
  ChartLook look = Chart->look();
  look.view3D = View3DBtn->isChecked();
  Chart->setLook(look);
}

void TGraphForm::PrintBtnClick() {
  TRACE_ROUTINE("graph", "TGraphForm.PrintBtnClick");
  // The result is not used because PrintChart has already told the user about any failure.
  PrintChart(*Chart);
}

// Closing in any way keeps the choices for the next opening.
void TGraphForm::done(int result) {
  TRACE_ROUTINE("graph", "TGraphForm.FormClose");
  // Saves the ids of the checked radio buttons, which follow the enumerations as Choices numbers
  // them. QDialog routes accept, reject and closing the window through done(), so every way of
  // closing saves.
  WriteChartSettings({MarkStyle(ChartLabels->checkedId()), LegendStyle(LegendLabels->checkedId()),
                      UserColorsCheck->isChecked(), NatureCombo->currentIndex(), View3DBtn->isChecked()});
  QDialog::done(result);
}
