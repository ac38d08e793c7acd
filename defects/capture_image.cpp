/*
 * Encodes a screen capture as a BMP through Qt or as a JPEG through libjpeg, writes it to a file
 * without overwriting one unasked, and hands that file to AttachFileToDefect. With copies on, the
 * file is written into a private temporary folder that is removed, with the file, when
 * AttachCapture returns, after the store has made its own copy. With copies off, it is written in
 * place, and a file this capture newly created is removed again unless the outcome is Attached.
 * libjpeg errors come back through a longjmp into EncodeJpeg, which then returns empty bytes.
 */
#include "defects/capture_image.h"

#include "app/atomic_write.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

// base must stay the first member: JpegErrorExit reaches the jump target by casting libjpeg's
// info->err pointer to this struct.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

// Takes the place of libjpeg's default error exit, which ends the process, and jumps back to
// EncodeJpeg's setjmp instead.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->escape, 1);
}


// Writes the bytes into a file that must not exist yet.
bool WriteNewFile(const QString &path, const QByteArray &bytes, QString &reason) {
  // O_EXCL makes open fail when the path exists, even if it was created a moment ago, so an
  // existing file is never overwritten.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  qsizetype written = 0;
  // write may take fewer bytes than asked, so the loop carries on from where it stopped, and an
  // EINTR interruption is retried.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR)
      continue;
    // The partly written file is removed, so no truncated picture is left under the name.
    if (n <= 0) {
      reason = QString::fromLocal8Bit(std::strerror(errno));
      ::close(fd);
      QFile::remove(path);
      return false;
    }
    written += n;
  }
  ::close(fd);
  return true;
}

}  // namespace

CaptureSettings CaptureSettingsOfRun() {
  CaptureSettings settings;
  // Any stored type other than the bitmap code reads as JPEG; quality is clamped, so 0 becomes 1
  // and 250 becomes 100.
  settings.type = ReadSetting(reg::ImageCaptureType) == CaptureBitmap ? CaptureBitmap : CaptureJpeg;
  settings.quality = qBound(1, ReadSetting(reg::ImageCaptureQuality), 100);
  return settings;
}

QString CaptureExtension(int type) {
  return type == CaptureBitmap ? QStringLiteral(".BMP") : QStringLiteral(".JPG");
}

QByteArray EncodeJpeg(const unsigned char *rgb, int width, int height, qsizetype bytesPerLine, int quality) {
  TRACE_ROUTINE("attach", "EncodeJpeg");
  jpeg_compress_struct info;
  JpegErrorManager errors;
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegErrorExit;
  // Nonzero only when JpegErrorExit jumps back; the memory buffer libjpeg had allocated so far is
  // freed, and the empty result tells the caller that encoding failed.
  if (setjmp(errors.escape)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  // libjpeg allocates and grows buffer itself, which is why it is released with std::free once
  // copied into the QByteArray.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // Rows are fed one at a time, each bytesPerLine after the last, so Qt's row padding is skipped:
  // a 3-pixel RGB888 row holds 9 bytes of colour but is padded to 12.
  while (info.next_scanline < info.image_height) {
    // libjpeg takes rows as non-const pointers, but it only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + qsizetype(info.next_scanline) * bytesPerLine);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray result(reinterpret_cast<const char *>(buffer), qsizetype(size));
  std::free(buffer);
  return result;
}

QByteArray EncodeCapture(const QImage &image, const CaptureSettings &settings) {
  TRACE_ROUTINE("attach", "EncodeCapture");
  if (settings.type == CaptureBitmap) {
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    // A BMP that Qt fails to write gives empty bytes, which AttachCapture treats as a failure.
    return image.save(&device, "BMP") ? bytes : QByteArray();
  }
  // Format_RGB888's byte order matches the 3 RGB components that EncodeJpeg declares to libjpeg,
  // whatever format the capture came in.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  return EncodeJpeg(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), settings.quality);
}

AttachOutcome AttachCapture(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                            const QImage &image, const QString &name, const AttachmentStore &store,
                            const CaptureSettings &settings) {
  TRACE_ROUTINE("attach", "AttachCapture");
  QString fileName = name.trimmed();
  // Only the file-name part is checked, so a full stop in a directory does not count:
  // "shots.v2/error" becomes "shots.v2/error.JPG".
  if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
    fileName += CaptureExtension(settings.type);
  const QByteArray bytes = EncodeCapture(image, settings);

  QString path;
  std::optional<QTemporaryDir> ownFolder;
  QString reason;
  bool saved = false;
  bool created = false;  // a file of the user's name that this capture made
  if (store.copyFiles) {
    // Written where only this user can reach it, under the bare name, and gone once
    // the store holds its copy: no file of the user's is touched.
    ownFolder.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("faultbk-capture-XXXXXX")));
    // Only the bare file name is kept here, so any directory the user typed is not used.
    path = QDir(ownFolder->path()).filePath(QFileInfo(fileName).fileName());
    saved = ownFolder->isValid() && !bytes.isEmpty() && WriteNewFile(path, bytes, reason);
  } else {
    // A bare name such as "crash.JPG" goes into the attachment directory; a name with a slash is
    // resolved against the working directory, and an absolute one is taken as given.
    path = QFileInfo(fileName).isRelative() && !fileName.contains(QLatin1Char('/'))
               ? QDir(store.directory).filePath(fileName)
               : QFileInfo(fileName).absoluteFilePath();
    // created stays false in this branch, so a file the user agreed to replace is kept even when
    // attaching fails.
    if (QFileInfo::exists(path)) {
      if (Ui().ask(QStringLiteral("The file ") + DoubleQuoted(path) +
                       QStringLiteral(" already exists.  Do you want to replace it with this capture?"),
                   AskYes | AskNo, MessageKind::Warning) != AskYes)
        return AttachOutcome::Refused;
      saved = !bytes.isEmpty() && WriteFileAtomically(path, bytes, &reason);
    } else {
      // created marks the only case in which the capture later removes the file it wrote.
      saved = created = !bytes.isEmpty() && WriteNewFile(path, bytes, reason);
    }
  }
  if (!saved) {
    Ui().warn(QStringLiteral("The capture could not be saved as ") + DoubleQuoted(path) + QStringLiteral(": ") +
              (reason.isEmpty() ? QStringLiteral("the picture could not be encoded") : reason) +
              QStringLiteral("."));
    return AttachOutcome::Refused;
  }
  Ui().beep(BeepKind::Default);
  // The own folder goes with its file; a file made under the user's name stays only
  // when a row names it.
  AttachOutcome outcome = AttachOutcome::Refused;
  // If attaching throws, a file this capture created is removed before the error passes on; the
  // temporary folder goes by its destructor in either case.
  try {
    outcome = AttachFileToDefect(database, key, path, store);
  } catch (...) {
    if (created)
      QFile::remove(path);
    throw;
  }
  // Any outcome other than Attached removes a created file, so a refusal leaves no new file under
  // the user's name.
  if (created && outcome != AttachOutcome::Attached)
    QFile::remove(path);
  return outcome;
}
