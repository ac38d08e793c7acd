#pragma once
// A command-line tool run as scripts run it: its exit status and what it printed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

struct ToolRun {
  int status = -1;  // -1 when it did not end normally within a minute
  QString out;
  QString err;
};

// Waits for a started process to end and takes what it printed.
ToolRun Finished(QProcess &process);

// Runs `program` with `input` on standard input and FAULTBK_PASSWORD set to `password`
// when one is given (never inherited from the test's own environment).
ToolRun RunTool(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                const std::optional<QString> &password = std::nullopt);
