// Attachments without a window: the stored names, what attaching copies and records,
// what removing deletes, the list's texts and order, opening, and two stations
// attaching at the same moment.

#include "defects/attachments.h"

#include "defects/defect_numbering.h"
#include "tests/defects/defect_fixture.h"
#include "tests/support/planted_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

#include <sqlite3.h>

namespace {

// Each case gives a file name, a number and both expected names. The short form drops the spaces
// and cuts the base so that base plus "~N" is eight characters. For example, "Annual Sales
// Summary.doc" with 10 becomes "AnnualSalesSummary"; "~10" takes three characters, leaving
// "Annua~10". The long form keeps the base whole, spaces included.
TEST(StoredNameTest, LongAndShortFormsOfTheNumberedName) {
  struct Case {
    const char *file;
    int n;
    const char *longName;
    const char *shortName;
  };
  const Case cases[] = {
      {"report.doc", 1, "report~1.doc", "report~1.doc"},
      {"My Long Report.txt", 1, "My Long Report~1.txt", "MyLong~1.txt"},
      {"Annual Sales Summary.doc", 2, "Annual Sales Summary~2.doc", "Annual~2.doc"},
      {"Annual Sales Summary.doc", 10, "Annual Sales Summary~10.doc", "Annua~10.doc"},
      {"README", 1, "README~1", "README~1"},                      // no extension
      {"backup.tar.gz", 3, "backup~3.gz", "backup~3.gz"},          // cut at the first full stop, from the last
      {"report.doc", 999999, "report~999999.doc", "r~999999.doc"},  // the last number there is
  };
  for (const Case &c : cases) {
    EXPECT_EQ(LongNameCandidate(c.file, c.n), c.longName) << c.file << ' ' << c.n;
    EXPECT_EQ(ShortNameCandidate(c.file, c.n), c.shortName) << c.file << ' ' << c.n;
  }
}

// Ten calls in a row each return a fresh name. Each call creates the file it hands back, so the
// next call finds that name taken and moves on to the next number.
TEST(StoredNameTest, EachNameIsClaimedOnceInOrderUntilTheNumbersRunOut) {
  QTemporaryDir store;
  QStringList claimed;
  for (int i = 0; i < 10; ++i)
    claimed << QFileInfo(GetUniqueShortName("/home/pat/Annual Sales Summary.doc", store.path())).fileName();
  EXPECT_EQ(claimed.first(), "Annual~1.doc");
  EXPECT_EQ(claimed[1], "Annual~2.doc");
  EXPECT_EQ(claimed.last(), "Annua~10.doc");
  EXPECT_TRUE(QFileInfo(store.filePath("Annua~10.doc")).isFile());  // created, so no one else takes it

  // With names up to 10 allowed, all of them are now taken.
  EXPECT_EQ(GetUniqueShortName("/home/pat/Annual Sales Summary.doc", store.path(), 10), "");
  // A store that cannot be written is said as such, not as names running out.
  EXPECT_THROW(GetUniqueLongName("/home/pat/a.txt", store.filePath("missing")), AttachmentStoreError);
}

// Sizes are rounded up to whole kilobytes: 512 bytes gives 1KB, 1536 gives 2KB, an exact 1024
// stays 1KB, and 0 stays 0KB.
TEST(AttachmentListTest, SizesInKilobytesModifiedTextsAndSortOrders) {
  EXPECT_EQ(AttachmentSizeText(0), "0KB");
  EXPECT_EQ(AttachmentSizeText(512), "1KB");
  EXPECT_EQ(AttachmentSizeText(1536), "2KB");
  EXPECT_EQ(AttachmentSizeText(1024), "1KB");

  QList<AttachmentEntry> entries{
      {"/b/beta.TXT", "/s/beta~1.TXT", 900, QDate(2024, 1, 2), QTime(9, 0)},
      {"/a/Alpha.log", "/s/Alpha~1.log", 5000, QDate(2024, 1, 1), QTime(23, 0)},
      {"/c/gamma.txt", "/s/gamma~1.txt", 10, QDate(2024, 1, 2), QTime(8, 0)},
  };
  // Captions are taken without the path (false) so that the orders read as bare file names.
  // Passing true gives the full path, as the last check shows.
  const auto names = [&] {
    QStringList list;
    for (const AttachmentEntry &e : entries)
      list << AttachmentCaption(e, false);
    return list;
  };
  SortAttachments(entries, AttachmentColumn::Name, false);
  EXPECT_EQ(names(), QStringList({"Alpha.log", "beta.TXT", "gamma.txt"}));
  // Size order is ascending by bytes: 10, 900, then 5000.
  SortAttachments(entries, AttachmentColumn::Size, false);
  EXPECT_EQ(names(), QStringList({"gamma.txt", "beta.TXT", "Alpha.log"}));
  // The day counts before the hour. Alpha.log, at 23:00 on 1 January, comes ahead of gamma (08:00)
  // and beta (09:00), both on 2 January.
  SortAttachments(entries, AttachmentColumn::Modified, false);
  EXPECT_EQ(names(), QStringList({"Alpha.log", "gamma.txt", "beta.TXT"}));
  EXPECT_EQ(AttachmentCaption(entries[0], true), "/a/Alpha.log");
}

// Copies go to an "Attach" directory inside the data directory, made in SetUp. The files to attach
// are written to `own`, a temporary directory apart from the store, so stored() sees only what
// attaching put there.
class AttachmentTest : public DefectFixture {
protected:
  void SetUp() override {
    DefectFixture::SetUp();
    ASSERT_TRUE(QDir().mkpath(storeDir()));
  }

