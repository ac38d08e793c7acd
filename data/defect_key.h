#pragma once
// The key of one defect: its product, release, program and number. Every record below
// a defect carries all four.

#include <QString>

struct DefectKey {
  QString product;
  QString release;
  QString program;
  qint64 defect = 0;
  bool operator==(const DefectKey &) const = default;
};
