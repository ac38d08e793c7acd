#pragma once
// Why a command of a command-line tool (faultbk-cli, faultbk-sql) did nothing: one line
// for standard error.

#include <QString>

#include <stdexcept>

class CommandRefused : public std::runtime_error {
public:
  explicit CommandRefused(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
  QString text() const { return text_; }

private:
  QString text_;
};
