/*
 * Carries out the view selector's commands for one release, using the database, product, release
 * and active view name given at construction. Listing and finding pass straight to the view store.
 * Saving goes through Write, and Delete has its own catch, so an engine error there is shown to
 * the user and reported as a false or empty result instead of being thrown. SaveNew and Delete ask
 * the user through the user-interface services before they touch the store.
 */
#include "views/view_selector.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/engine.h"
#include "data/engine_errors.h"
#include "views/view_store.h"

ViewSelector::ViewSelector(std::shared_ptr<db::Database> database, QString product, QString release,
                           QString activeView)
    : database_(std::move(database)), product_(std::move(product)), release_(std::move(release)),
      activeView_(std::move(activeView)) {}

QStringList ViewSelector::names() const {
  return ReadViewNames(database_, product_, release_);
}

std::optional<ViewFilter> ViewSelector::find(const QString &name) const {
  return FindViewFilter(database_, product_, release_, name);
}

bool ViewSelector::Write(const QString &name, const ViewFilter &criteria) {
  try {
    WriteView(database_, product_, release_, name, criteria);
    return true;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
}

std::optional<QString> ViewSelector::SaveNew(const ViewFilter &criteria) {
  TRACE_ROUTINE("filtsel", "TFilterSelForm.NewBtnClick");
  // Asks again until a trimmed name passes ViewNameProblem. Cancelling ends with nothing; a typed
  // "  " trims to empty, shows its problem and is asked again.
  for (;;) {
    const std::optional<QString> answer =
        Ui().askText(QStringLiteral("Save View"), QStringLiteral("Save View As:"), QString());
    if (!answer)
      return std::nullopt;
    const QString name = answer->trimmed();
    if (const std::optional<QString> problem = ViewNameProblem(name)) {
      Ui().error(*problem);
      continue;
    }
    // Write has already shown the failure, so the command ends here instead of asking again.
    if (!Write(name, criteria))
      return std::nullopt;
    return name;
  }
}

bool ViewSelector::SaveCustomized(const QString &name, const ViewFilter &criteria) {
  TRACE_ROUTINE("filtsel", "TFilterSelForm.CustomizeBtnClick");
  if (!Write(name, criteria))
    return false;
  // Only a change to the active view needs the lists rebuilt; writing an inactive view still
  // returns false.
  if (name != activeView_)
    return false;
  Ui().inform(QStringLiteral("You have changed the view which is currently active.  The contents of the program "
                             "and/or defect detail browse lists may change as a result of the new criteria for this "
                             "view."));
  return true;
}

bool ViewSelector::Delete(const QString &name) {
  TRACE_ROUTINE("filtsel", "TFilterSelForm.DeleteBtnClick");
  // With no name chosen there is nothing to delete, so no question is asked.
  if (name.isEmpty())
    return false;
  if (Ui().ask(DeleteViewQuestion(name), AskYes | AskNo, MessageKind::Warning) != AskYes)
    return false;
  try {
    // Also false when another station removed the view before it was confirmed.
    return DeleteView(database_, product_, release_, name);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
}
