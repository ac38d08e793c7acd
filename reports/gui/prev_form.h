#pragma once
// The preview of a page output: its pages one at a time, zoomed, and printed from here.

#include "reports/listing_printer.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QScrollBar;

class TPrevForm : public QDialog {
  Q_OBJECT
public:
  // `zoomChoice` is one of the "Zoom To" choices, from 0 "Fit Entire Page" to 6 "150%".
  TPrevForm(PrintedDocument document, int zoomChoice, QWidget *parent = nullptr);

  int PageNumber() const;  // from 1
  int PageCount() const { return int(document_.pages.size()); }
  // A long listing is shown from its first page while the rest is laid out: pages come in
  // one by one until the layout is done.
  void AppendPage(const std::vector<PageText> &page);
  void SetLayoutDone();
  void ShowPage(int page);
  // The chosen pages of the document on the printer; the message is shown when it fails.
  bool PrintPages(QPrinter &printer, int from, int to, int copies);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void PrintBtnClick();
  void DrawPage();
  double Scale() const;  // screen pixels per recorded pixel

  void UpdatePageBar();

  PrintedDocument document_;
  bool layoutDone_ = true;
  QScrollArea *PageView = nullptr;
  QLabel *PageImage = nullptr;
  QPushButton *PrintBtn = nullptr;
  QScrollBar *PageBar = nullptr;
  QLabel *PageLabel = nullptr;
  QComboBox *ZoomCombo = nullptr;
};
