/*
 * Builds and reads the two-level tree of products and releases. UpdateReleaseTree fills it from a
 * query on the Release table and starts a new product node whenever the product differs from the
 * previous row's. It then selects the node that matches CurProduct and CurRelease.
 * SelectTreeRelease later moves the selection through ReleaseToNode. Both functions hold the
 * signals of the tree and of its selection model through HeldTreeSignals for the length of the
 * call. Readers go back from a node through NodeToRelease and IsReleaseNode, which take the
 * release name from ReleaseNameRole rather than from the node text.
 */
#include "structure/gui/release_tree.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/engine.h"
#include "data/working_context.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The tree's own signals and its selection model's: both carry the change handlers.
class HeldTreeSignals {
public:
  // QSignalBlocker blocks signals when it is built and restores the earlier state when it is
  // destroyed, so the hold lasts exactly as long as this object's scope; selection_ is released
  // before tree_ because it is declared after it.
  explicit HeldTreeSignals(QTreeWidget &tree) : tree_(tree), selection_(tree.selectionModel()) {}

private:
  QSignalBlocker tree_;
  QSignalBlocker selection_;
};

// The icons come from the running application's style, so a QApplication must exist before a tree
// is filled.
QIcon ProductIcon() { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); }
QIcon ReleaseIcon() { return QApplication::style()->standardIcon(QStyle::SP_FileIcon); }

}  // namespace

QString ReleaseNodeText(const QString &release, const QString &description) {
  // With release "2.0" and description "Spring release" this gives "2.0     [Spring release]"; the
  // text cannot be split back reliably, so the bare name goes under ReleaseNameRole instead.
  return release + QStringLiteral("     [") + description + QStringLiteral("]");
}

void UpdateReleaseTree(QTreeWidget &tree, const std::shared_ptr<db::Database> &database, bool includeHidden) {
  TRACE_ROUTINE("bugsubs", "UpdateReleaseTree");
  HeldTreeSignals held(tree);
  QString sql = QStringLiteral("Select All * From Release ");
  if (!includeHidden)
    sql += QStringLiteral(" Where Hidden = FALSE");
  // No ordering: the rows come in key order, so each product's releases are one run.
  db::Query releases(database, sql);
  releases.open();
  // The old nodes are removed only after the query is open and while signals are held, so clearing
  // the tree runs no change handler.
  ClearTreeData(tree);
  ScopedBusyCursor busy;
  const QString curProduct = CurProduct();
  const QString curRelease = CurRelease();
  QTreeWidgetItem *productNode = nullptr;
  QTreeWidgetItem *current = nullptr;
  for (releases.first(); !releases.eof(); releases.next()) {
    const QString product = releases.asString(QStringLiteral("Product"));
    const QString release = releases.asString(QStringLiteral("Release"));
    // A product node is made whenever the product differs from the previous row's, so if one
    // product's rows were not consecutive that product would get a second node, and ReleaseToNode
    // would then search both.
    if (!productNode || productNode->text(0) != product) {
      productNode = new QTreeWidgetItem(&tree, QStringList{product});
      productNode->setIcon(0, ProductIcon());
    }
    auto *releaseNode = new QTreeWidgetItem(
        productNode, QStringList{ReleaseNodeText(release, releases.asString(QStringLiteral("Description")))});
    releaseNode->setIcon(0, ReleaseIcon());
    releaseNode->setData(0, ReleaseNameRole, release);
    // Both product and release must match exactly; when nothing matches, no node is selected and
    // none is expanded.
    if (product == curProduct && release == curRelease)
      current = releaseNode;
  }
  if (current) {
    // current is always a release node, so parent() is its product node and is never null here.
    current->parent()->setExpanded(true);
    tree.setCurrentItem(current);
  }
}

void ClearTreeData(QTreeWidget &tree) {
  TRACE_ROUTINE("bugsubs", "ClearTreeData");
  ScopedBusyCursor busy;
  tree.clear();
}

QTreeWidgetItem *ReleaseToNode(const QTreeWidget &tree, const QString &product, const QString &release) {
  TRACE_ROUTINE("bugsubs", "ReleaseToNode");
  QTreeWidgetItem *found = nullptr;
  // The search goes on after a match, so a later release node with the same name replaces an
  // earlier one as the result.
  for (int p = 0; p < tree.topLevelItemCount(); ++p) {
    QTreeWidgetItem *productNode = tree.topLevelItem(p);
    if (productNode->text(0) != product)
      continue;
    for (int r = 0; r < productNode->childCount(); ++r)
      if (productNode->child(r)->data(0, ReleaseNameRole).toString() == release)
        found = productNode->child(r);
  }
  return found;
}

bool IsReleaseNode(const QTreeWidgetItem *node) {
  return node && node->parent();
}

TreeRelease NodeToRelease(const QTreeWidgetItem *node) {
  if (!node)
    return {};
  // A top-level node is a product node: its text is the product name, and it has no release.
  if (!node->parent())
    return {node->text(0), {}};
  return {node->parent()->text(0), node->data(0, ReleaseNameRole).toString()};
}

void SelectTreeRelease(QTreeWidget &tree, const QString &product, const QString &release) {
  TRACE_ROUTINE("bugsubs", "SelectTreeRelease");
  QTreeWidgetItem *node = ReleaseToNode(tree, product, release);
  if (!node)
    return;
  HeldTreeSignals held(tree);
  // The signals are held before expanding, so neither the expansion nor the new current item runs
  // the tree's handlers.
  node->parent()->setExpanded(true);
  tree.setCurrentItem(node);
  tree.scrollToItem(node);
}
