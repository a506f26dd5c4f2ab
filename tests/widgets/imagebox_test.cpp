// The image box widget, and pictures moving between it and the photo column
// through SaveImage and OpenImage, on both engines.
#include "platform/widgets/imagebox.h"

#include "support/dbfixture.h"
#include "support/picturefiles.h"

#include "data/vbdboper.h"
#include "platform/pictures.h"
#include "util/appfolder.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using testsupport::Engine;
using testsupport::EngineTest;
using testsupport::le16;
using testsupport::les32;

namespace {

const QString kPhoto = QStringLiteral("照片");

QImage rgb(const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); }

// ---- The widget ----

TEST(ImageBoxWidgetTest, EmptyBoxHasAPictureOfWidthAndHeightZero)
{
    platform::widgets::ImageBox box;
    EXPECT_FALSE(box.hasPicture());
    EXPECT_EQ(box.picture().width(), 0);
    EXPECT_EQ(box.picture().height(), 0);
    box.setPicture(testsupport::patternPicture(3, 4));
    EXPECT_TRUE(box.hasPicture());
    box.clearPicture();
    EXPECT_EQ(box.picture().size(), QSize(0, 0));
}

// The picture keeps its own size; only the display is stretched, inside a
// border one pixel wide.
TEST(ImageBoxWidgetTest, ShowsThePictureStretchedInsideAThinBorder)
{
    platform::widgets::ImageBox box;
    box.resize(103, 137); // the photo box, 1545 x 2055 twips at 96 dots an inch
    QImage quarters(2, 2, QImage::Format_RGB32);
    quarters.setPixel(0, 0, qRgb(255, 0, 0));
    quarters.setPixel(1, 0, qRgb(0, 255, 0));
    quarters.setPixel(0, 1, qRgb(0, 0, 255));
    quarters.setPixel(1, 1, qRgb(255, 255, 0));
    box.setPicture(quarters);
    EXPECT_EQ(box.picture().size(), QSize(2, 2));
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(103, 137));
    EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(92, 10), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(10, 126), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(92, 126), qRgb(255, 255, 0));
    // The border is drawn over the edge, never the picture.
    for (const QPoint p : {QPoint(0, 0), QPoint(102, 0), QPoint(0, 136), QPoint(102, 136), QPoint(51, 0)})
        EXPECT_NE(shown.pixel(p), quarters.pixel(p.x() * 2 / 103, p.y() * 2 / 137)) << p.x() << "," << p.y();
}

struct RefusedCase {
    const char* name;
    const char* fileName;
    QByteArray (*bytes)();
};

class RefusedPictureTest : public ::testing::TestWithParam<RefusedCase> {};

