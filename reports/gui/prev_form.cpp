/*
 * A dialog that shows a recorded listing one page at a time. The page bar chooses the page and the
 * zoom combo the scale, and every change redraws the page into an image inside a scroll area.
 * Pages can be added while the listing is still being laid out: the label shows an ellipsis and
 * printing stays off until SetLayoutDone. Printing goes through the shared listing printer and
 * PrintDocument.
 */
#include "reports/gui/prev_form.h"

#include "base/ui_services.h"
#include "reports/gui/listing_output.h"
#include "reports/gui/listing_run.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order matches the zoom combo's items, so currentIndex is compared directly with these
// values.
enum Zoom { FitPage, FitWidth, Percent50, Percent75, Percent100, Percent125, Percent150 };

}  // namespace

TPrevForm::TPrevForm(PrintedDocument document, int zoomChoice, QWidget *parent)
    : QDialog(parent), document_(std::move(document)) {
  setObjectName("PrevForm");
  setWindowTitle(document_.title);
  setWindowState(Qt::WindowMaximized);
  // An empty document still gets a page range of 1 to 1; DrawPage then paints a blank white sheet.
  const int pageCount = std::max(1, int(document_.pages.size()));

  PrintBtn = new QPushButton("&Print", this);
  PrintBtn->setObjectName("PrintBtn");
  PrintBtn->setToolTip("Print");
  PrintBtn->setAutoDefault(false);
  connect(PrintBtn, &QPushButton::clicked, this, &TPrevForm::PrintBtnClick);

  PageBar = new QScrollBar(Qt::Horizontal, this);
  PageBar->setObjectName("PageBar");
  PageBar->setRange(1, pageCount);
  PageBar->setPageStep(1);
  PageBar->setMinimumWidth(160);
  PageLabel = new QLabel(this);
  PageLabel->setObjectName("PageLabel");
  connect(PageBar, &QScrollBar::valueChanged, this, [this] { DrawPage(); });

  ZoomCombo = new QComboBox(this);
  ZoomCombo->setObjectName("ZoomCombo");
  ZoomCombo->addItems({"Fit Entire Page", "Fit to Width", "50%", "75%", "100%", "125%", "150%"});
  ZoomCombo->setCurrentIndex(std::clamp(zoomChoice, 0, ZoomCombo->count() - 1));
  connect(ZoomCombo, &QComboBox::currentIndexChanged, this, [this] { DrawPage(); });

  auto *closeBtn = new QPushButton("&Close", this);
  closeBtn->setObjectName("CloseBtn");
  closeBtn->setAutoDefault(false);
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);  // Escape closes as well

  auto *bar = new QHBoxLayout;
  bar->addWidget(PrintBtn);
  bar->addWidget(PageBar);
  bar->addWidget(PageLabel);
  bar->addWidget(new QLabel("Zoom To", this));
  bar->addWidget(ZoomCombo);
  bar->addStretch();
  bar->addWidget(closeBtn);

  PageImage = new QLabel;
  PageImage->setObjectName("PageImage");
  PageView = new QScrollArea(this);
  PageView->setObjectName("PageView");
  PageView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PageView->setWidget(PageImage);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(PageView, 1);
  DrawPage();
}

int TPrevForm::PageNumber() const { return PageBar->value(); }

void TPrevForm::ShowPage(int page) { PageBar->setValue(page); }

void TPrevForm::AppendPage(const std::vector<PageText> &page) {
  layoutDone_ = false;
  document_.pages.push_back(page);
  // The count equals the shown page only when the bar sat on page 1 of an empty document. So the
  // first page to arrive is painted at once, and later pages only widen the bar and update the
  // label.
  if (PageCount() == PageNumber()) DrawPage();  // the page waited for is here
  else UpdatePageBar();
}

void TPrevForm::SetLayoutDone() {
  layoutDone_ = true;
  UpdatePageBar();
}

void TPrevForm::UpdatePageBar() {
  PageBar->setRange(1, std::max(1, PageCount()));
  const QString more = layoutDone_ ? QString() : QStringLiteral("...");
  // Example: page 2 of 40 pages while the layout runs reads "Page 2 of 40...", and once the layout
  // is done with 57 pages it reads "Page 2 of 57".
  PageLabel->setText(QString("Page %1 of %2%3").arg(PageBar->value()).arg(PageCount()).arg(more));
  // The pages are printed once they are all there.
  PrintBtn->setEnabled(layoutDone_);
}

double TPrevForm::Scale() const {
  const QSizeF inches = QPageLayout(document_.pageSize, document_.orientation, QMarginsF()).fullRect(QPageLayout::Inch).size();
  // The page size in recorded pixels, at 300 per inch: a Letter portrait page is 2550 by 3300.
  const QSizeF page = inches * TListingPrinter::kPixelsPerInch;
  const QSize room = PageView->viewport()->size();
  // 100% means actual size on the screen. At 96 logical dpi, one recorded pixel is 0.32 screen
  // pixels, so 150% gives 0.48.
  const double actualSize = logicalDpiX() / double(TListingPrinter::kPixelsPerInch);
  switch (ZoomCombo->currentIndex()) {
  // The fit choices take the smaller of the two room ratios, with a floor of 0.01 so an empty
  // viewport never gives a zero scale.
  case FitPage: return std::max(0.01, std::min(room.width() / page.width(), room.height() / page.height()));
  case FitWidth: return std::max(0.01, room.width() / page.width());
  case Percent50: return actualSize * 0.5;
  case Percent75: return actualSize * 0.75;
  case Percent125: return actualSize * 1.25;
  case Percent150: return actualSize * 1.5;
  default: return actualSize;
  }
}

void TPrevForm::DrawPage() {
  const int page = PageBar->value();
  UpdatePageBar();
  const QSizeF inches = QPageLayout(document_.pageSize, document_.orientation, QMarginsF()).fullRect(QPageLayout::Inch).size();
  const double scale = Scale();
  // The size is at least 1 by 1, so the image has a pixel even at the smallest scale.
  QImage image((inches * TListingPrinter::kPixelsPerInch * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  // A page number outside the recorded pages leaves the sheet blank.
  if (page >= 1 && page <= int(document_.pages.size())) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    PaintPage(document_, page - 1, painter);
  }
  PageImage->setPixmap(QPixmap::fromImage(image));
  PageImage->resize(image.size());
}

void TPrevForm::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  // Only the fit choices depend on the viewport's size; the fixed percentages need no redraw on
  // resize.
  if (ZoomCombo->currentIndex() == FitPage || ZoomCombo->currentIndex() == FitWidth) DrawPage();
}

bool TPrevForm::PrintPages(QPrinter &printer, int from, int to, int copies) {
  QString error;
  if (PrintDocument(document_, printer, PrintOptions{from, to, copies}, &error)) return true;
  Ui().error(error);
  return false;
}

void TPrevForm::PrintBtnClick() {
  if (!PrinterAvailable()) return;
  // The printer and paper chosen for the listing, not a fresh default one.
  QPrinter &printer = ListingPrinterDevice();
  // Saved so that the user's layout comes back after PrintDocument has set the document's own.
  const QPageLayout layout = printer.pageLayout();
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setMinMax(1, PageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  // When the user leaves the range at all pages, pages 1 to PageCount are printed. Copies come
  // from the dialog and are made by PrintDocument.
  const bool range = printer.printRange() == QPrinter::PageRange;
  PrintPages(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : PageCount(),
             printer.copyCount());
  printer.setPageLayout(layout);  // the listing's orientation was the document's, not the user's
}
