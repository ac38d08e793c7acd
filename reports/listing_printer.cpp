/*
 * Lays a report out in one of two modes behind the same drawing calls, chosen by fileOpen_ in most
 * methods. With no file open, each piece of text becomes a PageText (baseline, font, text) on the
 * current page of a PrintedDocument, measured in kPixelsPerInch units; PaintPage and WritePdf draw
 * those pages later. After PrinterFileOpen succeeds, the same calls write fixed-width text or HTML
 * to file_. There, columns are counted in kUnitsPerCharacter units and a page holds
 * kTextLinesPerPage lines. PrintText and PrintFollowing start a new page when the current one is
 * full and reprint the heading and column headings. A failed write only sets writeFailed_, which
 * PrinterFileClose reports.
 */
#include "reports/listing_printer.h"

#include "data/dates.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// The body font tag is opened after the initial <pre> and reopened after every styled run, so text
// falls back to the body size afterwards.
constexpr char kBodyFontTag[] = "<font size=2 color=#000000>";

}  // namespace

void PaintPage(const PrintedDocument &document, int page, QPainter &painter) {
  // Positions count from where a printer can print, a quarter inch in from the sheet's edges.
  painter.save();
  painter.translate(TListingPrinter::kPrintableMargin, TListingPrinter::kPrintableMargin);
  for (const PageText &item : document.pages.at(page)) {
    painter.setFont(item.font);
    painter.drawText(item.baseline, item.text);
  }
  painter.restore();
}

bool WritePdf(const PrintedDocument &document, const QString &path, QString *error) {
  QPdfWriter writer(path);
  // The writer's resolution is the layout's own unit, so recorded coordinates are drawn
  // one-to-one; the page layout has zero margins because PaintPage applies its own offset.
  writer.setResolution(TListingPrinter::kPixelsPerInch);
  writer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF()));
  writer.setTitle(document.title);
  QPainter painter;
  if (!painter.begin(&writer)) {
    if (error) *error = QStringLiteral("The PDF file %1 could not be written. Check that the folder exists and may be written to.").arg(path);
    return false;
  }
  // Each recorded page becomes one PDF page, and newPage is called only between pages.
  for (size_t i = 0; i < document.pages.size(); ++i) {
    if (i > 0) writer.newPage();
    PaintPage(document, int(i), painter);
  }
  painter.end();
  // The output is finished by painter.end, so a file that is missing or empty after that counts as
  // a failed write.
  if (QFileInfo(path).size() <= 0) {
    if (error) *error = QStringLiteral("The PDF file %1 could not be written. Check that the disk has room.").arg(path);
    return false;
  }
  return true;
}

TListingPrinter::TListingPrinter() : font_(MakeFont(QStringLiteral("Arial"), 10, false, false)) {}

