/*
 * Holds the context in force behind Context() and the Cur* routines, which each just trace and
 * forward to it. The pointer starts at a built-in empty context, InstallWorkingContext swaps it,
 * and FixedWorkingContext installs itself for its lifetime and puts back what it replaced.
 */
#include "data/working_context.h"

#include "base/call_trace.h"

namespace {

class EmptyWorkingContext final : public WorkingContext {
public:
  QString curProduct() const override { return {}; }
  QString curRelease() const override { return {}; }
  QString curProgram() const override { return {}; }
  QString curDefect() const override { return {}; }
  QString curViewFilter() const override { return {}; }
  ColumnSort defectSort() const override { return {}; }
  ColumnSort programSort() const override { return {}; }
  bool showByRelease() const override { return false; }
  qint64 minimumNewDefectNumber() const override { return 0; }
};

EmptyWorkingContext emptyContext;
// Never null: InstallWorkingContext turns a null argument into the empty context.
WorkingContext *currentContext = &emptyContext;

}  // namespace

WorkingContext &Context() {
  return *currentContext;
}

WorkingContext *InstallWorkingContext(WorkingContext *context) {
  WorkingContext *previous = currentContext;
  currentContext = context ? context : &emptyContext;
  // The empty context is reported as null, so handing the result back to this routine restores it.
  return previous == &emptyContext ? nullptr : previous;
}

QString CurProduct() {
  TRACE_ROUTINE("bugsubs", "CurProduct");
  return Context().curProduct();
}

QString CurRelease() {
  TRACE_ROUTINE("bugsubs", "CurRelease");
  return Context().curRelease();
}

QString CurProgram() {
  TRACE_ROUTINE("bugsubs", "CurProgram");
  return Context().curProgram();
}

QString CurDefect() {
  TRACE_ROUTINE("bugsubs", "CurDefect");
  return Context().curDefect();
}

QString CurViewFilter() {
  TRACE_ROUTINE("bugsubs", "CurViewFilter");
  return Context().curViewFilter();
}

// Installed during construction and restored in the destructor whether or not it is still current,
// so nested instances must end in reverse order of creation.
FixedWorkingContext::FixedWorkingContext(const WorkingContextValues &initial)
    : values(initial), previous_(InstallWorkingContext(this)) {}

FixedWorkingContext::~FixedWorkingContext() {
  InstallWorkingContext(previous_);
}
