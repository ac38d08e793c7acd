#pragma once
// Where a chart goes besides the screen: the clipboard and the printer.

class ChartWidget;

// A picture of the chart on a white background, at the size it has on the screen.
void CopyChartImage(const ChartWidget &chart);
// Prints the chart on one page of the default printer; with no default printer, asks
// for a PDF file and writes the page there. False when the user cancelled or the page
// could not be written (the user has been told).
bool PrintChart(const ChartWidget &chart);
