// Screen captures without a window: the JPEG encoder over a plain RGB buffer, and where a
// capture is saved before it is attached.

#include "defects/capture_image.h"

#include "tests/defects/defect_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <jpeglib.h>

#include <vector>

namespace {

// Width and height of a JPEG, read back with libjpeg; {0, 0} when it is none.
std::pair<int, int> JpegSize(QByteArray bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<unsigned char *>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  std::pair<int, int> size{0, 0};
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
    size = {int(info.image_width), int(info.image_height)};
  jpeg_destroy_decompress(&info);
  return size;
}

TEST(CaptureImageTest, TheEncoderWritesAJpegOfTheBuffersSizeAtTheQualityGiven) {
  const int width = 37, height = 23, stride = width * 3 + 5;  // rows with padding
  std::vector<unsigned char> rgb(size_t(stride * height));
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<unsigned char>(i * 7);
  const QByteArray low = EncodeJpeg(rgb.data(), width, height, stride, 10);
  const QByteArray high = EncodeJpeg(rgb.data(), width, height, stride, 95);
  EXPECT_EQ(JpegSize(low), std::pair(width, height));
  EXPECT_EQ(JpegSize(high), std::pair(width, height));
  EXPECT_LT(low.size(), high.size());
}

class CaptureTest : public DefectFixture {
protected:
  QImage picture() const {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
  }
  QString storeDir() const { return data.path() + "/Attach"; }
};

TEST_F(CaptureTest, WithoutCopiesAnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  ASSERT_TRUE(QDir().mkpath(storeDir()));
  const AttachmentStore store{storeDir(), false, false};
  const QString existing = storeDir() + "/screen.JPG";
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("the user's file");
  file.close();

  ui.queueAnswer(AskNo);
  EXPECT_EQ(AttachCapture(database, key(1), picture(), "screen", store, {CaptureJpeg, 80}), AttachOutcome::Refused);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "the user's file");
  file.close();

  ui.queueAnswer(AskYes);
  EXPECT_EQ(AttachCapture(database, key(1), picture(), "screen", store, {CaptureJpeg, 80}), AttachOutcome::Attached);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(JpegSize(file.readAll()), std::pair(40, 30));
  EXPECT_EQ(ReadAttachments(database, key(1)).first().storageFile, existing);

  // A new name is written without a question, as a bitmap when that is the type.
  EXPECT_EQ(AttachCapture(database, key(1), picture(), "second", store, {CaptureBitmap, 80}), AttachOutcome::Attached);
  EXPECT_EQ(QImage(storeDir() + "/second.BMP").size(), QSize(40, 30));

  // A capture whose row cannot be written leaves no file behind under the user's name.
  const QString deep = storeDir() + "/" + QString(200, 'd');
  ASSERT_TRUE(QDir().mkpath(deep));
  const QString tooLong = deep + "/" + QString(60, 'c') + ".JPG";
  EXPECT_EQ(AttachCapture(database, key(1), picture(), tooLong, store, {CaptureJpeg, 80}), AttachOutcome::Refused);
  EXPECT_FALSE(QFileInfo::exists(tooLong));
}

}  // namespace
