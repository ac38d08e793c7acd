#pragma once
// A release with two statuses, two severities, one nature and one program status: enough to
// see what report options choose and offer.

#include "tests/support/temp_data_directory.h"

inline void InsertSmallRelease(const std::shared_ptr<db::Database> &database, const QString &product,
                               const QString &release) {
  InsertRecord(database, "Release",
               {{"Product", product},
                {"Release", release},
                {"StatusList", "Open\r\nClosed\r\n"},
                {"SeverityList", "High\r\nLow\r\n"},
                {"NatureList", "Bug\r\n"},
                {"ProgStatusList", "Active\r\n"}});
}
