/*
 * Runs a command-line tool as a child process to its end, feeding it standard input and capturing
 * both its outputs. RunTool prepares the environment, with FAULTBK_PASSWORD removed and set only
 * when a password is given, then Finished waits up to a minute and gives status -1 when the
 * process crashed.
 */
#include "tests/support/tool_run.h"

#include <QProcess>
#include <QProcessEnvironment>

ToolRun Finished(QProcess &process) {
  process.waitForFinished(60000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

ToolRun RunTool(const QString &program, const QStringList &arguments, const QByteArray &input,
                const std::optional<QString> &password) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("FAULTBK_PASSWORD"));
  if (password)
    environment.insert(QStringLiteral("FAULTBK_PASSWORD"), *password);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.write(input);
  // Closing the write channel gives the tool end of input, so it does not wait for more.
  process.closeWriteChannel();
  return Finished(process);
}
