#pragma once
// "Set Color": the colour in which each value of one of a release's value lists is
// drawn. The window works on the value list and its colour list (one colour index per
// line, line i for value i) and hands back the new colour list; where the lists are
// kept is the caller's business.

#include <QDialog>
#include <QStringList>

#include <optional>

class QTableWidget;
class TColorGrid;

class TColorForm : public QDialog {
  Q_OBJECT
public:
  // pageCaption: the name of the list ("Defect Statuses"); the caption is "Set " + it.
  // A value without a colour line, or whose line is not a number, shows index 0.
  TColorForm(const QString &pageCaption, const QStringList &values, const QStringList &colors,
             QWidget *parent = nullptr);
  // One index per value, in row order.
  QStringList colorList() const;

private:
  void RowChanged(int row);
  void ColorClicked(int index);
  void ShowRowColor(int row);

  QTableWidget *rows_;
  TColorGrid *palette_;
};

// Opens the window; the new colour list when the user chose OK, nothing on Cancel.
std::optional<QStringList> EditColorList(const QString &pageCaption, const QStringList &values,
                                         const QStringList &colors, QWidget *parent = nullptr);