  QString storeDir() const { return data.path() + "/Attach"; }
  // With copyFiles false, the row names the user's file where it lies, and nothing is written to
  // the store.
  AttachmentStore store(bool copyFiles = true) const { return {storeDir(), copyFiles, false}; }

  QString file(const QString &name, const QByteArray &bytes) { return WriteTestFile(own.filePath(name), bytes); }

  // An attachment as listed, attached as `fileName` and stored as `storageFile`.
  static AttachmentEntry entry(const QString &fileName, const QString &storageFile) {
    return {fileName, storageFile, 4, QDate(2024, 1, 2), QTime(9, 0)};
  }

  // stored() gives the plain files in the store, sorted by name, so lists can be compared in a
  // fixed order.
  QStringList stored() const { return QDir(storeDir()).entryList(QDir::Files, QDir::Name); }

  // Reads the first field of every row the query returns, as text.
  QStringList column(const QString &sql) {
    db::Query rows(database, sql);
    rows.open();
    QStringList values;
    for (; !rows.eof(); rows.next())
      values << rows.asString(rows.fieldNames().first());
    return values;
  }

  QTemporaryDir own;
};

// Attaching one file to two defects makes a copy for each. Each copy takes the next free number in
// the store: defect 1 gets report~1.doc and defect 2 gets report~2.doc. Each copy holds the
// source's bytes unchanged.
TEST_F(AttachmentTest, ACopyPerDefectAndOneRowPerFileOnADefect) {
  const QString report = file("report.doc", "minutes of the meeting");
  EXPECT_EQ(AttachFileToDefect(database, key(1), report, store()), AttachOutcome::Attached);
  EXPECT_EQ(AttachFileToDefect(database, key(2), report, store()), AttachOutcome::Attached);
  EXPECT_EQ(stored(), QStringList({"report~1.doc", "report~2.doc"}));
  for (const QString &name : stored()) {
    QFile copy(QDir(storeDir()).filePath(name));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "minutes of the meeting");
  }

  // Again on defect 1: told, and neither a row nor a copy more.
  EXPECT_EQ(AttachFileToDefect(database, key(1), report, store()), AttachOutcome::AlreadyAttached);
  EXPECT_TRUE(ui.shown(MessageKind::Information, "A file by this name is already attached to this defect."));
  EXPECT_EQ(stored().size(), 2);
  // The row keeps the source path as FileName and the copy's path as StorageFile. The size is 22,
  // the length of "minutes of the meeting", and the date is the source's last-modified date.
  const QList<AttachmentEntry> entries = ReadAttachments(database, key(1));
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].fileName, report);
  EXPECT_EQ(entries[0].storageFile, storeDir() + "/report~1.doc");
  EXPECT_EQ(entries[0].size, 22);
  EXPECT_EQ(entries[0].date, QFileInfo(report).lastModified().date());
}