// A picked file that is no picture, or too large a one, leaves the photo box
// as it was, with a description of why.
TEST_P(RefusedPictureTest, LeavesTheBoxUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    ASSERT_TRUE(testsupport::writeBytes(path, GetParam().bytes()));
    platform::widgets::ImageBox box;
    const QImage before = testsupport::patternPicture(6, 8);
    box.setPicture(before);
    QString error;
    EXPECT_FALSE(box.loadPicture(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(box.picture(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPictureTest,
    ::testing::Values(RefusedCase{"TextNamedPhotoJpg", "photo.jpg", [] { return QByteArray("姓名 张三\r\n"); }},
                      RefusedCase{"GigapixelGif", "photo.gif", [] { return testsupport::claimedGif(65535, 65535); }},
                      RefusedCase{"OversizedBitmap", "photo.bmp",
                                  [] { return testsupport::claimedBitmap(16384, 16384); }}),
    [](const ::testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

// ---- SaveImage and OpenImage with the box ----

class PictureStorageTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        database->loadSchema();
        ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("Model/Temp")));
        appfolder::initialise({QStringLiteral("test"), QStringLiteral("--app-dir"), app.path()});
        ASSERT_TRUE(oper->Query(QStringLiteral("insert into %1 (%2) values (?)").arg(table(), id()), nullptr, true,
                                {db::Param::textValue(kKey)}));
    }
    void TearDown() override
    {
        appfolder::initialise({});
        EngineTest::TearDown();
    }

    QString table() const { return oper->QuoteName(QStringLiteral("考生")); }
    QString id() const { return oper->QuoteName(QStringLiteral("身份证号码")); }
    // The application window's photo query, and submission's.
    QString openQuery() const { return QStringLiteral("select %1 from %2 where %3 = ?").arg(oper->QuoteName(kPhoto), table(), id()); }
    QString saveQuery() const
    {
        return QStringLiteral("select %1, %2 from %3 where %1 = ?").arg(id(), oper->QuoteName(kPhoto), table());
    }
    static db::Params key() { return {db::Param::textValue(kKey)}; }

    bool save(QString& name, platform::ImageBox* box, bool prompt = false)
    {
        return oper->SaveImage(saveQuery(), kPhoto, name, box, prompt, key());
    }
    bool open(QString& name, platform::ImageBox* box, bool prompt = false)
    {
        return oper->OpenImage(openQuery(), kPhoto, name, box, prompt, key());
    }
    QVariant stored()
    {
        auto rs = oper->QueryR(openQuery(), false, key());
        EXPECT_TRUE(rs && !rs->eof());
        return rs && !rs->eof() ? rs->field(kPhoto).value() : QVariant();
    }
    void setStored(const db::Param& value)
    {
        ASSERT_TRUE(oper->Query(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(table(), oper->QuoteName(kPhoto), id()),
                                nullptr, true, {value, db::Param::textValue(kKey)}));
    }
    QString tempFolder() const { return app.filePath(QStringLiteral("Model/Temp")); }
    QString tempSystem(const QString& name) const { return winpath::fromNative(tempFolder() + QLatin1Char('/') + name); }
    QStringList temporaryFiles() const { return QDir(tempFolder()).entryList(QDir::Files | QDir::Hidden); }

    static const QString kKey;
    QTemporaryDir app;
    QTemporaryDir files;
};

const QString PictureStorageTest::kKey = QStringLiteral("150102199001011234");

QByteArray bitmapOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(platform::pictures::writeBitmap(image, buffer));
    return bytes;
}

struct PhotoCase {
    const char* name;
    const char* fileName;
    QByteArray (*bytes)();
    QSize size;
};

// A photo picked as JPEG or GIF is stored as a 24-bit bitmap of the same
// pixel size, and comes back into another box with the same pixels. The
// temporary bitmap is gone as soon as it is stored or shown.
TEST_P(PictureStorageTest, JpegAndGifGoInAndComeBackAsBitmapsOfTheSameSize)
{
    const PhotoCase cases[] = {
        {"Jpeg", "photo.jpg", [] { return testsupport::encoded(testsupport::patternPicture(41, 57), "jpeg", 90); }, {41, 57}},
        {"Gif", "photo.gif", [] { return testsupport::gifBytes(7, 5); }, {7, 5}},
        {"JpegNamedGif", "photo.gif", [] { return testsupport::encoded(testsupport::patternPicture(9, 4), "jpeg"); }, {9, 4}},
    };
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picked = files.filePath(QString::fromUtf8(c.fileName));
        ASSERT_TRUE(testsupport::writeBytes(picked, c.bytes()));
        platform::widgets::ImageBox photoBox;
        ASSERT_TRUE(photoBox.loadPicture(picked));
        ASSERT_EQ(photoBox.picture().size(), c.size);

        QString name;
        ASSERT_TRUE(save(name, &photoBox, true));
        EXPECT_EQ(name, tempSystem(QStringLiteral("Temp.bmp")));
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(QLatin1Char(' ')).toStdString();

        const QByteArray column = stored().toByteArray();
        ASSERT_GE(column.size(), 54);
        EXPECT_EQ(column.left(2), QByteArray("BM"));
        EXPECT_EQ(le16(column, 28), 24);
        EXPECT_EQ(les32(column, 18), c.size.width());
        EXPECT_EQ(les32(column, 22), c.size.height());
        EXPECT_EQ(column, bitmapOf(photoBox.picture()));

        platform::widgets::ImageBox shownBox;
        QString shown;
        ASSERT_TRUE(open(shown, &shownBox, true));
        EXPECT_EQ(shown, tempSystem(QStringLiteral("Temp.bmp")));
        EXPECT_EQ(rgb(shownBox.picture()), rgb(photoBox.picture()));
        EXPECT_TRUE(temporaryFiles().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(picked)) << "the picked file is the applicant's";
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// A named file is stored as it is, whatever the box shows.
TEST_P(PictureStorageTest, ANamedFileWinsOverTheBox)
{
    const QByteArray png = testsupport::encoded(testsupport::patternPicture(12, 10), "png");
    const QString native = files.filePath(QStringLiteral("named.png"));
    ASSERT_TRUE(testsupport::writeBytes(native, png));
    platform::widgets::ImageBox photoBox;
    photoBox.setPicture(testsupport::patternPicture(30, 30));
    QString name = winpath::fromNative(native);
    ASSERT_TRUE(save(name, &photoBox));
    EXPECT_EQ(name, winpath::fromNative(native));
    EXPECT_EQ(stored().toByteArray(), png);
    EXPECT_EQ(testsupport::readBytes(native), png) << "the caller's file stays";
    EXPECT_EQ(photoBox.picture().size(), QSize(30, 30));
    EXPECT_TRUE(temporaryFiles().isEmpty());

    // Shown through a file the caller names: the picture appears, the file stays.
    platform::widgets::ImageBox shownBox;
    QString out = winpath::fromNative(files.filePath(QStringLiteral("shown.png")));
    ASSERT_TRUE(open(out, &shownBox));
    EXPECT_EQ(rgb(shownBox.picture()), testsupport::patternPicture(12, 10));
    EXPECT_EQ(testsupport::readBytes(winpath::toNative(out)), png);
}

// Saving without a picture never removes the stored photo.
TEST_P(PictureStorageTest, AnEmptyBoxLeavesTheStoredPhoto)
{
    const QByteArray before = bitmapOf(testsupport::patternPicture(5, 5));
    setStored(db::Param::binaryValue(before));
    platform::widgets::ImageBox emptyBox;
    QString name;
    EXPECT_TRUE(save(name, &emptyBox, true));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(stored().toByteArray(), before);
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Two photos shown in one run each get a temporary file; a Temp.bmp that is
// someone else's is passed over and left alone.
TEST_P(PictureStorageTest, TwoOpenImageCallsInOneRunAndAnotherProgramsTempFile)
{
    setStored(db::Param::binaryValue(bitmapOf(testsupport::patternPicture(8, 6))));
    platform::widgets::ImageBox first, second;
    QString a, b;
    ASSERT_TRUE(open(a, &first));
    ASSERT_TRUE(open(b, &second));
    EXPECT_EQ(rgb(first.picture()), testsupport::patternPicture(8, 6));
    EXPECT_EQ(rgb(second.picture()), testsupport::patternPicture(8, 6));
    EXPECT_TRUE(temporaryFiles().isEmpty());

    const QString others = tempFolder() + QStringLiteral("/Temp.bmp");
    ASSERT_TRUE(testsupport::writeBytes(others, "another program's"));
    QString c;
    ASSERT_TRUE(open(c, &first));
    EXPECT_EQ(c, tempSystem(QStringLiteral("Temp(1).bmp")));
    EXPECT_EQ(temporaryFiles(), QStringList{QStringLiteral("Temp.bmp")});
    EXPECT_EQ(testsupport::readBytes(others), QByteArray("another program's"));

    // SaveImage passes it over too; while the picture is being stored its
    // file is the owner's alone.
    QFile::Permissions during;
    VBDbOper::ChunkObserver previous = VBDbOper::SetChunkObserver(
        [&](qint64) { during = QFileInfo(tempFolder() + QStringLiteral("/Temp(1).bmp")).permissions(); });
    second.setPicture(testsupport::patternPicture(3, 9));
    QString d;
    EXPECT_TRUE(save(d, &second));
    VBDbOper::SetChunkObserver(previous);
    EXPECT_EQ(d, tempSystem(QStringLiteral("Temp(1).bmp")));
    EXPECT_EQ(during & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(temporaryFiles(), QStringList{QStringLiteral("Temp.bmp")});
    EXPECT_EQ(stored().toByteArray(), bitmapOf(testsupport::patternPicture(3, 9)));
}

// The temporary folder is shared by every local user: a folder, or a link
// that leads nowhere, planted under a temporary name is passed over like a
// file, and left as it is.
TEST_P(PictureStorageTest, AFolderOrADanglingLinkUnderATemporaryNameIsPassedOver)
{
    setStored(db::Param::binaryValue(bitmapOf(testsupport::patternPicture(8, 6))));
    ASSERT_TRUE(QDir(tempFolder()).mkdir(QStringLiteral("Temp.bmp")));
    ASSERT_TRUE(testsupport::writeBytes(tempFolder() + QStringLiteral("/Temp(1).bmp"), "another program's"));
    ASSERT_TRUE(QFile::link(files.filePath(QStringLiteral("nowhere")), tempFolder() + QStringLiteral("/Temp(2).bmp")));

    platform::widgets::ImageBox box;
    QString shown;
    ASSERT_TRUE(open(shown, &box));
    EXPECT_EQ(shown, tempSystem(QStringLiteral("Temp(3).bmp")));
    EXPECT_EQ(rgb(box.picture()), testsupport::patternPicture(8, 6));

    box.setPicture(testsupport::patternPicture(3, 9));
    QString saved;
    ASSERT_TRUE(save(saved, &box));
    EXPECT_EQ(saved, tempSystem(QStringLiteral("Temp(3).bmp")));
    EXPECT_EQ(stored().toByteArray(), bitmapOf(testsupport::patternPicture(3, 9)));

    EXPECT_TRUE(QFileInfo(tempFolder() + QStringLiteral("/Temp.bmp")).isDir());
    EXPECT_TRUE(QFileInfo(tempFolder() + QStringLiteral("/Temp(2).bmp")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("nowhere"))));
    EXPECT_EQ(testsupport::readBytes(tempFolder() + QStringLiteral("/Temp(1).bmp")), QByteArray("another program's"));
}

TEST_P(PictureStorageTest, NullClearsTheBoxAndZeroLengthShowsNothing)
{
    platform::widgets::ImageBox photoBox;
    photoBox.setPicture(testsupport::patternPicture(4, 4));
    QString name;
    EXPECT_FALSE(open(name, &photoBox, true));
    EXPECT_FALSE(photoBox.hasPicture());

    // An older file of the caller's name is not shown as the column's picture.
    setStored(db::Param::binaryValue(QByteArray("")));
    const QString old = files.filePath(QStringLiteral("old.bmp"));
    ASSERT_TRUE(platform::pictures::saveBitmap(testsupport::patternPicture(4, 4), old, platform::pictures::Create::NewOnly));
    const QByteArray oldBytes = testsupport::readBytes(old);
    photoBox.setPicture(testsupport::patternPicture(4, 4));
    QString named = winpath::fromNative(old);
    EXPECT_TRUE(open(named, &photoBox, true));
    EXPECT_FALSE(photoBox.hasPicture());
    EXPECT_EQ(testsupport::readBytes(old), oldBytes);
    QString temp;
    EXPECT_TRUE(open(temp, &photoBox, true));
    EXPECT_FALSE(photoBox.hasPicture());
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Stored bytes that are no picture, or too large a one, leave the box empty
// and are reported once when prompted; no temporary file stays behind.
TEST_P(PictureStorageTest, StoredBytesThatAreNoPictureAreAFailure)
{
    for (const QByteArray& bytes : {QByteArray("This is not a picture."), testsupport::claimedBitmap(16384, 16384)}) {
        setStored(db::Param::binaryValue(bytes));
        platform::widgets::ImageBox photoBox;
        photoBox.setPicture(testsupport::patternPicture(4, 4));
        boxes->shown.clear();
        QString name;
        EXPECT_FALSE(open(name, &photoBox, true));
        EXPECT_FALSE(photoBox.hasPicture());
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("错误信息"));
        EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Error);
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }
}

TEST_P(PictureStorageTest, OpenImageOnNoRowEmptiesTheBox)
{
    platform::widgets::ImageBox photoBox;
    photoBox.setPicture(testsupport::patternPicture(4, 4));
    QString name;
    EXPECT_FALSE(oper->OpenImage(openQuery(), kPhoto, name, &photoBox, false, {db::Param::textValue(QStringLiteral("nobody"))}));
    EXPECT_FALSE(photoBox.hasPicture());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

QUENMOOR_ON_BOTH_ENGINES(PictureStorageTest);

} // namespace