QFont TListingPrinter::MakeFont(const QString &name, int size, bool bold, bool italic) {
  QFont font(name);
  // Sized in pixels of the recorded page, so measures do not depend on the screen.
  font.setPixelSize(std::max(1, qRound(size * kPixelsPerInch / 72.0)));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void TListingPrinter::SetPageOrientation(int orientation) {
  // Only the value 1 means landscape; any other value gives portrait.
  orientation_ = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
  // A report sets its orientation after its file was opened; the file's width follows it.
  if (fileOpen_) fileWidth_ = FileWidth();
}

int TListingPrinter::FileWidth() const {
  // A file line is 10 inches wide in landscape and 7.5 inches in portrait, in the same pixel
  // units; TextWidth divides that into characters.
  return orientation_ == QPageLayout::Landscape ? 10 * kPixelsPerInch : kPixelsPerInch * 15 / 2;
}

void TListingPrinter::PrinterOpen() {
  // While a file is open, this does nothing, so the file's counters stay as they are.
  if (fileOpen_) return;
  document_ = PrintedDocument();
  document_.title = previewDesc_;
  document_.pageSize = pageSize_;
  document_.orientation = orientation_;
  document_.pages.emplace_back();
  QSizeF inches = pageSize_.size(QPageSize::Inch);
  // For landscape, the page's inches are swapped: a Letter sheet, 8.5 × 11 inches, gives a page
  // length of 8.5 inches and a width of 11 inches.
  if (orientation_ == QPageLayout::Landscape) inches.transpose();
  pageLength_ = int(inches.height() * kPixelsPerInch);
  pageWidth_ = int(inches.width() * kPixelsPerInch);
  // A line that would reach past 92.5% of the page length goes to the next page; on an 11-inch
  // page, that limit is 10.175 inches.
  lastLine_ = int(pageLength_ * 0.925);
  font_ = MakeFont(QStringLiteral("Arial"), 10, false, false);
  headingSize_ = 12;
  page_ = 1;
  linePos_ = 0;
  lineEnd_ = 0;
  lineFirstText_ = 0;
  lineHeight_ = int(1.3 * FontHeight());
}

bool TListingPrinter::PrinterFileOpen(const QString &fileName) {
  // Opening a new file while one is open closes the old one without the HTML closing tags.
  if (fileOpen_) file_.close();
  error_.clear();
  writeFailed_ = false;
  file_.setFileName(fileName);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error_ = QStringLiteral("The file %1 could not be created (%2). Choose another folder or name.")
                 .arg(fileName, file_.errorString());
    return false;
  }
  fileOpen_ = true;
  filePage_ = 1;
  fileLines_ = 0;
  fileColumn_ = 0;
  fileWidth_ = FileWidth();
  // If the HTML opening tags fail to write, writeFailed_ is set and the open returns false.
  if (htmlMode_)
    Write(QStringLiteral("<html>\n<head>\n</head>\n<body bgcolor=#FFFFFF>\n%1 <pre>\n").arg(kBodyFontTag));
  return !writeFailed_;
}

bool TListingPrinter::PrinterFileClose() {
  if (!fileOpen_) return false;
  if (htmlMode_) Write(QStringLiteral("</pre>\n</body>\n"));
  // The reason is read while the file is still open. A failed write at any point, not just in this
  // flush, makes the close fail.
  if (!file_.flush()) writeFailed_ = true;
  const QString reason = file_.errorString();
  file_.close();
  fileOpen_ = false;
  if (writeFailed_) {
    error_ = QStringLiteral("The file %1 could not be written completely (%2). Check that the disk has room.")
                 .arg(file_.fileName(), reason);
    return false;
  }
  return true;
}

void TListingPrinter::Write(const QString &raw) {
  const QByteArray bytes = raw.toUtf8();
  // A short write only marks the failure; later writes still go ahead, and the close reports it.
  if (file_.write(bytes) != bytes.size()) writeFailed_ = true;
}

QString TListingPrinter::Escaped(const QString &text) const {
  return htmlMode_ ? text.toHtmlEscaped() : text;
}

// The body font changes only when no file is open, because file output measures in characters
// whatever the font; the heading size is always kept.
void TListingPrinter::PrinterFont(const QString &name, int size, int headingSize) {
  headingSize_ = headingSize;
  if (!fileOpen_) font_ = MakeFont(name, size, false, false);
}

void TListingPrinter::PrinterTitle(const QString &title, const QString &columnHeadings) {
  title_ = title;
  columnHeadings_ = columnHeadings;
}

int TListingPrinter::FontHeight() const { return int(QFontMetricsF(font_).height()); }

// The line number counts lines in a file and pixels down the page in the document.
int TListingPrinter::LineNumber() const { return fileOpen_ ? fileLines_ : linePos_; }

int TListingPrinter::RightLimit() const {
  return fileOpen_ ? fileWidth_ : pageWidth_ - kPixelsPerInch * 3 / 4;
}

int TListingPrinter::TextWidth(const QString &text) const { return TextWidth(text, font_); }

