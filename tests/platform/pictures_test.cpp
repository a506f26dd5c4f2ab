// Picture files: the 24-bit bitmap writer, and the reader that takes BMP,
// JPEG, GIF and PNG and refuses everything else before decoding it.
#include "platform/pictures.h"

#include "support/picturefiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace pictures = platform::pictures;
using testsupport::le16;
using testsupport::le32;
using testsupport::les32;

namespace {

// Runs the writer into memory and hands back what it wrote. A failed write is recorded as a test
// failure but does not stop the test, so the caller may receive short or empty data.
QByteArray bitmapOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(pictures::writeBitmap(image, buffer, &error)) << error.toStdString();
    return bytes;
}

// The stride is a literal, not worked out in the test, so the writer's padding is checked against
// a separate number: five pixels take 15 bytes and pad to 16.
struct SizeCase {
    const char* name;
    int width;
    int height;
    int stride; // bytes a row, padded to four
};

class BitmapLayoutTest : public ::testing::TestWithParam<SizeCase> {};

// The file Windows' viewers expect, field by field, and every pixel where the
// format puts it: bottom row first, blue-green-red, rows padded with zeros.
TEST_P(BitmapLayoutTest, HeadersAndRowsAreThoseOfA24BitBottomUpBitmap)
{
    const SizeCase c = GetParam();
    const QImage picture = testsupport::patternPicture(c.width, c.height);
    const QByteArray b = bitmapOf(picture);
    // 54 is the 14-byte file header plus the 40-byte info header, so FiveWide must give 54 + 16 *
    // 4 = 118 bytes. This is an ASSERT because everything after it indexes into these bytes.
    ASSERT_EQ(b.size(), 54 + c.stride * c.height);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(b, 2), quint32(b.size()));
    EXPECT_EQ(le32(b, 6), 0u);
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 14), 40u);
    // Width and height are signed in this format. A negative height would mean top-down rows, so
    // the positive one goes with the bottom-up order checked below.
    EXPECT_EQ(les32(b, 18), c.width);
    EXPECT_EQ(les32(b, 22), c.height);
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), 24);
    // Zero in this field means uncompressed pixels, which is what lets the loop below find each
    // one by plain arithmetic.
    EXPECT_EQ(le32(b, 30), 0u);
    EXPECT_EQ(le32(b, 34), quint32(c.stride * c.height));
    EXPECT_EQ(le32(b, 46), 0u);
    for (int row = 0; row < c.height; ++row) {
        // Row 0 of the file is the picture's last line: with a height of 3, rows 0, 1 and 2 hold y
        // 2, 1 and 0.
        const int y = c.height - 1 - row;
        const char* line = b.constData() + 54 + row * c.stride;
        for (int x = 0; x < c.width; ++x) {
            const QRgb p = picture.pixel(x, y);
            // Plain char may be signed, so without the cast a blue of 200 would read as -56 and
            // not match qBlue.
            ASSERT_EQ(quint8(line[3 * x]), qBlue(p)) << "x " << x << " y " << y;
            ASSERT_EQ(quint8(line[3 * x + 1]), qGreen(p)) << "x " << x << " y " << y;
            ASSERT_EQ(quint8(line[3 * x + 2]), qRed(p)) << "x " << x << " y " << y;
        }
        // Runs once a row for five pixels (byte 15 of 16) and not at all for four, whose 12 bytes
        // already fill the stride.
        for (int pad = 3 * c.width; pad < c.stride; ++pad)
            ASSERT_EQ(line[pad], '\0') << "row " << row;
    }
}

// Widths 1 to 4 cover each possible padding: 1, 2, 3 and 0 bytes. PhotoSize adds a large odd
// width, 3 * 413 = 1239 bytes padded to 1240. The case names become test names, so they must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Widths, BitmapLayoutTest,
                         ::testing::Values(SizeCase{"OnePixel", 1, 1, 4}, SizeCase{"TwoWide", 2, 3, 8},
                                           SizeCase{"ThreeWide", 3, 2, 12}, SizeCase{"FourWideNoPadding", 4, 2, 12},
                                           SizeCase{"FiveWide", 5, 4, 16}, SizeCase{"PhotoSize", 413, 579, 1240}),
                         [](const ::testing::TestParamInfo<SizeCase>& row) { return std::string(row.param.name); });

