#include "reports/listing_file.h"

#include "reports/listing_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <sys/stat.h>

namespace {

// Where the lines go before they replace the file: a new file beside it, so a listing that
// stops half-way (a full disk, an error) leaves the old file as it was. A device is written
// to directly.
QString WorkingName(const QString &path) {
  const QFileInfo target(path);
  if (target.exists() && !target.isFile()) return path;
  QTemporaryFile working(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
  working.setAutoRemove(false);
  if (!working.open()) return path;  // the open that follows reports why
  return working.fileName();
}

// A new file gets the permissions any new file of the user gets, a replaced one keeps its own
// (the working file was made private).
void GivePermissions(const QString &working, const QString &path) {
  if (QFileInfo::exists(path)) {
    QFile::setPermissions(working, QFile::permissions(path));
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(QFile::encodeName(working).constData(), 0666 & ~mask);
}

bool Replace(const QString &working, const QString &path, QString *error) {
  if (working == path) return true;
  GivePermissions(working, path);
  if (std::rename(QFile::encodeName(working).constData(), QFile::encodeName(path).constData()) == 0) return true;
  QFile::remove(working);
  if (error)
    *error = QStringLiteral("The file %1 could not be replaced. Check that it is not read-only and try again.").arg(path);
  return false;
}

void Discard(const QString &working, const QString &path) {
  if (working != path) QFile::remove(working);
}

}  // namespace

bool ParseListingFormat(const QString &name, ListingFormat *format) {
  const QString lower = name.trimmed().toLower();
  if (lower == QLatin1String("pdf")) *format = ListingFormat::Pdf;
  else if (lower == QLatin1String("html") || lower == QLatin1String("htm")) *format = ListingFormat::Html;
  else if (lower == QLatin1String("text") || lower == QLatin1String("txt")) *format = ListingFormat::Text;
  else return false;
  return true;
}

bool WriteListing(TListingPrinter &printer, ListingFormat format, const QString &path,
                  const std::function<void(TListingPrinter &)> &draw, QString *error) {
  if (format == ListingFormat::Pdf) {
    printer.SetHtmlMode(false);
    draw(printer);
    const QString working = WorkingName(path);
    if (!WritePdf(printer.Document(), working, error)) {
      Discard(working, path);
      return false;
    }
    return Replace(working, path, error);
  }
  const QString working = WorkingName(path);
  printer.SetHtmlMode(format == ListingFormat::Html);
  if (!printer.PrinterFileOpen(working)) {
    if (error)
      *error = QStringLiteral("The print file could not be opened.  Please make sure you have selected a valid path "
                              "and file name.\n\n") +
               printer.ErrorText();
    Discard(working, path);
    printer.SetHtmlMode(false);
    return false;
  }
  bool written = false;
  try {
    draw(printer);
    written = printer.PrinterFileClose();
  } catch (...) {
    printer.PrinterFileClose();
    printer.SetHtmlMode(false);
    Discard(working, path);
    throw;
  }
  printer.SetHtmlMode(false);
  if (!written) {
    if (error) *error = QString(printer.ErrorText()).replace(working, path);
    Discard(working, path);
    return false;
  }
  return Replace(working, path, error);
}
