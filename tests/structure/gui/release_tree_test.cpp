/*
 * Checks the product and release tree built from the Release table. The tree has one top node per
 * product, with that product's releases under it in key order. Hidden releases are left out unless
 * the last argument asks for them, and the working context's release becomes the current node. The
 * tests also check that nodes map to product and release keys and back. They check that selecting
 * a release by key expands its product without reaching a currentItemChanged handler. Each test
 * starts from three seeded rows in a temporary data directory, one of them hidden.
 */
#include "data/working_context.h"
#include "structure/gui/release_tree.h"
#include "tests/support/temp_data_directory.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ReleaseTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *sql : {
             "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Alpha', '1.0', 'First', False)",
             "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Alpha', '2.0', 'Second', True)",
             "INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Beta', '1.0', 'Other', False)",
         })
      data.database()->execute(QString::fromLatin1(sql));
  }

  TempDataDirectory data;
  QTreeWidget tree;
};

TEST_F(ReleaseTreeTest, ProductsOverTheirReleasesWithHiddenOnesOnlyWhenAsked) {
  FixedWorkingContext context({.product = "Beta", .release = "1.0"});
  UpdateReleaseTree(tree, data.database(), false);
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "Alpha");
  ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
  // A release node shows its name, five spaces and its description in brackets.
  EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "1.0     [First]");
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1)->child(0));  // the working context

  UpdateReleaseTree(tree, data.database(), true);
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
}

TEST_F(ReleaseTreeTest, ReleasesAddedOutOfOrderStillShowInKeyOrderUnderOneNodePerProduct) {
  // Release 0.9 is inserted after 1.0 and 2.0, yet it must list first under Alpha.
  data.database()->execute("INSERT INTO Release (Product, Release, Hidden) VALUES ('Alpha', '0.9', False)");
  UpdateReleaseTree(tree, data.database(), true);
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  QStringList alpha;
  for (int r = 0; r < tree.topLevelItem(0)->childCount(); ++r)
    alpha << NodeToRelease(tree.topLevelItem(0)->child(r)).release;
  EXPECT_EQ(alpha, QStringList({"0.9", "1.0", "2.0"}));
}

TEST_F(ReleaseTreeTest, AReleaseNamedLikeAnotherProductsIsFoundUnderItsOwnProduct) {
  UpdateReleaseTree(tree, data.database(), true);
  QTreeWidgetItem *node = ReleaseToNode(tree, "Beta", "1.0");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parent()->text(0), "Beta");
  EXPECT_EQ(NodeToRelease(node).product, "Beta");
  EXPECT_EQ(NodeToRelease(node).release, "1.0");
  EXPECT_EQ(ReleaseToNode(tree, "Beta", "2.0"), nullptr);
  // Lookup is case sensitive: beta finds nothing.
  EXPECT_EQ(ReleaseToNode(tree, "beta", "1.0"), nullptr);
  // A product node maps to an empty release.
  EXPECT_EQ(NodeToRelease(tree.topLevelItem(0)).release, "");
}

TEST_F(ReleaseTreeTest, SelectingAReleaseRunsNoChangeHandler) {
  UpdateReleaseTree(tree, data.database(), true);
  int changes = 0;
  QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&] { ++changes; });
  // Makes the node current and expands its product without the connected currentItemChanged
  // handler running.
  SelectTreeRelease(tree, "Alpha", "2.0");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(tree.currentItem(), ReleaseToNode(tree, "Alpha", "2.0"));
  EXPECT_TRUE(tree.currentItem()->parent()->isExpanded());
}

}  // namespace
