/*
 * Maps colour indexes to a fixed palette of ColorCount entries, and reads a value's colour index
 * from a parallel text list.
 */
#include "views/colors.h"

namespace {

constexpr QRgb ColorTable[ColorCount] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(128, 128, 128),
    qRgb(192, 192, 192), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255),
};

}  // namespace

int ColorIndexInRange(int index) {
  // For example, 17 gives 1 and -3 gives 0.
  return index < 0 ? 0 : index % ColorCount;
}

QColor TranslateColor(int index) {
  return QColor(ColorTable[ColorIndexInRange(index)]);
}

int ColorIndexAt(const QStringList &colorList, qsizetype line) {
  if (line < 0 || line >= colorList.size())
    return 0;
  bool ok = false;
  // The text is trimmed first, so " 5 " gives 5. "abc" or an empty line fails toInt and gives 0.
  const int index = colorList[line].trimmed().toInt(&ok);
  return ok ? index : 0;
}

int ColorIndexFor(const QString &value, const QStringList &valueList, const QStringList &colorList) {
  // indexOf gives -1 for a value not in the list, and ColorIndexAt turns that into 0. The index is
  // returned as read and not brought into range.
  return ColorIndexAt(colorList, valueList.indexOf(value));
}
