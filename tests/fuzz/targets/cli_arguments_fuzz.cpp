// faultbk-cli's command line: any arguments are refused with a CommandRefused or read
// into an invocation that has every word and option the command's run reads.

#include "programs/faultbk-cli/cli_arguments.h"
#include "security/command_refused.h"
#include "fuzz_input.h"

namespace {

// The words and options each command's run reads without looking.
struct Needs {
  // A command matches invocation.command. Its words count must lie in minWords..maxWords
  // inclusive, and to, summary and output each mean that option must be present.
  const char *command;
  int minWords;
  int maxWords;
  bool to;
  bool summary;
  bool output;
};
// For example, copy accepts 3 or 4 words and needs --to, while passwd takes none.
const Needs CommandNeeds[] = {
    {"submit", 3, 3, false, true, false},      {"update", 4, 4, false, false, false},
    {"show", 4, 4, false, false, false},       {"list", 2, 2, false, false, false},
    {"copy", 3, 4, true, false, false},        {"move", 3, 4, true, false, false},
    {"delete", 3, 4, false, false, false},     {"delete-release", 2, 2, false, false, false},
    {"report", 3, 3, false, false, true},      {"passwd", 0, 0, false, false, false},
};

}  // namespace

// A help request is accepted without CheckShape, and a refusal must carry a text. Anything else
// must name a command in the table, where the first match is checked and returns; if none matches,
// Broken aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QStringList arguments = InputTexts(data, size);
  Invocation invocation;
  try {
    invocation = ParseArguments(arguments);
    if (invocation.help)
      return 0;
    CheckShape(invocation);
  } catch (const CommandRefused &refused) {
    Expect(!refused.text().isEmpty(), "a refusal without a text");
    return 0;
  }
  // Joining with " | " keeps empty and space-holding arguments visible in the report.
  const QString shown = arguments.join(QStringLiteral(" | "));
  for (const Needs &needs : CommandNeeds) {
    if (invocation.command != QLatin1String(needs.command))
      continue;
    const qsizetype words = invocation.words.size();
    Expect(words >= needs.minWords && words <= needs.maxWords, "a command passed with the wrong number of words",
           shown);
    // --to must hold exactly two texts.
    Expect(!needs.to || (invocation.to && invocation.to->size() == 2), "a copy or move passed without --to", shown);
    Expect(!needs.summary || invocation.summary.has_value(), "submit passed without --summary", shown);
    Expect(!needs.output || invocation.output.has_value(), "report passed without --output", shown);
    return 0;
  }
  Broken("an unknown command passed", shown);
}
