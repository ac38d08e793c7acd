// The chart window on a small release: drawing the three charts, the nature choice,
// the kept choices, and the chart's way to the clipboard and to a PDF file.

#include "reports/chart_settings.h"
#include "reports/gui/chart_widget.h"
#include "reports/gui/graph_form.h"
#include "views/colors.h"

#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh release 1.0 with defects 1 to 3 and a release 2.0 whose only defect, 4,
// was first reported against 1.0; the counts expected below follow from these rows.
class GraphFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The severity and colour lists pair line by line, so High takes colour 12 and Low colour 10,
    // as the user-colour expectations show.
    for (const char *release : {"1.0", "2.0"})
      InsertRecord(db(), "Release",
                   {{"Product", "Tracker"}, {"Release", release}, {"SeverityList", "High\r\nLow\r\n"},
                    {"SeverityColor", "12\r\n10\r\n"}, {"StatusList", "Open\r\nClosed\r\n"},
                    {"NatureList", "Bug\r\nWish\r\n"}});
    AddDefect("1.0", 1, "High", "Bug");
    AddDefect("1.0", 2, "Low", "Wish");
    AddDefect("1.0", 3, "Low", "Bug");
    AddDefect("2.0", 4, "Low", "Bug", "1.0");  // reported against 1.0
  }
  std::shared_ptr<db::Database> db() const { return dir.database(); }

  // Writes the Defect row and its Origin row; an empty originalRelease makes the defect's own
  // release its original one.
  void AddDefect(const QString &release, int number, const QString &severity, const QString &nature,
                 const QString &originalRelease = {}) {
    InsertRecord(db(), "Defect",
                 {{"Product", "Tracker"}, {"Release", release}, {"Program", "App.exe"}, {"Defect", number},
                  {"Severity", severity}, {"Status", "Open"}, {"Nature", nature}});
    InsertRecord(db(), "Origin",
                 {{"Product", "Tracker"}, {"Release", release}, {"Program", "App.exe"}, {"Defect", number},
                  {"Original Release", originalRelease.isEmpty() ? release : originalRelease}});
  }

  // These helpers find widgets by object name, so the tests depend on those names in the form.
  static void Click(QWidget &form, const char *button) { form.findChild<QPushButton *>(button)->click(); }
  static QComboBox &Natures(QWidget &form) { return *form.findChild<QComboBox *>("NatureCombo"); }
  static QCheckBox &Check(QWidget &form, const char *name) { return *form.findChild<QCheckBox *>(name); }
  static QAction &Action(QWidget &form, const char *name) { return *form.findChild<QAction *>(name); }

  // Members are built in declaration order: the settings folder exists before the stores use its
  // path, and ui exists before the installer that takes it.
  QTemporaryDir settingsFolder;
  PrivateSettingsStores stores{settingsFolder.path()};
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory dir;
};

TEST_F(GraphFormTest, DrawsTheThreeChartsForTheChosenNatures) {
  TGraphForm form(db(), "Tracker", "1.0");
  form.show();
  // No chart is drawn and the nature choice stays off until one of the chart buttons is pressed.
  EXPECT_FALSE(form.chartVisible());
  EXPECT_FALSE(Natures(form).isEnabled());
  // Three items: All Natures followed by the release's two natures, Bug and Wish.
  EXPECT_EQ(Natures(form).count(), 3);
  EXPECT_EQ(Natures(form).itemText(0), "All Natures");

  Click(form, "SeverityBtn");
  ASSERT_TRUE(form.chartVisible());
  const ChartData &chart = form.chartWidget().chart();
  EXPECT_EQ(chart.title, QStringList{"Entries By Severity"});
  EXPECT_EQ(chart.foot, "Total Entries in This Release: 3");
  // Low counts defects 2 and 3 and High counts defect 1; the third value is the colour number,
  // which the user-colour box changes.
  EXPECT_EQ(chart.entries, (QList<ChartEntry>{{"Low", 2, 2}, {"High", 1, 1}}));
  EXPECT_TRUE(Check(form, "UserColorsCheck").isEnabled());

  Check(form, "UserColorsCheck").setChecked(true);  // draws again with the release's colours
  EXPECT_EQ(form.chartWidget().chart().entries, (QList<ChartEntry>{{"Low", 2, 10}, {"High", 1, 12}}));

  EXPECT_FALSE(Check(form, "ExceptCheck").isEnabled());
  Natures(form).setCurrentIndex(1);  // Bug
  EXPECT_TRUE(Check(form, "ExceptCheck").isEnabled());
  // Defects 1 and 3 are the release's Bug entries.
  EXPECT_EQ(form.chartWidget().chart().title.value(1), "Total Bug Entries in This Release: 2");
  Check(form, "ExceptCheck").setChecked(true);
  // Except keeps every nature but Bug, which leaves defect 2 alone: one Low entry in colour 10.
  EXPECT_EQ(form.chartWidget().chart().entries, (QList<ChartEntry>{{"Low", 1, 10}}));
  Natures(form).setCurrentIndex(0);
  // Going back to All Natures clears the Except box as well as disabling it.
  EXPECT_FALSE(Check(form, "ExceptCheck").isChecked());
  EXPECT_FALSE(Check(form, "ExceptCheck").isEnabled());

  Click(form, "ReleaseBtn");
  EXPECT_FALSE(form.chartWidget().chart().isPie());
  // Release 1.0 counts its defects 1 to 3 plus defect 4, whose Origin names 1.0; release 2.0 is
  // left with none.
  EXPECT_EQ(form.chartWidget().chart().entries, (QList<ChartEntry>{{"1.0", 4, 1}, {"2.0", 0, 2}}));
  EXPECT_FALSE(Check(form, "UserColorsCheck").isEnabled());
  // The box is only disabled on the bar chart; its checked state is kept.
  EXPECT_TRUE(Check(form, "UserColorsCheck").isChecked());

  // Marks chosen now apply to the bars; the pie keeps its own.
  form.findChild<QButtonGroup *>("ChartLabels")->button(int(MarkStyle::Label))->click();
  EXPECT_EQ(form.chartWidget().look().barMarks, MarkStyle::Label);
  EXPECT_EQ(form.chartWidget().look().pieMarks, MarkStyle::Percent);
}

