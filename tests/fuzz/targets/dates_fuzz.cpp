// Typed dates and times under the users' patterns. The input's first byte picks the
// pattern, the rest is the text typed. A text is a date or refused with a
// ConversionError; a date read is the one its statement form and its display in the
// user's pattern read back as; a time is refused or shown as a time that reads as itself.

#include "data/conversion_errors.h"
#include "data/dates.h"
#include "fuzz_input.h"

#include <QLocale>

namespace {

const struct {
  const char *date;
  const char *time;
} Patterns[] = {
    {"M/d/yy", "h:mm AP"},       {"M/d/yyyy", "h:mm:ss AP"}, {"d.M.yyyy", "HH:mm"},
    {"dd/MM/yy", "H:mm:ss"},     {"yyyy-MM-dd", "HH:mm:ss"}, {"M-d-yyyy", "h:mm AP"},
    {"d MMM yyyy", "HH:mm"},     {"dddd, MMMM d, yyyy", "h:mm AP"}, {"yy/MM/dd", "H:mm"},
};

QString Show(const QString &typed, const QDate &date) {
  return QStringLiteral("typed \"%1\", read %2").arg(typed, date.toString(Qt::ISODate));
}

QDate ReadOrInvalid(const QString &text) {
  try {
    return TranslateDate(text);
  } catch (const ConversionError &) {
    return {};
  }
}

void CheckDate(const QString &typed) {
  const int yearLength = DateYearLength(typed);
  Expect(yearLength >= 0 && yearLength <= typed.size(), "a year longer than the text", typed);
  QDate date;
  try {
    date = TranslateDate(typed);
  } catch (const ConversionError &error) {
    Expect(!error.text().isEmpty(), "a refusal without a text", typed);
    return;
  }
  if (typed.trimmed().isEmpty()) {
    Expect(!date.isValid(), "a date read from blank text", typed);
    return;
  }
  Expect(date.isValid(), "an invalid date returned", typed);
  Expect(MakeSQLDate(typed) == MakeSQLDate(date), "the statement form differs from the date read", Show(typed, date));
  if (date.year() < 1 || date.year() > 9999)
    return;
  const QString shown = QLocale::system().toString(date, ShortDateFormat());
  Expect(ReadOrInvalid(shown) == date, "the date shown in the user's pattern reads as another date",
         Show(typed, date) + QStringLiteral(", shown \"%1\"").arg(shown));
  const FixedUserFormats statementForm(QStringLiteral("M/d/yyyy"));
  Expect(ReadOrInvalid(MakeSQLDate(date)) == date, "the statement form reads as another date",
         Show(typed, date) + QStringLiteral(", written \"%1\"").arg(MakeSQLDate(date)));
}

void CheckTime(const QString &typed) {
  QString shown;
  try {
    shown = ToShortTime(typed);
  } catch (const OperationAborted &) {
    return;
  }
  if (shown.isEmpty())
    return;
  QString again;
  try {
    again = ToShortTime(shown);
  } catch (const OperationAborted &) {
    Broken("a time shown is refused when typed", typed + QStringLiteral(" -> ") + shown);
  }
  Expect(again == shown, "a time shown reads as another time", typed + QStringLiteral(" -> ") + shown +
                                                                     QStringLiteral(" -> ") + again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const auto &patterns = Patterns[data[0] % std::size(Patterns)];
  const FixedUserFormats formats(QLatin1String(patterns.date), QLatin1String(patterns.time));
  const QString typed = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  CheckDate(typed);
  CheckTime(typed);
  return 0;
}