// Three refusals follow: names running out, a name too wide for FileName, and a directory given as
// the file. None of them may leave a row or a copy.
TEST_F(AttachmentTest, RefusalsLeaveNeitherRowNorFile) {
  const QString report = file("report.doc", "text");
  // Names running out.
  ASSERT_TRUE(QFile(file("x", "")).copy(storeDir() + "/report~1.doc"));
  EXPECT_EQ(AttachFileToDefect(database, key(1), report, store(), 1), AttachOutcome::Refused);
  EXPECT_TRUE(ui.texts().last().startsWith("Too many duplicate file names."));
  // A name wider than FileName.
  const QString deep = own.path() + "/" + QString(120, 'd') + "/" + QString(140, 'f') + ".txt";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(deep).path()));
  QFile(report).copy(deep);
  EXPECT_EQ(AttachFileToDefect(database, key(1), deep, store()), AttachOutcome::Refused);
  EXPECT_TRUE(ui.texts().last().contains("longer than 255 characters"));
  // Something that is not a file.
  EXPECT_EQ(AttachFileToDefect(database, key(1), own.path(), store()), AttachOutcome::Refused);

  EXPECT_EQ(stored(), QStringList({"report~1.doc"}));
  EXPECT_EQ(count("Select Count(*) from Attach"), 0);
}

