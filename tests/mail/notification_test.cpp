// Change notices: the rules that decide who hears of a save, the change told, and the
// notice's words.

#include "mail/notification.h"

#include "defects/template_editor.h"
#include "mail/outbox.h"
#include "tests/defects/defect_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds on DefectFixture's defect 5 of Tracker 2.0, App.exe, adding two resources and two
// customers with addresses; mail starts enabled.
class NotificationTest : public DefectFixture {
protected:
  void SetUp() override {
    DefectFixture::SetUp();
    insert("Resource", {{"ResourceName", "Rita"}, {"EMailAddr", "rita@example.org"}});
    // The spaces around Paul's address are trimmed in the notice, as the To list below shows.
    insert("Resource", {{"ResourceName", "Paul"}, {"EMailAddr", " paul@example.org "}});
    insert("Customer", {{"Customer", "Acme"}, {"EMailAddr", "acme@example.org"}});
    insert("Customer", {{"Customer", "Cyan"}, {"EMailAddr", "cyan@example.org"}});
    addDefect(5);
    switches.mailEnabled = true;
  }

  // Adds one Notify rule for status Open at the given program level; each person flag is set only
  // when its name is listed in people.
  void rule(const QString &program, bool active, const QString &recipients,
            std::initializer_list<const char *> people = {}) {
    db::Table rules(database, "notify.db");
    rules.open();
    rules.insert();
    for (const auto &[field, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"Product", "Tracker"}, {"Release", "2.0"}, {"Program", program}, {"Status", "Open"},
             {"Active", active}, {"Recipients", recipients}})
      rules.setValue(field, value);
    // All six flags are written, so an unlisted person is stored as false rather than left unset.
    for (const char *person : {"AssignedTo", "ReportedBy", "OriginTech", "WorkAroundTech", "Programmer", "Tester"})
      rules.setValue(person, std::find_if(people.begin(), people.end(), [&](const char *p) {
                               return QLatin1String(p) == QLatin1String(person);
                             }) != people.end());
    rules.post();
  }

  // Edits one field of defect 5's row in the named table; the ASSERT ends only this helper when
  // the row is missing.
  void setStored(const QString &table, const char *field, const QVariant &value) {
    db::Table t(database, table);
    t.open();
    ASSERT_TRUE(t.findKey({"Tracker", "2.0", "App.exe", 5}));
    t.edit();
    t.setValue(field, value);
    t.post();
  }

  // The two keys are the defect and the one it came from, here both defect 5; the current status
  // is "Open", so an openedStatus other than "Open" makes the save a status change.
  SavedDefect saved(qint64 number = 5, const QString &openedStatus = "Open", bool isNew = false) {
    return {key(number), key(number), "Open", openedStatus, isNew, QString()};
  }

  NotifySwitches switches;
};