// A picture of palette entries (as a GIF loads) or with transparency still
// comes out as 24 bits a pixel, transparency laid on white.
TEST(BitmapWriterTest, PalettedAndTransparentPicturesAreWrittenAt24Bits)
{
    QImage paletted(3, 1, QImage::Format_Indexed8);
    paletted.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    // For an Indexed8 picture setPixel takes an index into the colour table, not a colour.
    paletted.setPixel(0, 0, 0);
    paletted.setPixel(1, 0, 1);
    paletted.setPixel(2, 0, 0);
    QByteArray b = bitmapOf(paletted);
    EXPECT_EQ(le16(b, 28), 24);
    // Entry 0, (10, 20, 30), comes out blue first as 1e 14 0a, and entry 1 as 32 64 c8. The row's
    // three padding bytes are not compared.
    EXPECT_EQ(b.mid(54, 9), QByteArray("\x1e\x14\x0a\x32\x64\xc8\x1e\x14\x0a", 9));

    QImage clear(2, 1, QImage::Format_ARGB32);
    // The hidden colour is black, so a writer that merely dropped the alpha would give 00 00 00
    // here instead of ff ff ff.
    clear.setPixel(0, 0, qRgba(0, 0, 0, 0));       // fully transparent
    clear.setPixel(1, 0, qRgba(255, 0, 0, 255));   // opaque red
    b = bitmapOf(clear);
    EXPECT_EQ(le16(b, 28), 24);
    // The length is passed because the expected bytes contain zeros, which would otherwise end the
    // string early.
    EXPECT_EQ(b.mid(54, 6), QByteArray("\xff\xff\xff\x00\x00\xff", 6));

    // Qt's own reader takes the file back with the same pixels.
    QImage back;
    ASSERT_TRUE(back.loadFromData(bitmapOf(testsupport::patternPicture(7, 5)), "BMP"));
    // QImage equality compares the format as well as the pixels, hence the conversion first.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), testsupport::patternPicture(7, 5));
}

TEST(BitmapWriterTest, EmptyPictureIsAFailureWithADescription)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_FALSE(pictures::writeBitmap(QImage(), buffer, &error));
    EXPECT_FALSE(error.isEmpty());
    // The buffer is open for writing, so its staying empty shows that no header went out before
    // the picture was refused.
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(BitmapWriterTest, SavedFileIsTheOwnersAloneAndNewOnlyLeavesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Temp.bmp"));
    QString error;
    ASSERT_TRUE(pictures::saveBitmap(testsupport::patternPicture(4, 4), path, pictures::Create::NewOnly, &error))
        << error.toStdString();
    const QFile::Permissions p = QFileInfo(path).permissions();
    EXPECT_TRUE(p & QFile::ReadOwner);
    EXPECT_TRUE(p & QFile::WriteOwner);
    // The mask is tested as a whole: a single group, other or owner-execute bit is enough to fail.
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOwner));

    // Known contents replace the bitmap, so a NewOnly save that reports failure but still touches
    // the file would be noticed.
    ASSERT_TRUE(testsupport::writeBytes(path, "someone else's"));
    EXPECT_FALSE(pictures::saveBitmap(testsupport::patternPicture(4, 4), path, pictures::Create::NewOnly, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readBytes(path), QByteArray("someone else's"));

    // The saved file must be byte for byte what writeBitmap gives, here 54 + 2 * 8 = 70 bytes.
    EXPECT_TRUE(pictures::saveBitmap(testsupport::patternPicture(2, 2), path, pictures::Create::Replace, &error));
    EXPECT_EQ(testsupport::readBytes(path), bitmapOf(testsupport::patternPicture(2, 2)));
}

