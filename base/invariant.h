#pragma once
// What the code relies on, said where it relies on it. FB_ASSERT is for true invariants:
// a state no input, file or other station can bring about, only a fault of the program;
// it ends the run at once, in every build, rather than let the fault write wrong data.
// FB_CHECK is for states a fault could bring about but the code can step back from: it
// logs the broken expectation and gives the condition, so the caller refuses the work.

#define FB_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::InvariantFailed(#condition, __FILE__, __LINE__))

#define FB_CHECK(condition) ((condition) || (::ExpectationFailed(#condition, __FILE__, __LINE__), false))

[[noreturn]] void InvariantFailed(const char *condition, const char *file, int line);
// Writes the expectation to standard error and the diagnostic log.
void ExpectationFailed(const char *condition, const char *file, int line);