TEST_F(NotificationTest, TheRulesDecideWhoHearsOfASave) {
  // Absent adds no rule; Inactive adds one out of force; ActiveEmpty adds an active rule naming
  // nobody; ActiveNamed adds an active rule with its address.
  enum Level { Absent, Inactive, ActiveEmpty, ActiveNamed };
  const struct {
    const char *name;
    Level program, release;
    bool revert, notify;
    QStringList to;  // empty: no notice
  } cases[] = {
      {"release rule only", Absent, ActiveNamed, true, true, {"rel@example.org"}},
      {"release rule only, no reverting", Absent, ActiveNamed, false, true, {}},
      {"program rule out of force silences the release", Inactive, ActiveNamed, true, true, {}},
      {"program rule naming nobody reverts", ActiveEmpty, ActiveNamed, true, true, {"rel@example.org"}},
      {"program rule naming nobody, no reverting", ActiveEmpty, ActiveNamed, false, true, {}},
      {"program rule names its own", ActiveNamed, ActiveNamed, true, true, {"prog@example.org"}},
      {"notices off", ActiveNamed, ActiveNamed, true, false, {}},
      {"release rule out of force", Absent, Inactive, true, true, {}},
      {"no rule at all", Absent, Absent, true, true, {}},
      {"both name nobody", ActiveEmpty, ActiveEmpty, true, true, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Rules are cleared each case so only this case's two levels exist.
    database->execute("DELETE FROM Notify");
    const auto add = [&](const QString &program, Level level, const QString &recipient) {
      if (level != Absent)
        rule(program, level != Inactive, level == ActiveNamed ? recipient : QString());
    };
    add("App.exe", c.program, "prog@example.org");
    add("", c.release, "rel@example.org");
    // revert decides whether an active program rule naming nobody hands the notice to the release
    // rule; an inactive program rule silences it either way.
    switches.revert = c.revert;
    switches.notify = c.notify;
    // The true argument is the editor's notify box, ann is the user saving; the save is not new
    // and its status is unchanged, so it counts as a plain save.
    const std::optional<OutgoingMail> notice = NoticeOfSave(database, saved(), switches, true, "ann");
    EXPECT_EQ(notice.has_value(), !c.to.isEmpty());
    if (notice) {
      EXPECT_EQ(notice->to, c.to);
      // No rule here names ReportedBy, so there are no blind copies.
      EXPECT_TRUE(notice->bcc.isEmpty());
      EXPECT_EQ(notice->subject, "Faultbook Notification: Defect saved.");
    }
  }
}

TEST_F(NotificationTest, ARuleNamesAddressesNamesAndThePeopleOnTheDefect) {
  setStored("Defect", "AssignedTo", "Paul");
  setStored("Origin", "Technician", "Rita");
  setStored("Correct", "Tester", "Nobody");
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 5},
                     {"Customer", "Cyan"}});
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 5},
                     {"Customer", "Acme"}});
  // A name that is nobody is left out; the others still hear of it.
  rule("App.exe", true, "lead@example.org\r\n  Rita  \r\nGhost\r\n\r\nCyan\r\n",
       {"AssignedTo", "OriginTech", "Tester", "ReportedBy"});
  const std::optional<OutgoingMail> notice = NoticeOfSave(database, saved(), switches, true, "ann");
  ASSERT_TRUE(notice);
  // The rule's own list comes first, then the people: AssignedTo gives Paul, Rita as origin
  // technician appears only once, and the tester "Nobody" is left out.
  EXPECT_EQ(notice->to, (QStringList{"lead@example.org", "rita@example.org", "cyan@example.org", "paul@example.org"}));
  // ReportedBy turns the defect's customers into blind copies, sorted, so Cyan is both in To and
  // in Bcc.
  EXPECT_EQ(notice->bcc, (QStringList{"acme@example.org", "cyan@example.org"}));

  // A program rule that names a person keeps the notice at its level, even when that
  // person has no address: the release's recipients are not told instead.
  database->execute("DELETE FROM Notify");
  // The tester is "Nobody", so this rule names a person with no address and yields nobody at all.
  rule("App.exe", true, "", {"Tester"});
  rule("", true, "rel@example.org");
  EXPECT_FALSE(NoticeOfSave(database, saved(), switches, true, "ann"));
  database->execute("DELETE FROM Notify");

  // Customers alone: nobody in To, the customers as blind copies.
  database->execute("DELETE FROM Notify");
  // The only person flag is ReportedBy, so the notice goes out with an empty To and the customers
  // as blind copies.
  rule("App.exe", true, "", {"ReportedBy"});
  const std::optional<OutgoingMail> customersOnly = NoticeOfSave(database, saved(), switches, true, "ann");
  ASSERT_TRUE(customersOnly);
  EXPECT_TRUE(customersOnly->to.isEmpty());
  EXPECT_EQ(customersOnly->bcc, (QStringList{"acme@example.org", "cyan@example.org"}));
}