TEST(BitmapWriterTest, FailedCreationLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no-such-folder/Temp.bmp"));
    QString error;
    // Replace may overwrite a file but is not expected to make the missing parent folder; the
    // description has to name the path.
    EXPECT_FALSE(pictures::saveBitmap(testsupport::patternPicture(2, 2), path, pictures::Create::Replace, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-folder"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// ---- Reading ----

struct ReadCase {
    const char* name;
    const char* fileName;
    // Null means no file is written at all, so the reader is given a path where nothing exists.
    QByteArray (*bytes)();
    QSize size;              // for the pictures that load
    // Null marks a case that must load. This field, not the size, chooses the branch in the test
    // body.
    const char* errorPart;   // for the files refused: a part of the description
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Made on the first call and then shared. The lambdas in the table convert to plain function
// pointers and so cannot capture a picture; they call this instead.
const QImage& photo() { static const QImage p = testsupport::patternPicture(30, 40); return p; }

class PictureReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PictureReadTest, LoadsTheFourFormatsAndRefusesTheRestWithADescription)
{
    const ReadCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.fileName));
    if (c.bytes) {
        ASSERT_TRUE(testsupport::writeBytes(path, c.bytes()));
    }
    QString error;
    const QImage image = pictures::load(path, &error);
    if (!c.errorPart) {
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_EQ(image.size(), c.size);
        return;
    }
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << error.toStdString();
}

// Names and contents disagree on purpose in some rows: a PNG called .jpg and a JPEG with no
// extension must load, text called .jpg must not. CutJpeg keeps only the first 200 bytes, so it
// expects a different description from a file that is no picture. The oversized rows expect the
// claimed dimensions in the message.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureReadTest,
    ::testing::Values(
        ReadCase{"Bitmap", "photo.bmp", [] { return testsupport::encoded(photo(), "bmp"); }, {30, 40}, nullptr},
        ReadCase{"Jpeg", "photo.jpg", [] { return testsupport::encoded(photo(), "jpeg"); }, {30, 40}, nullptr},
        ReadCase{"Gif", "photo.gif", [] { return testsupport::gifBytes(5, 3); }, {5, 3}, nullptr},
        ReadCase{"Png", "photo.png", [] { return testsupport::encoded(photo(), "png"); }, {30, 40}, nullptr},
        ReadCase{"PngNamedJpg", "photo.jpg", [] { return testsupport::encoded(photo(), "png"); }, {30, 40}, nullptr},
        ReadCase{"NoExtension", "photo", [] { return testsupport::encoded(photo(), "jpeg"); }, {30, 40}, nullptr},
        ReadCase{"TextNamedJpg", "photo.jpg", [] { return QByteArray("This is not a picture.\r\n"); }, {}, "not a picture"},
        ReadCase{"EmptyFile", "photo.gif", [] { return QByteArray(); }, {}, "not a picture"},
        ReadCase{"CutJpeg", "photo.jpg", [] { return testsupport::encoded(photo(), "jpeg").left(200); }, {}, "cannot be read"},
        ReadCase{"OtherFormat", "photo.ppm", [] { return QByteArray("P3\n1 1\n255\n0 0 0\n"); }, {}, "PPM"},
        ReadCase{"QuarterGigapixelBitmapHeader", "photo.bmp", [] { return testsupport::claimedBitmap(16384, 16384); },
                 {}, "16384 x 16384"},
        ReadCase{"HugeGifHeader", "photo.gif", [] { return testsupport::claimedGif(65535, 65535); }, {},
                 "65535 x 65535"},
        ReadCase{"JustAboveTheLimit", "photo.bmp", [] { return testsupport::claimedBitmap(4097, 4096); }, {},
                 "4097 x 4096"},
        ReadCase{"Missing", "missing.jpg", nullptr, {}, "does not exist"}),
    [](const ::testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

// At the limit a picture is still read; one pixel row more is refused.
TEST(PictureReadLimitTest, APictureOfExactlyTheLimitLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.bmp"));
    // 4096 * 4096 is 16777216 pixels; the refused 4097 x 4096 case in the table above is 4096
    // pixels more.
    QImage large(4096, 4096, QImage::Format_RGB32);
    large.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(pictures::saveBitmap(large, path, pictures::Create::NewOnly));
    QString error;
    const QImage image = pictures::load(path, &error);
    // A failed load returns a null image of size 0 x 0, so this one comparison catches a refusal
    // too.
    EXPECT_EQ(image.size(), QSize(4096, 4096)) << error.toStdString();
}

// A PNG of 16 bits a channel decodes at eight bytes a pixel: within the
// pixel limit it is read, not refused as no picture.
TEST(PictureReadLimitTest, ADeepPngWithinThePixelLimitLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.png"));
    // Nine million pixels are well within the limit, yet at eight bytes each they need 72000000
    // bytes, more than the 67108864 of a 4096 x 4096 picture at four. A limit counted in bytes for
    // four-byte pixels would refuse this file.
    QImage deep(3000, 3000, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(1000, 20000, 40000, 65535));
    ASSERT_TRUE(deep.save(path, "PNG"));
    QString error;
    const QImage image = pictures::load(path, &error);
    EXPECT_EQ(image.size(), QSize(3000, 3000)) << error.toStdString();
}

TEST(PictureReadLimitTest, GifPixelsComeFromItsPalette)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.gif"));
    ASSERT_TRUE(testsupport::writeBytes(path, testsupport::gifBytes(5, 3)));
    const QImage image = pictures::load(path);
    ASSERT_EQ(image.size(), QSize(5, 3));
    // The expected palette index is (x + 2 * y) % 4, so pixel (3, 1) has entry 5 % 4 = 1. Alpha is
    // forced to opaque on the loaded side, leaving only the colours to differ.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(image.pixel(x, y) | 0xff000000, testsupport::gifPalette()[(x + 2 * y) % 4]) << x << "," << y;
}

} // namespace
