#pragma once
// The keys of a release and of one defect. Every record below a defect carries its
// product, release, program and number.

#include <QString>
#include <QVariantList>

struct ReleaseKey {
  QString product;
  QString release;
  bool operator==(const ReleaseKey &) const = default;
};

struct DefectKey {
  QString product;
  QString release;
  QString program;
  qint64 defect = 0;
  bool operator==(const DefectKey &) const = default;
};

// The key's values in key order, as a table's findKey takes them.
inline QVariantList KeyValues(const DefectKey &key) { return {key.product, key.release, key.program, key.defect}; }
