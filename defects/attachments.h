#pragma once
// The files attached to a defect: one Attach row each, naming the file as it was
// attached (FileName, part of the key) and the stored copy in the attachment directory
// (StorageFile), or the file itself when no copies are made.
//
// Rules the routines here keep, so that no station loses or shares a file:
//  1. A stored name is claimed by creating it exclusively: two stations attaching
//     report.doc at once get report~1.doc and report~2.doc, never one file between them.
//  2. Nothing is written that cannot be recorded: sizes and path widths are checked
//     before the copy, and a copy whose row is not written is removed again.
//  3. A copy's bytes are on disk (fsync) before the row that names it is committed.
//  4. A stored file is deleted only after its row, only as a regular file directly inside
//     the attachment directory, only when no other row names it, and never when it is
//     the attached file itself.

#include "data/defect_key.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <stdexcept>

namespace db {
class Database;
}

// Where and how attachments are stored: FAULTBK.INI's attachment options.
struct AttachmentStore {
  QString directory;         // [Directories] Attachment Location
  bool copyFiles = true;     // [Options] CopyAttachments
  bool shortNames = false;   // [Options] UseShortAttachmentNames
};

// The store of this run, from the preferences.
AttachmentStore AttachmentStoreOfRun();

// ShellOpenFile's answers.
inline constexpr int ShellOpenedCode = 42;
inline constexpr int ShellFileNotFoundCode = 2;
inline constexpr int ShellNoProgramCode = 31;

// Opens the file with the program the desktop associates with its type, never running
// it. Returns a code above 32 when it was handed over; 2 when the file is not there, 31
// when no program could be started, and then the warning "The specified file ... could
// not be opened (Status: n)." has been shown.
int ShellOpenFile(const QString &path);
// The warning ShellOpenFile shows for a path that could not be opened.
void WarnNotOpened(const QString &path, int code);

// The highest number a unique stored name may carry.
inline constexpr int UniqueNameLimit = 999999;

// The stored name with number n for a file name (no directory): the part before the
// first full stop, a tilde, n and the part from the last full stop on.
// "My Long Report.txt", 1 -> "My Long Report~1.txt".
QString LongNameCandidate(const QString &fileName, int n);
// The same with the first part's blanks removed and cut so that the part, the tilde and
// n fill at most 8 characters: "Annual Sales Summary.doc", 10 -> "Annua~10.doc".
QString ShortNameCandidate(const QString &fileName, int n);

// No stored copy could be made in the attachment directory for another reason than
// names running out (the directory is missing or cannot be written); the text says which.
class AttachmentStoreError : public std::runtime_error {
public:
  explicit AttachmentStoreError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
  QString text() const { return text_; }

private:
  QString text_;
};

// A stored file that the store does not read, so that no row of the shared directory
// can bring a user's own file, a FIFO or a device into a copy: a symbolic link, not a
// regular file, or 2 GB or larger. The text names the file and says why.
class StoredFileRefused : public AttachmentStoreError {
public:
  using AttachmentStoreError::AttachmentStoreError;
};

// The first candidate for `file` with n = 1, 2, ... up to `limit` that is new in
// `directory`, created there empty and exclusively (so it is this caller's alone) and
// returned with its full path; empty when every name up to the limit is taken.
// AttachmentStoreError when the directory refuses the file.
QString GetUniqueLongName(const QString &file, const QString &directory, int limit = UniqueNameLimit);
QString GetUniqueShortName(const QString &file, const QString &directory, int limit = UniqueNameLimit);
// GetUniqueShortName or GetUniqueLongName in the store's directory, by its short names
// option. The file it creates is the caller's to fill or remove.
QString GetAttachmentFileName(const QString &file, const AttachmentStore &store, int limit = UniqueNameLimit);

enum class AttachOutcome { Attached, AlreadyAttached, Refused };

// Attaches one file to the defect: checks that it fits, makes the stored copy (with
// copies on), records its date, time and size and writes the row. Every refusal is
// told through the user-interface services and leaves nothing behind. Engine errors
// other than a key violation pass to the caller, the copy removed.
AttachOutcome AttachFileToDefect(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                                 const QString &file, const AttachmentStore &store,
                                 int nameLimit = UniqueNameLimit);