// A trigger made straight through sqlite aborts every insert into Attach. Through a database
// opened afterwards, the engine's error reaches the caller, and the copy made before the insert is
// removed, so the store stays empty.
TEST_F(AttachmentTest, ARowThatCannotBeWrittenTakesItsCopyAlong) {
  const QString report = file("report.doc", "text");
  sqlite3 *connection = nullptr;
  ASSERT_EQ(sqlite3_open((data.path() + "/faultbk.sqlite").toUtf8().constData(), &connection), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(connection,
                         "CREATE TRIGGER refuse BEFORE INSERT ON Attach BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(connection);
  const auto reopened = db::Database::open(data.path());

  EXPECT_THROW(AttachFileToDefect(reopened, key(1), report, store()), db::EngineError);
  EXPECT_TRUE(stored().isEmpty());
}

// Defect 1 has one copied and one uncopied attachment. Defect 2 names the same copy through a
// "/../" path, so which copies are still named is judged on resolved paths, not on the text.
TEST_F(AttachmentTest, RemovingDeletesOnlyCopiesNoOtherRowNames) {
  const QString report = file("report.doc", "text");
  const QString notes = file("notes.txt", "own file");
  AttachFileToDefect(database, key(1), report, store());
  AttachFileToDefect(database, key(1), notes, store(false));  // kept where it is
  // Defect 2 names the same stored copy by another path to it.
  database->execute("INSERT INTO Attach (Product, Release, Program, Defect, FileName, StorageFile) VALUES "
                    "('Tracker', '2.0', 'App.exe', 2, '/home/pat/report.doc', '" +
                    storeDir() + "/../Attach/report~1.doc')");

  ui.clearRecord();
  // "/gone.txt" has no row. It is told as not found, and the other two names are still removed.
  RemoveAttachments(database, key(1), {report, notes, "/gone.txt"}, store());
  EXPECT_EQ(ui.texts(), QStringList({"The document \"/gone.txt\" was not found."}));
  EXPECT_EQ(count("Select Count(*) from Attach where Defect = 1"), 0);
  EXPECT_TRUE(QFileInfo(notes).isFile());               // the user's own file
  EXPECT_EQ(stored(), QStringList({"report~1.doc"}));  // still named by defect 2

  // What DeleteAttachments returns for defect 2 is handed to RemoveUnusedStorageFiles. Since no
  // row names report~1.doc any longer, the copy goes.
  RemoveUnusedStorageFiles(database, store().directory, DeleteAttachments(database, key(2)));
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(count("Select Count(*) from Attach"), 0);
}

// Stored copies are deleted only as regular files directly inside the attachment
// directory itself: not through a link another user put in its place (which is told),
// not in a folder below it, and not what a link inside it leads to.
TEST_F(AttachmentTest, OnlyRegularFilesDirectlyInsideTheAttachmentDirectoryAreDeleted) {
  // The user's thesis must survive every case; it is checked after each one.
  const QString thesis = file("thesis.doc", "the user's own work");
  // `plant` sets up the case and returns the StorageFile path for the row. `deleted` says whether
  // that path should be gone afterwards. `told` says whether the symbolic-link message is
  // expected.
  const struct {
    const char *what;
    std::function<QString()> plant;  // the StorageFile the row names
    bool deleted;
    bool told;
  } cases[] = {
      {"a stored copy", [&] { return WriteTestFile(storeDir() + "/report~1.doc", "copy"); }, true, false},
      {"a file of the user's, the directory replaced by a link to the user's folder",
       [&] {
         QDir(storeDir()).removeRecursively();
         PlantLink(storeDir(), own.path());
         return storeDir() + "/thesis.doc";
       },
       false, true},
      {"a file in a folder below the directory",
       [&] {
         EXPECT_TRUE(QDir().mkpath(storeDir() + "/sub"));
         return WriteTestFile(storeDir() + "/sub/report~1.doc", "copy");
       },
       false, false},
      {"a link in the directory to a file of the user's",
       [&] { return PlantLink(storeDir() + "/report~1.doc", thesis); }, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a real, empty store directory, whatever the case before left there.
    QFile::remove(storeDir());  // the link of the case before
    QDir(storeDir()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(storeDir()));
    // The thesis is written again so that every case starts with the user's file present.
    file("thesis.doc", "the user's own work");
    ui.clearRecord();
    const QString stored = c.plant();
    database->execute("INSERT INTO Attach (Product, Release, Program, Defect, FileName, StorageFile) VALUES "
                      "('Tracker', '2.0', 'App.exe', 1, '/home/pat/report.doc', '" + stored + "')");

    RemoveUnusedStorageFiles(database, storeDir(), DeleteAttachments(database, key(1)));
    // A link left behind counts as not deleted even when its target is missing. A dangling link
    // does not exist() but is still a symlink.
    EXPECT_EQ(QFileInfo(stored).exists() || QFileInfo(stored).isSymLink(), !c.deleted);
    EXPECT_TRUE(QFileInfo(thesis).isFile());
    EXPECT_EQ(ui.texts(), c.told ? QStringList({"Stored copies no longer used were left in place: the attachment "
                                                "directory \"" + storeDir() +
                                                "\" is a symbolic link, and files are deleted only inside a real "
                                                "directory. If you did not set up that link, tell whoever looks "
                                                "after the data directory."})
                                 : QStringList());
  }
}

// The edit is opened on a reserved number, and the file is attached under the edit's opening key.
// discard() must then remove both the Attach row and the stored copy.
TEST_F(AttachmentTest, ANewDefectGivenUpTakesItsAttachmentsAlong) {
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  DefectEditInputs in = inputs();
  in.attachments = store();
  {
    DefectEdit edit(database, key(reserved.defect), reserved, in);
    AttachFileToDefect(database, edit.openingKey(), file("shot.png", "png"), store());
    EXPECT_TRUE(edit.hasAttachments());
    edit.discard();
  }
  EXPECT_EQ(count("Select Count(*) from Attach"), 0);
  EXPECT_TRUE(stored().isEmpty());
}

TEST_F(AttachmentTest, OpeningHandsTheExactPathOverOrSaysItIsGone) {
  // A name holding shell text is used to show that the path reaches the desktop exactly as stored.
  const QString odd = file("a $(touch x).txt", "text");
  EXPECT_EQ(OpenAttachment(entry("/home/pat/a.txt", odd)), AttachmentOpening::Opened);
  EXPECT_EQ(ui.openedDocuments(), QStringList({odd}));
  // For a missing file, the message carries the storage path and a status, and nothing is opened.
  EXPECT_EQ(OpenAttachment(entry("/home/pat/gone.txt", own.filePath("gone.txt"))), AttachmentOpening::NotOpened);
  EXPECT_EQ(ui.texts().last(), "The specified file \"" + own.filePath("gone.txt") + "\" could not be opened (Status: 2).");
}

// What the desktop might run instead of showing is never handed to it: a file with an
// execute bit, or a program, launcher or script by its name or by its content.
TEST_F(AttachmentTest, TheDesktopIsHandedOnlyFilesItWouldShow) {
  // The first 4096 bytes of /bin/true give an executable by content. It is stored below under the
  // plain name "tool", so only its content can give it away.
  QFile program("/bin/true");
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  const QByteArray elf = program.read(4096);
  const QByteArray launcher = "[Desktop Entry]\nType=Application\nExec=sh -c 'touch x'\n";
  // The cases show that both the name and the content count. "report.txt" holding a launcher is
  // refused, "readme" starting with "#!" is refused, and "data.json" is shown.
  const struct {
    const char *name;
    QByteArray bytes;
    bool executable;
    bool shown;
  } cases[] = {
      {"notes.txt", "plain words", false, true},
      {"data.json", "{\"a\": 1}", false, true},  // data, though filed under the scripts
      {"shot.png", QByteArray::fromHex("89504e470d0a1a0a"), false, true},
      {"notes.txt", "plain words", true, false},
      {"report.desktop", launcher, false, false},
      {"report.txt", launcher, false, false},
      {"install.sh", "echo done", false, false},
      {"readme", "#!/bin/sh\necho done\n", false, false},
      {"tool.py", "print(1)\n", false, false},
      {"tool", elf, false, false},
      {"setup.exe", "MZ", false, false},
      {"libtool.so", "x", false, false},
      {"tool.jar", "PK", false, false},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.executable ? ", executable" : ""));
    // Each case gets a numbered folder of its own. The two "notes.txt" cases then never share a
    // file, and the execute bit of one does not reach the other.
    ASSERT_TRUE(QDir(own.path()).mkpath(QString::number(++n)));
    const QString path = file(QString::number(n) + "/" + c.name, c.bytes);
    if (c.executable) {
      // The owner's execute bit is added to the file's existing permissions.
      ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner));
    }
    const QString refusal = DesktopOpenRefusal(path);
    EXPECT_EQ(refusal.isEmpty(), c.shown) << refusal.toStdString();
  }

  const QString script = file("install.sh", "echo done");
  // For a refused script, one warning is asked. "Yes" turns the open into SaveInstead and "No"
  // into NotOpened. In neither case is anything handed to the desktop, and the warning names the
  // file's type.
  for (const int answer : {AskNo, AskYes}) {
    ui.clearRecord();
    ui.queueAnswer(answer);
    EXPECT_EQ(OpenAttachment(entry("/home/pat/install.sh", script)),
              answer == AskYes ? AttachmentOpening::SaveInstead : AttachmentOpening::NotOpened);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("The attachment \"/home/pat/install.sh\" was not opened: its type, "));
    EXPECT_TRUE(ui.messages()[0].text.contains("(application/x-shellscript)"));
  }
  EXPECT_TRUE(ui.openedDocuments().isEmpty());
}