TEST_F(GraphFormTest, ReopeningRestoresTheChoicesOfTheLastClosing) {
  {
    TGraphForm form(db(), "Tracker", "1.0");
    form.show();
    Click(form, "StatusBtn");
    form.findChild<QButtonGroup *>("ChartLabels")->button(int(MarkStyle::LabelValue))->click();
    form.findChild<QButtonGroup *>("LegendLabels")->button(int(LegendStyle::LabelPercent))->click();
    Check(form, "UserColorsCheck").setChecked(true);
    Natures(form).setCurrentIndex(2);
    Action(form, "View3DBtn").trigger();
    EXPECT_TRUE(form.chartWidget().look().view3D);
    // Closing saves the choices; the form is destroyed at the end of this block, before the
    // settings are read.
    Click(form, "CloseBtn");
  }
  // The stored settings match what was chosen above: chart marks, legend, user colours, nature
  // index 2 and the 3-D view.
  EXPECT_EQ(ReadChartSettings(), (ChartSettings{MarkStyle::LabelValue, LegendStyle::LabelPercent, true, 2, true}));
  TGraphForm again(db(), "Tracker", "1.0");
  again.show();
  // The restored choices do not draw a chart by themselves.
  EXPECT_FALSE(again.chartVisible());
  EXPECT_EQ(Natures(again).currentIndex(), 2);
  EXPECT_TRUE(Check(again, "UserColorsCheck").isChecked());
  EXPECT_TRUE(Action(again, "View3DBtn").isChecked());
  EXPECT_EQ(again.chartWidget().look(), (ChartLook{MarkStyle::LabelValue, MarkStyle::Value, LegendStyle::LabelPercent, true}));

  // A nature the release no longer holds leaves all natures chosen.
  WriteChartSettings({MarkStyle::Percent, LegendStyle::Label, false, 7, false});
  TGraphForm third(db(), "Tracker", "1.0");
  EXPECT_EQ(Natures(third).currentIndex(), 0);
}

TEST_F(GraphFormTest, CopyAndPrintGiveTheChartOnWhite) {
  TGraphForm form(db(), "Tracker", "1.0");
  form.show();
  Click(form, "SeverityBtn");
  Action(form, "CopyBtn").trigger();
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), form.chartWidget().size());
  // Pixel (1, 1) is white, so the copy has a white background.
  EXPECT_EQ(copied.pixelColor(1, 1), QColor(Qt::white));

  // Print goes through the file dialog only when no default printer is set, so the rest of the
  // test needs none.
  if (!QPrinterInfo::defaultPrinter().isNull())
    GTEST_SKIP() << "a default printer is installed: Print would use it";
  const QString pdf = settingsFolder.filePath("chart.pdf");
  // The scripted dialog answers with this file name, and Print writes the chart there as a PDF.
  ui.queueDialogResult(pdf);
  Action(form, "PrintBtn").trigger();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");

  ui.queueDialogResult({});  // cancelled: nothing written
  // Removing the file first lets the exists check show that the cancelled Print wrote nothing.
  QFile::remove(pdf);
  Action(form, "PrintBtn").trigger();
  EXPECT_FALSE(QFile::exists(pdf));

  ui.queueDialogResult(settingsFolder.filePath("missing/chart.pdf"));  // a folder that is not there
  Action(form, "PrintBtn").trigger();
  // The failure is reported in exactly one message.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.texts().value(0).startsWith("The chart could not be printed")) << ui.texts().value(0).toStdString();
}

// The painting: each slice or bar in its colour, flat and in 3-D, and an empty pie.
TEST(ChartWidgetTest, PaintsEachEntryInItsColour) {
  // Compares every pixel exactly, so only a fill in that very colour counts, not a blended edge.
  const auto hasColor = [](const QImage &image, const QColor &color) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == color)
          return true;
    return false;
  };
  ChartWidget widget;
  widget.resize(400, 300);
  // Colour numbers 12 and 10 are the third values of the High and Low entries below.
  const QColor blue = TranslateColor(12), green = TranslateColor(10);
  // Every pair of chart kind and flat or 3-D view is drawn, four images in all.
  for (ChartView view : {ChartView::Severity, ChartView::Release})
    for (bool view3D : {false, true}) {
      ChartData chart;
      chart.view = view;
      chart.title = {"Entries"};
      chart.entries = {{"High", 3, 12}, {"Low", 1, 10}};
      widget.setChart(chart);
      widget.setLook({MarkStyle::LabelPercent, MarkStyle::LabelValue, LegendStyle::LabelValue, view3D});
      // Each image is taken at the widget's 400 by 300 size.
      const QImage image = widget.image(widget.size());
      EXPECT_TRUE(hasColor(image, blue)) << int(view) << view3D;
      EXPECT_TRUE(hasColor(image, green)) << int(view) << view3D;
    }
  // A chart with no entries still draws its titles and outline in black, but no entry colour.
  ChartData empty;
  empty.title = {"Entries By Status"};
  empty.foot = "Total Entries in This Release: 0";
  widget.setChart(empty);
  const QImage image = widget.image(widget.size());
  EXPECT_FALSE(hasColor(image, blue));
  EXPECT_TRUE(hasColor(image, QColor(Qt::black)));  // the titles and the outline
}

}  // namespace
