// Typed values of fields: decimals in the user's own form or, from scripts, the C form;
// never a group separator taken for thousands.

#include "data/conversion_errors.h"
#include "data/field_text.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The user's locale for the life of the scope.
class UserLocale {
public:
  explicit UserLocale(const QLocale &locale) { QLocale::setDefault(locale); }
  ~UserLocale() { QLocale::setDefault(previous_); }

private:
  QLocale previous_;
};

std::optional<double> Hours(const QString &typed, NumberForm numbers) {
  try {
    return FieldValueFromText({QStringLiteral("ActProgHrs"), db::FieldType::Decimal, 8, 3}, typed, numbers).toDouble();
  } catch (const ConversionError &) {
    return std::nullopt;
  }
}

TEST(FieldValueFromText, DecimalsAreReadInTheirWritersFormWithoutGroupSeparators) {
  const struct {
    QLocale::Language language;
    QLocale::Territory territory;
    const char *typed;
    NumberForm numbers;
    std::optional<double> value;
  } cases[] = {
      // A comma locale: the user's own "1,5", and "1.5" as the lists show it.
      {QLocale::German, QLocale::Germany, "1,5", NumberForm::User, 1.5},
      {QLocale::German, QLocale::Germany, "1.5", NumberForm::User, 1.5},
      {QLocale::German, QLocale::Germany, "1.500", NumberForm::User, 1.5},
      {QLocale::German, QLocale::Germany, "1.500,5", NumberForm::User, std::nullopt},
      // Scripts write the C form on every station.
      {QLocale::German, QLocale::Germany, "1.500", NumberForm::Script, 1.5},
      {QLocale::German, QLocale::Germany, "1,5", NumberForm::Script, std::nullopt},
      {QLocale::English, QLocale::UnitedStates, "1.500", NumberForm::User, 1.5},
      {QLocale::English, QLocale::UnitedStates, "1,500", NumberForm::User, std::nullopt},
      {QLocale::English, QLocale::UnitedStates, "2", NumberForm::Script, 2.0},
  };
  for (const auto &c : cases) {
    const UserLocale locale(QLocale(c.language, c.territory));
    EXPECT_EQ(Hours(QString::fromLatin1(c.typed), c.numbers), c.value)
        << QLocale().name().toStdString() << " " << c.typed << " " << int(c.numbers);
  }
}

}  // namespace