TEST_F(AttachmentTest, SaveAsCopiesTheStoredFileOverTheTarget) {
  AttachFileToDefect(database, key(1), file("report.doc", "stored text"), store());
  const AttachmentEntry entry = ReadAttachments(database, key(1)).first();
  const QString target = file("existing.doc", "old");
  // An existing target is overwritten: "old" is replaced by the stored text.
  EXPECT_TRUE(SaveAttachmentAs(entry, target));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "stored text");
  EXPECT_EQ(ui.texts().last(),
            "The attachmed file \"" + entry.fileName + "\" has been saved to \"" + target + "\".");

  // A target in a folder that does not exist fails with false.
  EXPECT_FALSE(SaveAttachmentAs(entry, own.filePath("no folder/x.doc")));
  QFile::remove(entry.storageFile);
  EXPECT_FALSE(StorageFileFound(entry));
  EXPECT_EQ(ui.texts().last(),
            "The storage file for this attachment was not found.\n(\"" + entry.storageFile + "\") ");
}

// A stored file another user replaced is not read: Save As of a link, a FIFO or a
// device says why and leaves the target as it was, at once.
TEST_F(AttachmentTest, SaveAsReadsOnlyARegularStoredFile) {
  // Each case puts something other than a regular file where the row points. It may be a link to
  // the user's file, a link to the endless /dev/zero, a FIFO, or a device named directly. Each
  // must be refused with its reason, leaving the target reading "old".
  const QString privateFile = file("id_key", "the user's own secret");
  const QString target = file("saved.doc", "old");
  const QString planted = storeDir() + "/report~1.doc";
  const struct {
    const char *what;
    QString storageFile;
    std::function<void()> plant;
    const char *why;
  } cases[] = {
      {"a link to the user's own file", planted, [&] { PlantLink(planted, privateFile); }, "it is a symbolic link"},
      {"a link to an endless device", planted, [&] { PlantLink(planted, "/dev/zero"); }, "it is a symbolic link"},
      {"a FIFO", planted, [&] { PlantFifo(planted); }, "it is not a regular file"},
      {"a device named by the row", "/dev/null", [] {}, "it is not a regular file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The earlier case's link or FIFO is removed so this case can plant its own at the same path.
    QFile::remove(planted);
    c.plant();
    ui.clearRecord();
    {
      FifoRelease release(planted);
      EXPECT_FALSE(SaveAttachmentAs(entry("/home/pat/report.doc", c.storageFile), target));
    }
    EXPECT_EQ(ui.texts(), QStringList({"The attachment storage file \"" + c.storageFile + "\" cannot be copied: " +
                                       c.why +
                                       ". A stored copy is read only when it is a regular file smaller than 2 GB, "
                                       "never through a symbolic link."}));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "old");
  }
}

