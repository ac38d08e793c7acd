#pragma once
// The one output service for listings: reports draw line by line through it, and it sends the
// lines to recorded pages (for the printer, a preview or a PDF) or to a text or HTML file,
// with the same page breaks, page headings and column headings in all of them.
//
// Every horizontal position is given in 1/300 inch. Pages are recorded at 300 pixels per
// inch, so on a page a position is also a pixel; in a text file 20 units make one character.

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One text drawn on a recorded page, at its baseline.
struct PageText {
  QPointF baseline;
  QFont font;
  QString text;
};

// The pages of one page output, ready to be replayed to any paint device of 300 pixels per inch.
struct PrintedDocument {
  QString title;
  QPageSize pageSize{QPageSize::Letter};
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  std::vector<std::vector<PageText>> pages;
};

class QPainter;

// Draws page `page` (from 0) on a painter whose coordinates are 300 pixels per inch and
// whose origin is the sheet's corner.
void PaintPage(const PrintedDocument &document, int page, QPainter &painter);

// The pages and copies the printer makes of a page output.
struct PrintOptions {
  int fromPage = 1;
  int toPage = 32000;
  int copies = 1;
};

// Writes the pages to a PDF file; false with a message in `error` when the file cannot be made.
bool WritePdf(const PrintedDocument &document, const QString &path, QString *error);

class TListingPrinter {
public:
  enum TextStyle { Regular = 0, Bold = 1, Italic = 2 };
  static constexpr int kPixelsPerInch = 300;
  static constexpr int kUnitsPerCharacter = 20;
  static constexpr int kTextLinesPerPage = 60;
  // Pages are drawn this far in from the sheet's top and left edges (a quarter inch).
  static constexpr int kPrintableMargin = 75;

  TListingPrinter();

  // Page output.
  void SetPageOrientation(int orientation);  // 0 portrait, 1 landscape
  void SetPageSize(const QPageSize &size) { pageSize_ = size; }
  void PrinterOpen();
  // The pages drawn since PrinterOpen.
  const PrintedDocument &Document() const { return document_; }

  // Text output; in HTML mode the file is an HTML document. A file that cannot be created or
  // written is reported by these two with the reason in ErrorText().
  bool PrinterFileOpen(const QString &fileName);
  bool PrinterFileClose();
  QString ErrorText() const { return error_; }

  void PrinterFont(const QString &name, int size, int headingSize);
  void PrinterTitle(const QString &title, const QString &columnHeadings);
  void PrinterPreviewDesc(const QString &text) { previewDesc_ = text; }
  // Called with the number of finished pages each time a page (or a text file's page) is
  // finished, so a long listing can show progress and hand out pages while it runs.
  void SetPageDone(std::function<void(int finishedPages)> pageDone) { pageDone_ = std::move(pageDone); }
  // The clock of the page heading; the current time unless set.
  void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

  // On a page, a text whose place the line has passed cuts what runs into it there, so
  // that every column stays under its heading; in a file it follows what is there.
  void PrintText(int x, const QString &text);
  void PrintText(int x, int style, int size, const QString &text);
  // As PrintText, but a value follows its label (after a blank) when the label runs
  // past x, on a page as in a file: the label stays whole.
  void PrintFollowing(int x, const QString &text);
  void PrintLarge(int x, const QString &text);
  void PrintHeading();
  void PrintColHeadings();
  void PrintHorizLine(int x1, int x2);
  void PrinterNewLine();
  void PrinterNewPage();
  QString PrinterClipString(const QString &text, int width) const;
  void PrintMemo(int x, int right, const QString &text);
  int GetMemoHeight(int x, int right, const QString &text) const;  // text output: in lines
  int TextWidth(const QString &text) const;  // in the current font, in 1/300 inch

  int LineNumber() const;  // page output: pixels from the top; text output: lines on the page
  // The next line would pass the last usable line: the next text starts a new page.
  bool PageFull() const;
  int PageNumber() const { return fileOpen_ ? filePage_ : page_; }
  int LastLine() const { return lastLine_; }
  int RightLimit() const;
  int FontHeight() const;
  bool HtmlMode() const { return htmlMode_; }
  void SetHtmlMode(bool on) { htmlMode_ = on; }
  bool FileOpen() const { return fileOpen_; }

private:
  static QFont MakeFont(const QString &name, int size, bool bold, bool italic);
  int FileWidth() const;  // of a text file in the current orientation
  int TextWidth(const QString &text, const QFont &font) const;
  QStringList MemoLines(int x, int right, const QString &text) const;
  void BreakPageIfFull();
  enum class Crowding { CutWhatIsThere, FollowOn };
  // At x on the current line, no page break.
  void Put(int x, const QString &text, Crowding crowding = Crowding::CutWhatIsThere);
  // Page output: cuts the texts of the current line that start before `x` at `limit`.
  void CutLineAt(int x, int limit);
  QString ClipToWidth(const QString &text, int width, const QFont &font) const;
  void PutStyled(int x, const QFont &font, int htmlSize, int style, const QString &text);
  void Write(const QString &raw);
  QString Escaped(const QString &text) const;

  QPageSize pageSize_{QPageSize::Letter};
  QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
  PrintedDocument document_;
  QFont font_;
  int headingSize_ = 12;
  QString title_;
  QString columnHeadings_;
  QString previewDesc_;
  std::function<QDateTime()> clock_;
  std::function<void(int)> pageDone_;
  bool htmlMode_ = false;

  int pageLength_ = 0;
  int lastLine_ = 0;
  int pageWidth_ = 0;
  int linePos_ = 0;
  int lineEnd_ = 0;  // page output: where the current line's text ends
  size_t lineFirstText_ = 0;  // page output: the current line's first text on the page
  int lineHeight_ = 0;
  int page_ = 1;

  QFile file_;
  bool fileOpen_ = false;
  bool writeFailed_ = false;
  int fileWidth_ = 0;
  int fileLines_ = 0;
  int fileColumn_ = 0;
  int filePage_ = 1;
  QString error_;
};
