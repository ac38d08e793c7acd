// Writing a release into an exchange file: the records in their order with every field,
// the lines ended alike, and a file that could not be written whole leaves the old one.

#include "exchange/exchange_format.h"
#include "exchange/exchange_writer.h"

#include "tests/defects/defect_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes into a temporary folder and reads the result back line by line.
class ExchangeWriterTest : public DefectFixture {
protected:
  // Every line, the last included, must end in CRLF; the split then leaves an empty string at the
  // end, which removeLast drops.
  QStringList lines(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList split = QString::fromUtf8(bytes).split("\r\n");
    split.removeLast();
    return split;
  }
  // Picks the release's defects, ordered by program then number; the writer writes them in that
  // order.
  QString defectsOfRelease() const {
    return "Select Program, Defect from Defect where Product = 'Tracker' and Release = '2.0' Order By Program, Defect";
  }
  QTemporaryDir folder;
};

TEST_F(ExchangeWriterTest, AReleaseIsWrittenInItsRecordsInOrderWithEveryField) {
  insert("Program", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "Tool.exe"}, {"Status", "Beta"}});
  addDefect(1);
  addDefect(2);
  // Defect 7 is under Tool.exe, which sorts after the program of defects 1 and 2, so its records
  // come last.
  insert("Defect", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "Tool.exe"}, {"Defect", 7},
                    {"Summary", "Say \"hi\", then\r\nfail at 50%=half"}, {"Priority", 3}});
  insert("Origin", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "Tool.exe"}, {"Defect", 7},
                    {"Report Date", QDate(2026, 3, 4)}, {"Network", true}});
  insert("Correct", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "Tool.exe"}, {"Defect", 7},
                     {"EXE Time", QTime(21, 5, 3)}, {"EstProgHrs", 1.5}});
  // The groups are inserted out of order; the record lists them sorted.
  for (const char *group : {"Beta", "Alpha"})
    insert("Groups", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "Tool.exe"}, {"Defect", 7},
                      {"GroupName", group}});
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "Tool.exe"}, {"Defect", 7},
                     {"Customer", "O'Brien"}});
  const QString path = folder.filePath("release.txt");
  ExchangeWriter writer(database, path);
  QList<std::pair<int, int>> progress;
  // The callback gets done and total counts; with three defects the last call is (3, 3).
  writer.writeRelease("Tracker", "2.0", defectsOfRelease(), [&](int done, int total) { progress << std::pair{done, total}; });
  QString error;
  // Nothing reaches the path until commit, which fills error when it fails.
  ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
  EXPECT_EQ(progress.last(), (std::pair{3, 3}));

  const QStringList written = lines(path);
  QStringList types;
  for (const QString &line : written.mid(1))
    types << ParseExchangeLine(line)->type;
  // The first line is a bare header, not a quoted record, so it is kept out of the parsed types.
  EXPECT_EQ(written.value(0), "FAULTBOOK_DEFECT_DATA");
  EXPECT_EQ(types, (QStringList{"RELEASE", "RELEASESTATUSTYPES", "PROGRAMSTATUSTYPES", "DEFECTSTATUSTYPES",
                                "DEFECTSEVERITYTYPES", "DEFECTNATURETYPES", "PROGRAM", "DEFECT", "DEFECTGROUPS",
                                "DEFECTCUSTOMERS", "DEFECT", "DEFECTGROUPS", "DEFECTCUSTOMERS", "PROGRAM",
                                "DEFECT", "DEFECTGROUPS", "DEFECTCUSTOMERS"}));
  EXPECT_EQ(ParseExchangeLine(written[1])->fields.size(), 9);
  EXPECT_EQ(ParseExchangeLine(written[4])->fields, (QStringList{"Open", "Fixed"}));
  EXPECT_EQ(ParseExchangeLine(written[7])->fields.size(), 8);
  // written[0] is the header, so written[15] is types[14], defect 7's DEFECT record.
  const ExchangeRecord tool = *ParseExchangeLine(written[15]);
  ASSERT_EQ(tool.fields.size(), 43);
  EXPECT_EQ(tool.fields[3], "7");
  EXPECT_EQ(tool.fields[5], "Say \"hi\", then\r\nfail at 50%=half");
  EXPECT_EQ(tool.fields[9], "3");
  // Dates, booleans and times use the exchange forms checked in the format tests.
  EXPECT_EQ(tool.fields[18], "3/4/2026");  // Origin's Report Date
  EXPECT_EQ(tool.fields[26], "True");      // Origin's Network
  EXPECT_EQ(tool.fields[33], "9:05:03 PM");  // Correct's EXE Time
  EXPECT_EQ(tool.fields[36], "1.5");       // EstProgHrs
  EXPECT_EQ(tool.fields[31], "");          // no Workarnd record: empty
  EXPECT_EQ(ParseExchangeLine(written[16])->fields, (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(ParseExchangeLine(written[17])->fields, QStringList{"O'Brien"});
  // In the raw line the summary's quotes, line end and '=' appear escaped.
  EXPECT_TRUE(written[15].contains("=22hi=22, then=0D=0Afail at 50%=3Dhalf"));
}

TEST_F(ExchangeWriterTest, AppendingAddsABlockWithoutASecondHeader) {
  addDefect(1);
  const QString path = folder.filePath("two.txt");
  for (const bool append : {false, true}) {
    // The first pass writes a fresh file and the second appends a block to it.
    ExchangeWriter writer(database, path, append);
    writer.writeRelease("Tracker", "2.0", defectsOfRelease());
    ASSERT_TRUE(writer.commit());
  }
  const QStringList written = lines(path);
  // One header, then one RELEASE record from each block.
  EXPECT_EQ(written.count("FAULTBOOK_DEFECT_DATA"), 1);
  EXPECT_EQ(written.filter("\"RELEASE\"").size(), 2);
}

TEST_F(ExchangeWriterTest, AFileThatCannotBeWrittenWholeLeavesTheOldOne) {
  addDefect(1);
  // WriteTestFile returns the path of the file it wrote.
  const QString path = WriteTestFile(folder.filePath("old.txt"), "the old file\r\n");
  {
    ExchangeWriter writer(database, path);
    // The statement fails half way; the writer goes uncommitted.
    EXPECT_THROW(writer.writeRelease("Tracker", "2.0", "Select Program, Defect from NoSuchTable"), db::EngineError);
  }
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "the old file\r\n");
  // The failed writer leaves no other file behind in the folder.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.txt"});

  // A missing folder is only reported by commit, with a reason.
  ExchangeWriter nowhere(database, folder.filePath("no/such/folder/x.txt"));
  nowhere.writeRelease("Tracker", "2.0", defectsOfRelease());
  QString error;
  EXPECT_FALSE(nowhere.commit(&error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
