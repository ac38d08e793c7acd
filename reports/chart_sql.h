#pragma once
// The counting statements of the chart window: which defects (or releases) fall into
// one slice or bar of a chart.

#include <QString>
#include <QStringList>

// The lists a chart statement takes its severity, status and nature from, by position.
struct ChartLists {
  QStringList severity;
  QStringList status;
  QStringList nature;
};

// "Select All * From <table> Where  Product = '<product>'" narrowed by each part asked
// for: a non-empty release or program, a severity, status or nature index above 0 (the
// list line at index - 1), the nature compared with " <> " when `exceptNature`, and
// " Order By <order>" when an order is given. Every value goes through FixQuote.
QString MakeChartSQL(const QString &table, const QString &product, const QString &order, int natureIndex,
                     int severityIndex, int statusIndex, const QString &program, const QString &release,
                     const ChartLists &lists, bool exceptNature);

// The defects of `product`, in any release, whose origin names `originalRelease` as the
// release they were reported in; of nature `nature` only when it is not empty.
QString ReleaseOriginSQL(const QString &product, const QString &nature, const QString &originalRelease);