int TListingPrinter::TextWidth(const QString &text, const QFont &font) const {
  // In a file, every character counts as kUnitsPerCharacter and the font is ignored.
  if (fileOpen_) return int(text.size()) * kUnitsPerCharacter;
  return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

bool TListingPrinter::PageFull() const {
  // A file page is full after kTextLinesPerPage lines; a document page is full when another line
  // in the current font would pass lastLine_.
  return fileOpen_ ? fileLines_ >= kTextLinesPerPage : linePos_ + FontHeight() > lastLine_;
}

void TListingPrinter::BreakPageIfFull() {
  if (!PageFull()) return;
  PrinterNewPage();
  PrintHeading();
  PrintColHeadings();
}

void TListingPrinter::Put(int x, const QString &text, Crowding crowding) {
  if (fileOpen_) {
    // On an empty line, text at column c is preceded by c + 1 spaces. When the line has already
    // reached past c, no spaces are added and the text follows directly.
    const int column = (x + 1) / kUnitsPerCharacter;
    if (fileColumn_ <= column) {
      const int pad = column - fileColumn_ + 1;
      Write(QString(pad, QLatin1Char(' ')));
      fileColumn_ += pad;
    }
    Write(Escaped(text));
    fileColumn_ += int(text.size());
    return;
  }
  QFontMetricsF metrics(font_);
  const int blank = int(std::ceil(metrics.horizontalAdvance(QLatin1Char(' '))));
  // When text starts inside what the line already holds, FollowOn moves it to one blank after the
  // end of the line; otherwise, the earlier text is cut to end one blank before x.
  if (x < lineEnd_) {
    if (crowding == Crowding::FollowOn)
      x = lineEnd_ + blank;
    else
      CutLineAt(x, x - blank);
  }
  // Up to the next text on the line to its right, or to the right limit.
  std::vector<PageText> &page = document_.pages.back();
  // The text is clipped to end one blank before the nearest text that starts to its right on this
  // line, or at the right limit.
  int right = RightLimit();
  for (size_t i = lineFirstText_; i < page.size(); ++i)
    if (page[i].baseline.x() > x) right = std::min(right, int(page[i].baseline.x()) - blank);
  const QString shown = ClipToWidth(text, right - x, font_);
  page.push_back({QPointF(x, linePos_ + metrics.ascent()), font_, shown});
  // The line height follows the font of the latest text, and PrinterNewLine advances by it.
  lineEnd_ = std::max(lineEnd_, x + TextWidth(shown));
  lineHeight_ = int(1.3 * metrics.height());
}

// Each item on the current line that starts left of x is clipped to end at limit, and lineEnd_ is
// recomputed from every item on the line.
void TListingPrinter::CutLineAt(int x, int limit) {
  std::vector<PageText> &page = document_.pages.back();
  lineEnd_ = 0;
  for (size_t i = lineFirstText_; i < page.size(); ++i) {
    PageText &placed = page[i];
    const int start = int(placed.baseline.x());
    if (start < x) placed.text = ClipToWidth(placed.text, limit - start, placed.font);
    lineEnd_ = std::max(lineEnd_, start + TextWidth(placed.text, placed.font));
  }
}

void TListingPrinter::PrintText(int x, const QString &text) {
  BreakPageIfFull();
  Put(x, text);
}

void TListingPrinter::PrintFollowing(int x, const QString &text) {
  BreakPageIfFull();
  Put(x, text, Crowding::FollowOn);
}

void TListingPrinter::PutStyled(int x, const QFont &font, int htmlSize, int style, const QString &text) {
  // In an HTML file, the size and style go into font tags around the text, and the font argument
  // is not used; afterwards, the body font tag is restored.
  if (fileOpen_ && htmlMode_) {
    QString open = QStringLiteral("</font><font size=%1 color=#000000>").arg(htmlSize);
    QString close = QStringLiteral("</font>") + kBodyFontTag;
    if (style & Italic) { open += QStringLiteral("<i>"); close.prepend(QStringLiteral("</i>")); }
    if (style & Bold) { open += QStringLiteral("<b>"); close.prepend(QStringLiteral("</b>")); }
    Write(open);
    Put(x, text);
    Write(close);
    return;
  }
  const QFont saved = font_;
  font_ = font;
  Put(x, text);
  font_ = saved;
}

void TListingPrinter::PrintText(int x, int style, int size, const QString &text) {
  BreakPageIfFull();
  QFont font = font_;
  font.setPixelSize(std::max(1, qRound(size * kPixelsPerInch / 72.0)));
  font.setBold(style & Bold);
  font.setItalic(style & Italic);
  // The HTML font size is the point size divided by 4, so 12 points gives size 3.
  PutStyled(x, font, size / 4, style, text);
}

void TListingPrinter::PrintLarge(int x, const QString &text) {
  PrintText(x, Bold, headingSize_, text);
}

void TListingPrinter::PrintHeading() {
  const int page = PageNumber();
  // An HTML file gets its heading only on page 1; later page breaks add nothing.
  if (htmlMode_ && fileOpen_ && page != 1) return;
  // clock_, when set, supplies the time; otherwise the current time is used.
  const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
  const QString date = QStringLiteral("Date: ") + now.date().toString(ShortDateFormat()) +
                       QStringLiteral("   Time: ") + now.time().toString(QStringLiteral("h:mm AP"));
  if (fileOpen_ && htmlMode_) {
    Write(QStringLiteral("</pre>\n<center><font face=\"Arial\" size=5><b>%1</b></font></center>\n"
                         "<center><font face=\"Arial\" size=2>%2</font></center>\n"
                         "<hr align=center size=1>\n<pre>\n")
              .arg(Escaped(title_), Escaped(date)));
    return;
  }
  const QFont saved = font_;
  // On a page, a blank line in the heading size comes before the date line.
  if (!fileOpen_) {
    font_ = MakeFont(QStringLiteral("Arial"), headingSize_, true, false);
    Put(25, QStringLiteral(" "));
    PrinterNewLine();
  }
  const QFont body = MakeFont(QStringLiteral("Arial"), 10, false, false);
  const QFont bold = MakeFont(QStringLiteral("Arial"), 10, true, false);
  font_ = body;
  Put(25, date);
  const int usable = RightLimit();
  font_ = bold;
  // The title is centred in the usable width: with a width of 1000 and a title 200 wide, it starts
  // at 400. It starts at 0 when the title is wider than the usable width.
  Put(std::max(0, (usable - TextWidth(title_)) / 2), title_);
  font_ = body;
  const QString pageText = QStringLiteral("Page: %1").arg(page);
  Put(std::max(0, usable - TextWidth(pageText)), pageText);
  PrinterNewLine();
  PrinterNewLine();
  font_ = saved;
  // Put left the line height set from the heading fonts, so it is reset to the body font.
  if (!fileOpen_) lineHeight_ = int(1.3 * FontHeight());
}

void TListingPrinter::PrintColHeadings() {
  if (columnHeadings_.isEmpty()) return;
  if (fileOpen_ && htmlMode_) {
    if (PageNumber() != 1) return;
    QString line = Escaped(columnHeadings_);
    // The text is escaped first, so the inserted &nbsp; entities are not escaped themselves.
    line.replace(QStringLiteral("  "), QStringLiteral("&nbsp;"));
    Write(QStringLiteral("</font><font size=%1 color=#000000><b>").arg(headingSize_ / 4));
    // Putting empty text at 25 pads to that column, so the headings line up with the body text.
    Put(25, QString());
    Write(line);
    Write(QStringLiteral("</b></font>") + kBodyFontTag);
    PrinterNewLine();
    return;
  }
  QFont font = MakeFont(font_.family(), headingSize_, true, false);
  PutStyled(25, font, headingSize_ / 4, Bold, columnHeadings_);
  PrinterNewLine();
}

void TListingPrinter::PrintHorizLine(int x1, int x2) {
  if (fileOpen_ && htmlMode_) {
    PrinterNewLine();
    Write(QStringLiteral("<hr align=center size=1><br>"));
    return;
  }
  QString line(QLatin1Char('_'));
  while (TextWidth(line) <= x2 - x1) line += QLatin1Char('_');
  PrintText(x1, line);
  PrinterNewLine();
}

void TListingPrinter::PrinterNewLine() {
  if (fileOpen_) {
    Write(QStringLiteral("\n"));
    ++fileLines_;
    fileColumn_ = 0;
    return;
  }
  linePos_ += lineHeight_;
  lineEnd_ = 0;
  // lineFirstText_ marks where the new line's items begin on the page, so Put and CutLineAt look
  // only at the current line.
  lineFirstText_ = document_.pages.empty() ? 0 : document_.pages.back().size();
}

void TListingPrinter::PrinterNewPage() {
  if (fileOpen_) {
    // A line left open ends before the break, so the next page does not start on it.
    if (fileColumn_ > 0) Write(QStringLiteral("\n"));
    // A form feed separates pages in a text file; HTML gets none.
    if (!htmlMode_) Write(QStringLiteral("\f"));
    ++filePage_;
    fileLines_ = 0;
    fileColumn_ = 0;
    // pageDone_ receives the number of the page just finished.
    if (pageDone_) pageDone_(filePage_ - 1);
    return;
  }
  document_.pages.emplace_back();
  linePos_ = 0;
  lineEnd_ = 0;
  lineFirstText_ = 0;
  ++page_;
  if (pageDone_) pageDone_(page_ - 1);
}

QString TListingPrinter::PrinterClipString(const QString &text, int width) const {
  return ClipToWidth(text, width, font_);
}

QString TListingPrinter::ClipToWidth(const QString &text, int width, const QFont &font) const {
  if (width <= 0) return QString();
  if (TextWidth(text, font) <= width) return text;
  // The longest beginning that fits, found by halving: long summaries are clipped on every row.
  qsizetype fits = 0, tooLong = text.size();
  while (tooLong - fits > 1) {
    const qsizetype middle = (fits + tooLong) / 2;
    (TextWidth(text.left(middle), font) <= width ? fits : tooLong) = middle;
  }
  // One more character is dropped and trailing blanks are trimmed before "..." is added; if 10
  // characters fit, 9 are kept.
  QString shown = text.left(fits);
  shown.chop(1);
  return shown.trimmed() + QStringLiteral("...");
}

QStringList TListingPrinter::MemoLines(int x, int right, const QString &text) const {
  const int width = std::max(1, right - x);
  QStringList lines;
  QString normal = text;
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Each paragraph gives at least one line, so an empty paragraph prints as a blank line; runs of
  // spaces collapse because empty words are skipped.
  for (const QString &paragraph : normal.split(QLatin1Char('\n'))) {
    QString line;
    for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (TextWidth(joined) <= width) {
        line = joined;
        continue;
      }
      if (!line.isEmpty()) lines << line;
      // A word wider than the margins goes on in pieces rather than running off the page.
      while (word.size() > 1 && TextWidth(word) > width) {
        // At least one character is cut off on each pass, so the loop ends even when a single
        // character is wider than the width.
        qsizetype fit = 1;
        while (fit < word.size() && TextWidth(word.left(fit + 1)) <= width) ++fit;
        lines << word.left(fit);
        word.remove(0, fit);
      }
      line = word;
    }
    lines << line;
  }
  return lines;
}

void TListingPrinter::PrintMemo(int x, int right, const QString &text) {
  // Each line goes through PrintText, so a page break can fall inside a memo and repeat the
  // headings.
  for (const QString &line : MemoLines(x, right, text)) {
    PrintText(x, line);
    PrinterNewLine();
  }
}

// The count comes from the same MemoLines call that PrintMemo uses, multiplied by the current line
// height.
int TListingPrinter::GetMemoHeight(int x, int right, const QString &text) const {
  // A text file counts in lines, as LineNumber does.
  return int(MemoLines(x, right, text).size()) * (fileOpen_ ? 1 : lineHeight_);
}