// The kinds rank new, then status changed, then saved; a kind switched off falls to the next,
// while a cleared box or mail off gives no notice.
TEST_F(NotificationTest, ASaveTellsAtMostOneChange) {
  rule("App.exe", true, "prog@example.org");
  const struct {
    const char *name;
    bool isNew;
    const char *openedStatus;
    bool onNew, onStatus, onSave;
    bool box, mail;
    const char *subject;  // nullptr: no notice
  } cases[] = {
      {"new", true, "Fixed", true, true, true, true, true, "Faultbook Notification: New defect entry."},
      {"new, not told as new", true, "Fixed", false, true, true, true, true,
       "Faultbook Notification: Defect status changed."},
      {"status changed", false, "Fixed", true, true, true, true, true,
       "Faultbook Notification: Defect status changed."},
      {"status changed, not told", false, "Fixed", true, false, true, true, true,
       "Faultbook Notification: Defect saved."},
      {"saved", false, "Open", true, true, true, true, true, "Faultbook Notification: Defect saved."},
      {"saved, not told", false, "Open", true, true, false, true, true, nullptr},
      {"the editor's box cleared", false, "Fixed", true, true, true, false, true, nullptr},
      {"mail off", true, "Open", true, true, true, true, false, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Every switch is rewritten each case, so no case leans on the one before.
    switches.onNew = c.onNew;
    switches.onStatusChange = c.onStatus;
    switches.onSave = c.onSave;
    switches.mailEnabled = c.mail;
    const std::optional<OutgoingMail> notice =
        NoticeOfSave(database, saved(5, c.openedStatus, c.isNew), switches, c.box, "ann");
    ASSERT_EQ(notice.has_value(), c.subject != nullptr);
    if (notice) {
      EXPECT_EQ(notice->subject, c.subject);
    }
  }
}

TEST_F(NotificationTest, TheFixedLayoutAndTheChangeListOnlyWithATransaction) {
  rule("App.exe", true, "prog@example.org");
  setStored("Defect", "Nature", "Bug");
  setStored("Origin", "Notes", "It crashed.\r\nTwice.");
  // The change list is asked for, yet this saved() has no transaction id, so the body stays the
  // fixed layout.
  switches.listChanges = true;
  const std::optional<OutgoingMail> plain = NoticeOfSave(database, saved(), switches, true, "ann");
  ASSERT_TRUE(plain);
  // Labels are padded to eight characters before ":  "; the empty Severity still gets its line,
  // and the notes keep their own CRLF.
  EXPECT_EQ(plain->body, "Product :  Tracker\r\nRelease :  2.0\r\nProgram :  App.exe\r\nDefect  :  5\r\n\r\n"
                         "Status  :  Open\r\nNature  :  Bug\r\nSeverity:  \r\n\r\nSummary :  Crash\r\n\r\n"
                         "Origin Notes: It crashed.\r\nTwice.");

  // Each call adds one change row under transaction T1 at the same update time by ann.
  const auto change = [&](const char *field, const char *type, const char *from, const char *to) {
    insert("DefChgs", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 5},
                       {"TransactionID", "T1"}, {"UpdateTime", QDateTime(QDate(2024, 5, 10), QTime(9, 5))},
                       {"FieldChanged", field}, {"ChangeType", type}, {"OriginalValue", from},
                       {"CurrentValue", to}, {"UserID", "ann"}});
  };
  change("Status", "Modified", "Fixed", "Open");
  // The change type is matched without regard to case: "REMOVED" and "added" are worded like their
  // usual forms.
  change("Customer", "REMOVED", "Acme", "");
  change("Group", "added", "", "Beta");
  change("", "Created", "", "");
  change("", "odd", "", "");
  SavedDefect withTransaction = saved();
  withTransaction.transactionId = "T1";
  const std::optional<OutgoingMail> listed = NoticeOfSave(database, withTransaction, switches, true, "ann");
  ASSERT_TRUE(listed);
  // The list follows a blank line; mid(log + 4) skips that line's CRLF pair so the list's first
  // line is entry 0.
  const qsizetype log = listed->body.indexOf("\r\n\r\nDefect Change Log:");
  ASSERT_GT(log, 0);
  const QStringList lines = listed->body.mid(log + 4).split("\r\n");
  EXPECT_EQ(lines.value(0), "Defect Change Log:       ");
  // The second line starts with the update time's date in month/day/year form.
  EXPECT_TRUE(lines.value(1).startsWith("5/10/2024")) << lines.value(1).toStdString();
  EXPECT_EQ(lines.value(2), "Changes made by: ann");
  // A rule of 51 equals signs separates the header from the changes.
  EXPECT_EQ(lines.value(3), QString(51, '='));
  // Five changes give six entries: four worded lines and two empty ones, so nothing is worded for
  // the unrecognised type.
  EXPECT_EQ(lines.mid(4), (QStringList{"Field \"Status\" Changed From  \"Fixed\" To \"Open\"",
                                       "\"Acme\" Removed From Field \"Customer\" ",
                                       "\"Beta\" Added To Field \"Group\" ", "Initial creation of this item.", "",
                                       ""}));
  // Without logging there is no transaction, and no list whatever the switch says.
  EXPECT_EQ(NoticeOfSave(database, saved(), switches, true, "ann")->body, plain->body);
}

