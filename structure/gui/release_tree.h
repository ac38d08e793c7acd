#pragma once
// The two-level tree of products and releases shown in the main window's Releases
// panel, the product/release selector and the copy dialog: one node per product, its
// releases below it. A release node keeps its release name as data, since its text
// also carries the description.

#include <QString>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Database;
}

// The role under which a release node keeps its release name.
inline constexpr int ReleaseNameRole = 0x0100;  // Qt::UserRole

// "2.0     [Spring release]": the text of a release node.
QString ReleaseNodeText(const QString &release, const QString &description);

// Rebuilds the tree from the release table, in key order, leaving out hidden releases
// unless asked for; the node of the current product and release is selected. The tree's
// signals are held while it is rebuilt, so its change handlers do not run.
void UpdateReleaseTree(QTreeWidget &tree, const std::shared_ptr<db::Database> &database, bool includeHidden);

// Removes every node.
void ClearTreeData(QTreeWidget &tree);

// The last release node whose release is `release` and whose product node reads
// `product` (both exact); null when there is none.
QTreeWidgetItem *ReleaseToNode(const QTreeWidget &tree, const QString &product, const QString &release);

// Whether the node is a release node (level 1).
bool IsReleaseNode(const QTreeWidgetItem *node);

// The product and release of a release node; of a product node, its product and an
// empty release.
struct TreeRelease {
  QString product;
  QString release;
};
TreeRelease NodeToRelease(const QTreeWidgetItem *node);

// Selects the release's node, if there is one, without running the tree's change
// handlers; its product node is expanded.
void SelectTreeRelease(QTreeWidget &tree, const QString &product, const QString &release);
