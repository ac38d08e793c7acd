// The five recent-release slots in the user's registry store.

#include "mainwin/recent_releases.h"

#include "app/registry.h"
#include "app/settings.h"
#include "tests/support/private_settings_stores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecentReleasesTest : public ::testing::Test {
protected:
  // The products and releases of the slots in order, "" for an empty slot.
  static QStringList Slots() {
    QStringList shown;
    for (int n = 0; n < MRUSlotCount; ++n) {
      const std::optional<RecentRelease> entry = GetMRURelease(n);
      shown << (entry ? entry->product + "/" + entry->release : QString());
    }
    return shown;
  }

  static void Push(const QString &product, const QString &release) {
    PushMRURelease(product, release, product + " " + release + " - notes");
  }

  QTemporaryDir root;
  PrivateSettingsStores stores{root.path()};
};

TEST_F(RecentReleasesTest, SlotsAreTheRegistryValuesOfTheRecentKey) {
  EXPECT_FALSE(GetMRURelease(0));
  PutMRURelease(2, "Tracker", "2.0", "Tracker 2.0 - Spring");
  std::optional<RegistryKey> key = OpenProductKey(QString::fromLatin1(regkey::Recent), false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->value("MRU Product 2"), RegistryValue("Tracker"));
  EXPECT_EQ(key->value("MRU Release 2"), RegistryValue("2.0"));
  EXPECT_EQ(key->value("MRU Description 2"), RegistryValue("Tracker 2.0 - Spring"));
  EXPECT_EQ(GetMRURelease(2), (RecentRelease{"Tracker", "2.0", "Tracker 2.0 - Spring"}));

  // An empty product is an empty slot, whatever else the slot holds.
  key->writeString("MRU Product 2", "");
  EXPECT_FALSE(GetMRURelease(2));
  EXPECT_FALSE(GetMRURelease(-1));
  EXPECT_FALSE(GetMRURelease(MRUSlotCount));
}

TEST_F(RecentReleasesTest, PushPutsTheNewestFirstAndDropsTheSixth) {
  for (const char *release : {"1", "2", "3", "4", "5"})
    Push("P", release);
  EXPECT_EQ(Slots(), (QStringList{"P/5", "P/4", "P/3", "P/2", "P/1"}));
  Push("Q", "1");
  EXPECT_EQ(Slots(), (QStringList{"Q/1", "P/5", "P/4", "P/3", "P/2"}));
}

TEST_F(RecentReleasesTest, AListedReleaseMovesUpWithoutADuplicate) {
  for (const char *release : {"1", "2", "3"})
    Push("P", release);
  PushMRURelease("P", "1", "P 1 - renamed");
  EXPECT_EQ(Slots(), (QStringList{"P/1", "P/3", "P/2", "", ""}));
  EXPECT_EQ(GetMRURelease(0)->description, "P 1 - renamed");

  MoveToTop(2);
  EXPECT_EQ(Slots(), (QStringList{"P/2", "P/1", "P/3", "", ""}));
  MoveToTop(4);  // an empty slot
  EXPECT_EQ(Slots(), (QStringList{"P/2", "P/1", "P/3", "", ""}));

  // The comparison is exact: another letter case is another release.
  Push("p", "3");
  EXPECT_EQ(Slots(), (QStringList{"p/3", "P/2", "P/1", "P/3", ""}));
}

TEST_F(RecentReleasesTest, PackingClosesGapsInOrder) {
  PutMRURelease(1, "A", "1", "a");
  PutMRURelease(3, "B", "1", "b");
  PutMRURelease(4, "C", "1", "c");
  const QList<RecentRelease> packed = PackMRUReleases();
  ASSERT_EQ(packed.size(), 3);
  EXPECT_EQ(packed[1], (RecentRelease{"B", "1", "b"}));
  EXPECT_EQ(Slots(), (QStringList{"A/1", "B/1", "C/1", "", ""}));

  // A push onto a list with gaps neither loses nor repeats an entry.
  PutMRURelease(1, "", "", "");
  Push("D", "1");
  EXPECT_EQ(Slots(), (QStringList{"D/1", "A/1", "C/1", "", ""}));

  ClearMRUReleases();
  EXPECT_EQ(Slots(), (QStringList{"", "", "", "", ""}));
  EXPECT_TRUE(PackMRUReleases().isEmpty());
}

}  // namespace
