#pragma once
// The chart window's choices, kept under Charting between openings.

#include "reports/chart_model.h"

struct ChartSettings {
  MarkStyle chartLabels = MarkStyle::Percent;
  LegendStyle legendLabels = LegendStyle::Label;
  bool userColors = false;
  int nature = 0;  // index in the nature choice, 0 all natures
  bool view3D = false;
  bool operator==(const ChartSettings &) const = default;
};

// The stored choices; a value that is missing, of the wrong type or out of range gives
// its default, so a damaged store never keeps the window from opening.
ChartSettings ReadChartSettings();
void WriteChartSettings(const ChartSettings &settings);
