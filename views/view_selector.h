#pragma once
// The view selector's commands on the views of one release: the list, a new view
// named and written, a view customised, a view deleted. Questions and messages go
// through the user-interface services; the window shows the list and the editor.

#include "data/view_filter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
}

class ViewSelector {
public:
  // `activeView`: the view the main window applies (its status bar), empty for none.
  ViewSelector(std::shared_ptr<db::Database> database, QString product, QString release, QString activeView);

  QStringList names() const;
  // "&Apply", "C&ustomize..." and "&Delete" are offered only while views exist.
  bool commandsEnabled() const { return !names().isEmpty(); }
  // The stored criteria of a view; nothing when another station deleted it.
  std::optional<ViewFilter> find(const QString &name) const;

  // After the editor of "&New" saved: asks "Save View As:" until a name will do, and
  // writes the view under it (over the release's view of that name). The name, or
  // nothing when the question was cancelled or the write failed (said why).
  std::optional<QString> SaveNew(const ViewFilter &criteria);
  // After the editor of "C&ustomize..." saved: writes the view (again, when another
  // station deleted it meanwhile). True when the lists must be built anew: it is the
  // active view, which the user is told.
  bool SaveCustomized(const QString &name, const ViewFilter &criteria);
  // Asks first; true when the view was deleted.
  bool Delete(const QString &name);

private:
  bool Write(const QString &name, const ViewFilter &criteria);

  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  QString activeView_;
};
