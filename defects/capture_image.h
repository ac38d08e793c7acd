#pragma once
// Screen captures attached to a defect: the picture encoded as a bitmap or as a JPEG of
// the quality set ("Image Capture Type", "Image Capture Quality"), saved under the name
// the user gives without ever overwriting a file unasked, and attached.

#include "data/defect_key.h"
#include "defects/attachments.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

namespace db {
class Database;
}

// "Image Capture Type".
enum CaptureType { CaptureBitmap = 1, CaptureJpeg = 2 };

struct CaptureSettings {
  int type = CaptureJpeg;
  int quality = 90;  // 1..100, JPEG only
};

// The settings of the current user.
CaptureSettings CaptureSettingsOfRun();

// ".BMP" or ".JPG".
QString CaptureExtension(int type);

// 8-bit RGB rows (`bytesPerLine` apart) as a baseline JPEG at the quality given;
// empty when libjpeg refuses them.
QByteArray EncodeJpeg(const unsigned char *rgb, int width, int height, qsizetype bytesPerLine, int quality);

// The picture in the format of the settings.
QByteArray EncodeCapture(const QImage &image, const CaptureSettings &settings);

// Saves the capture under `name` (as the user typed it) and attaches it to the defect:
//  - a name without a full stop gets the settings' extension;
//  - with copies on, the picture is written to a new file of this user's own under the
//    bare name, attached (copied into the store) and removed again;
//  - with copies off, a name without a directory goes into the attachment directory,
//    and an existing file there is replaced only when the user says so.
// Every refusal is told through the user-interface services.
AttachOutcome AttachCapture(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                            const QImage &image, const QString &name, const AttachmentStore &store,
                            const CaptureSettings &settings);
