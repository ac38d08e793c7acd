#pragma once
// faultbk-cli's command line read into what it asks for, without touching a data
// directory: the words and options, FIELD=VALUE changes, and whether they fit the command.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A field of Defect, Origin, Workarnd or Correct and the text given for it.
struct FieldAssignment {
  QString table;  // as written; "Defect" when the field came without one
  QString field;
  QString text;
};

// "Origin.Report Date=5/1/2024", "Origin.\"Report Date\"=..." or "Summary=Crash" (a
// field of Defect). CommandRefused when there is no equals sign or no field name.
FieldAssignment ParseFieldAssignment(const QString &argument);

// What a command line asks for.
struct Invocation {
  std::optional<QString> dataDirectory;
  std::optional<QString> userId;
  QString command;
  QStringList words;  // after the command
  std::optional<QString> summary;
  QList<FieldAssignment> changes;
  std::optional<QStringList> to;  // --to PRODUCT RELEASE of a copy or move; the recipients of a mail or message
  std::optional<QString> program;  // --program NAME: the target program
  std::optional<QString> view;     // --view NAME: the view a list goes through
  std::optional<QString> format;   // --format of a report
  std::optional<QString> output;   // --output FILE of a report
  std::optional<QString> subject;  // --subject TEXT of a mailed defect
  bool overwrite = false;
  bool noNotify = false;  // --no-notify: a submit or update saves without a change notice
  bool help = false;
};

// The arguments after the program's name, options anywhere ("--set X=Y" or "--set=X=Y").
// CommandRefused for an unknown option, an option without its value, or a --set that is
// no FIELD=VALUE.
Invocation ParseArguments(const QStringList &arguments);

// CommandRefused with the command's own usage line when its words or options do not fit
// it: a command that passes has every word and option its run reads.
void CheckShape(const Invocation &invocation);
