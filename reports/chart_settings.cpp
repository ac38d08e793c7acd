/*
 * Loads and stores the chart window's choices through the settings store. Each read falls back to
 * the setting's own default when the store throws SettingsError or when a number lies outside what
 * its enum or index allows.
 */
#include "reports/chart_settings.h"

#include "base/call_trace.h"
#include "app/settings.h"
#include "app/settings_error.h"

#include <limits>

namespace {

template <typename T> auto ReadOrDefault(const RegSetting<T> &setting) {
  try {
    return ReadSetting(setting);
  } catch (const SettingsError &) {
    // The default is converted to the type ReadSetting returns, so both branches of the deduced
    // return type agree.
    return decltype(ReadSetting(setting))(setting.defaultValue);
  }
}

qint32 InRangeOrDefault(const RegInt &setting, qint32 lowest, qint32 highest) {
  const qint32 value = ReadOrDefault(setting);
  // Both bounds are inclusive. E.g. chart labels with bounds 0 and 4 keep a stored 4 but turn a
  // stored 7 into the default.
  return value >= lowest && value <= highest ? value : setting.defaultValue;
}

}  // namespace

ChartSettings ReadChartSettings() {
  TRACE_ROUTINE("graph", "ReadChartSettings");
  ChartSettings settings;
  settings.chartLabels = MarkStyle(InRangeOrDefault(reg::ChartLabels, 0, int(MarkStyle::LabelValue)));
  settings.legendLabels = LegendStyle(InRangeOrDefault(reg::LegendLabels, 0, int(LegendStyle::LabelPercent)));
  settings.userColors = ReadOrDefault(reg::UserColors);
  // Only a negative nature is refused here; an index past the end of the nature list is kept.
  settings.nature = InRangeOrDefault(reg::ChartNature, 0, std::numeric_limits<qint32>::max());
  settings.view3D = ReadOrDefault(reg::View3D);
  return settings;
}

void WriteChartSettings(const ChartSettings &settings) {
  TRACE_ROUTINE("graph", "WriteChartSettings");
  WriteSetting(reg::ChartLabels, qint32(settings.chartLabels));
  WriteSetting(reg::LegendLabels, qint32(settings.legendLabels));
  WriteSetting(reg::UserColors, settings.userColors);
  WriteSetting(reg::ChartNature, settings.nature);
  WriteSetting(reg::View3D, settings.view3D);
}