// Two stations attach the same file at the same moment, each to defects of its own and
// both to one defect: every copy is a file of its own, whole, and one defect gets one.
TEST_F(AttachmentTest, TwoStationsAttachingAtOnceGetCopiesOfTheirOwn) {
  // Every copy is compared byte for byte with these 300000 bytes, so a copy written over by the
  // other station would not match.
  const QByteArray bytes(300000, 'r');
  const QString report = file("report.doc", bytes);
  // Starts fb_attacher on a range of defects and waits up to 10 seconds for its "ready" line. The
  // station prints that line only after opening the database and the store, and before it reads
  // standard input.
  const auto start = [&](int from, int to) {
    auto station = std::make_unique<QProcess>();
    station->start(QStringLiteral(FB_ATTACHER), {data.path(), storeDir(), report, "Tracker", "2.0", "App.exe",
                                                QString::number(from), QString::number(to)});
    EXPECT_TRUE(station->waitForReadyRead(10000));
    EXPECT_EQ(station->readLine().trimmed(), "ready");
    return station;
  };
  auto first = start(1, 15);
  auto second = start(16, 30);
  auto sameA = start(50, 50);
  auto sameB = start(50, 50);
  // The "go" lines are written only once all four stations are ready, so they begin attaching at
  // nearly the same moment.
  for (auto *station : {first.get(), second.get(), sameA.get(), sameB.get()})
    station->write("go\n");
  QStringList outcomes;
  for (auto *station : {first.get(), second.get(), sameA.get(), sameB.get()}) {
    // Closing the write channel and waiting up to 60 seconds lets each station finish, and its
    // output is then split into one outcome per line.
    station->closeWriteChannel();
    ASSERT_TRUE(station->waitForFinished(60000));
    outcomes << QString::fromLatin1(station->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  // There are 15 + 15 + 1 + 1 = 32 outcomes. Thirty defects get the file, plus one winner on
  // defect 50, giving 31 "attached". The loser on defect 50 reports "already".
  EXPECT_EQ(outcomes.count("attached"), 31);
  EXPECT_EQ(outcomes.count("already"), 1);

  // There are 31 rows with 31 distinct StorageFile paths and 31 files in the store, so no two
  // stations claimed the same stored name.
  const QStringList storageFiles = column("Select StorageFile from Attach");
  EXPECT_EQ(storageFiles.size(), 31);
  EXPECT_EQ(QSet<QString>(storageFiles.begin(), storageFiles.end()).size(), 31);
  EXPECT_EQ(stored().size(), 31);  // the loser's copy on defect 50 is gone
  for (const QString &name : stored()) {
    QFile copy(QDir(storeDir()).filePath(name));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes) << name.toStdString();
  }
}

}  // namespace
