#pragma once
// The key of one defect: its product, release, program and number. Every record below
// a defect carries all four.

#include <QString>
#include <QVariantList>

struct DefectKey {
  QString product;
  QString release;
  QString program;
  qint64 defect = 0;
  bool operator==(const DefectKey &) const = default;
};

// The key's values in key order, as a table's findKey takes them.
inline QVariantList KeyValues(const DefectKey &key) { return {key.product, key.release, key.program, key.defect}; }