// Attaches each file in turn (files dropped or chosen together), the hourglass shown;
// an engine error on one is shown and the others still go.
void AttachFilesToDefect(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                         const QStringList &files, const AttachmentStore &store);

// One attachment as the attachment window lists it.
struct AttachmentEntry {
  QString fileName;     // as attached, the full path
  QString storageFile;  // the stored copy, or the file itself
  qint64 size = 0;      // bytes when attached
  QDate date;
  QTime time;
};

// "0KB", "1KB", "2KB", "1,235KB": the size in kilobytes, below half a kilobyte up to
// the next, with the user's thousands separators.
QString AttachmentSizeText(qint64 bytes);
// The date in the short date format, a blank, the time in the short time format.
QString AttachmentModifiedText(const AttachmentEntry &entry);
// The caption: the full name, or its file name only.
QString AttachmentCaption(const AttachmentEntry &entry, bool fullPath);
// The type of the stored file as the desktop names it ("Word document"...).
QString AttachmentTypeName(const AttachmentEntry &entry);

// The defect's attachments.
QList<AttachmentEntry> ReadAttachments(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// The list's columns, each with its own order: Name and Type by text regardless of
// letter case, Size by bytes, Modified by date and time; ascending.
enum class AttachmentColumn { Name, Size, Type, Modified };
void SortAttachments(QList<AttachmentEntry> &entries, AttachmentColumn column, bool fullPath);

// Removes the attachments named (by FileName) from the defect: each row first, then its
// stored file under rule 4. A row another user removed meanwhile is told and skipped.
void RemoveAttachments(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                       const QStringList &fileNames, const AttachmentStore &store);
// Deletes every Attach row of the defect, inside the caller's transaction. The stored
// files stay on disk: returned are the copies of ours among them (not a file attached
// where it lies), for RemoveUnusedStorageFiles once the deletion is committed.
QStringList DeleteAttachments(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// Deletes each of the files that is a regular file directly inside the attachment
// directory (the directory itself, not a link to it) and that no Attach row names as
// its stored or attached file, by its text or by a path to the same file. A directory
// that is a link is told and nothing deleted. Call it once the rows naming them are gone.
void RemoveUnusedStorageFiles(const std::shared_ptr<db::Database> &database, const QString &attachmentDirectory,
                              const QStringList &storageFiles);

// A stored file of its own for a copied attachment: a name claimed for `fileName` by
// GetAttachmentFileName, filled with the bytes of `storageFile` and on disk before this
// returns true. `copy` is the name claimed (empty when none could be); on false nothing
// is left behind. The caller removes the file if the row naming it is not committed.
// StoredFileRefused, before any name is claimed, when `storageFile` is not one to read.
bool CopyStorageFile(const QString &fileName, const QString &storageFile, const AttachmentStore &store,
                     QString &copy);

// Copies the stored file to `target`, replacing what is there as a whole, and says how
// it went ("The attachmed file ... has been saved to ..." or the warnings). A stored
// file that CopyStorageFile would refuse is not read.
bool SaveAttachmentAs(const AttachmentEntry &entry, const QString &target);
// Whether the stored file is there; when not, the warning that says so has been shown.
bool StorageFileFound(const AttachmentEntry &entry);

// Why the file must not be handed to the desktop, which might run it rather than show
// it: it carries an execute bit, or its type by name or by content is a program,
// library, launcher, installer or script. Empty when the desktop may open it.
QString DesktopOpenRefusal(const QString &path);

enum class AttachmentOpening { Opened, NotOpened, SaveInstead };

// Opens the stored file with the program the desktop associates with its type, unless
// DesktopOpenRefusal says no: then nothing is handed over, the user is told why and
// asked whether to save a copy instead (SaveInstead when yes). A file that is not there
// or that no program takes gets the warning "The specified file ... could not be opened
// (Status: n)." (2 not there, 31 no program).
AttachmentOpening OpenAttachment(const AttachmentEntry &entry);