TEST_F(NotificationTest, ATemplateFillsEveryTagForNamesWithApostrophes) {
  // Apostrophes in product, release and program check that every lookup keyed by them still finds
  // its row.
  const DefectKey odd{"Bob's", "1'0", "a'b.exe", 17};
  insert("Release", {{"Product", odd.product}, {"Release", odd.release}, {"StatusList", MemoText({"Open"})}});
  insert("Defect", {{"Product", odd.product}, {"Release", odd.release}, {"Program", odd.program}, {"Defect", 17},
                    {"Status", "Open"}, {"Nature", "Bug"}, {"Severity", "High"}, {"Priority", 2},
                    {"Summary", "It's broken"}, {"AssignedTo", "Rita"}});
  insert("Origin", {{"Product", odd.product}, {"Release", odd.release}, {"Program", odd.program}, {"Defect", 17},
                    {"Technician", "Paul"}, {"Notes", "Seen twice"}, {"Network", true}});
  insert("Workarnd", {{"Product", odd.product}, {"Release", odd.release}, {"Program", odd.program}, {"Defect", 17},
                      {"Technician", "Wes"}});
  insert("Correct", {{"Product", odd.product}, {"Release", odd.release}, {"Program", odd.program}, {"Defect", 17},
                     {"Programmer", "Pat"}, {"Tester", "Tess"}});
  insert("Notify", {{"Product", odd.product}, {"Release", odd.release}, {"Program", odd.program}, {"Status", "Open"},
                    {"Active", true}, {"Recipients", "lead@example.org"}});
  QTemporaryDir folder;
  // The first line starts with "subject:" and becomes the subject, tags and all; the rest is the
  // body, whose newlines come out as CRLF.
  QString text = "subject: Build %Defect% changed\nby %user%\n";
  // Each tag is written as "Tag=<tag text>", so every tag the template code knows appears once in
  // the body.
  for (const QString &tag : TemplateFieldTags())
    text += tag + "=" + FieldTagText(tag) + "\n";
  switches.useTemplate = true;
  switches.templateFile = WriteTestFile(folder.filePath("notice.txt"), text.toUtf8());

  // The original defect is 16 and the status moved from Fixed to Open, so ChangeType reads as a
  // status change.
  const SavedDefect saved{odd, {odd.product, odd.release, odd.program, 16}, "Open", "Fixed", false, QString()};
  const std::optional<OutgoingMail> notice = NoticeOfSave(database, saved, switches, true, "ann");
  ASSERT_TRUE(notice);
  // Everything after "subject:" is kept, its leading space included.
  EXPECT_EQ(notice->subject, " Build 17 changed");
  EXPECT_TRUE(notice->body.startsWith("by ann\r\n")) << notice->body.toStdString();
  // No '%' is left, so every tag was replaced.
  EXPECT_FALSE(notice->body.contains('%')) << notice->body.toStdString();
  // The Network flag stored as true reads "Yes" in NetworkAttached.
  for (const char *filled : {"ChangeType=Defect status changed.", "Product=Bob's", "Release=1'0", "Program=a'b.exe",
                             "Defect=17", "OriginalDefect=16", "Status=Open", "Summary=It's broken",
                             "AssignedTo=Rita", "OriginTechnician=Paul", "WorkaroundTechnician=Wes",
                             "Programmer=Pat", "Tester=Tess", "NetworkAttached=Yes", "OriginNotes=Seen twice",
                             "Priority=2", "User=ann"})
    EXPECT_TRUE(notice->body.contains(QString(filled) + "\r\n")) << filled;

  // Without the file the fixed layout is used, silently.
  switches.templateFile = folder.filePath("gone.txt");
  // With the template missing the notice falls back to the fixed layout and no error is shown.
  EXPECT_TRUE(NoticeOfSave(database, saved, switches, true, "ann")->body.startsWith("Product :  Bob's\r\n"));
}

// A job left by a save is judged by the status it was saved in, whatever was stored
// after; composed again after a crash, it replaces its own notice instead of adding one.
TEST_F(NotificationTest, AJobIsComposedOnceFromTheStatusItWasSavedIn) {
  // One rule, for status Fixed, is all that exists, so only a job judged as Fixed finds a
  // recipient.
  database->execute("DELETE FROM Notify");
  insert("Notify", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Status", "Fixed"},
                    {"Active", true}, {"Recipients", "qa@example.org"}});
  QTemporaryDir home;
  Outbox outbox(home.filePath("outbox"));
  // The job records the defect as saved in Fixed after being opened in Open, with ann as the user.
  ASSERT_TRUE(outbox.putJob({data.path(), {key(5), key(5), "Fixed", "Open", false, QString()}, switches, "ann"}));
  setStored("Defect", "Status", "Closed");  // a later save, before the sender came to it
  const QString jobs = home.filePath("outbox/jobs");
  // The queued job is the first file in the jobs folder; its bytes are copied so it can be written
  // back after composing.
  const QString job = QDir(jobs).entryList(QDir::Files).value(0);
  QFile original(QDir(jobs).filePath(job));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray bytes = original.readAll();
  original.close();

  EXPECT_EQ(outbox.composeJobs(), 1);
  ASSERT_EQ(outbox.notices().size(), 1);
  // Judged by the recorded Fixed, not the stored Closed, the save is a status change and reaches
  // the Fixed rule's address.
  EXPECT_EQ(outbox.notices()[0].mail.subject, "Faultbook Notification: Defect status changed.");
  EXPECT_EQ(outbox.notices()[0].mail.to, QStringList{"qa@example.org"});
  // The job back as if the program had stopped before removing it.
  WriteTestFile(QDir(jobs).filePath(job), bytes);
  // Composing the restored job again still reports 1, yet the notice count stays 1: the old notice
  // is replaced.
  EXPECT_EQ(outbox.composeJobs(), 1);
  EXPECT_EQ(outbox.notices().size(), 1);
}

}  // namespace
