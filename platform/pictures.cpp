/*
 * Reads picture files of four formats into QImage and writes QImages out as uncompressed 24-bit
 * BMP. Loading tests a file in steps, from its existence through its content's format to its pixel
 * count, so that most refusals come before any pixel is decoded. Saving opens the target file and
 * hands it to the bitmap writer, which works on any QIODevice and lays transparent pixels on
 * white. Failures are told by the return value, a null image or false, with the reason in an
 * optional string.
 */
#include "platform/pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <limits>
#include <vector>

namespace platform::pictures {
namespace {

// The caller may pass null when it does not want the reason. Success never clears the string, so
// the return value has to be tested, not the text.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool acceptedFormat(const QByteArray& format)
{
    return format == "bmp" || format == "jpeg" || format == "jpg" || format == "gif" || format == "png";
}

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
// Written as the picture's resolution when it has none of its own: 96 dots an inch.
constexpr int kDefaultDotsPerMeter = 3780;

// Stores one little-endian header field and moves the cursor past it. T is named at each call
// because it fixes the field's width; together the calls must fill exactly the 54 bytes of the
// header array.
template<typename T>
void put(char*& at, T value)
{
    qToLittleEndian(value, at);
    at += sizeof(T);
}

// The picture as 32-bit pixels without transparency: partly transparent
// pixels are laid on white, as they look on a white page.
QImage opaque(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // ARGB32 keeps the colours unmultiplied by alpha, which the blend below relies on. Writing
    // through scanLine detaches the copy, so the caller's picture stays as it was.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            // The 127 rounds to nearest instead of down. Black at alpha 128 gives (0 + 255 * 127 +
            // 127) / 255 = 127; alpha 0 gives 255 and alpha 255 gives v itself.
            auto blend = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            line[x] = qRgb(blend(qRed(c)), blend(qGreen(c)), blend(qBlue(c)));
        }
    }
    return out;
}

} // namespace

QImage load(const QString& nativePath, QString* error)
{
    const QString name = QFileInfo(nativePath).fileName();
    if (!QFileInfo(nativePath).isFile()) {
        setError(error, QStringLiteral("The picture file %1 does not exist.").arg(nativePath));
        return {};
    }
    QImageReader reader(nativePath);
    // The extension is ignored: a PNG named .bmp loads as a PNG, and the format test below sees
    // what the content is.
    reader.setDecideFormatFromContent(true);
    // Also bounds the formats whose header does not give the size. Twice the
    // limit: a PNG of 16 bits a channel decodes at eight bytes a pixel.
    reader.setAllocationLimit(int((2 * kMaxDecodedBytes) >> 20));
    if (!reader.canRead()) {
        if (reader.error() == QImageReader::DeviceError || reader.error() == QImageReader::FileNotFoundError)
            setError(error, QStringLiteral("The picture file %1 cannot be opened: %2").arg(nativePath, reader.errorString()));
        else
            setError(error, QStringLiteral("The file %1 is not a picture (BMP, JPEG, GIF or PNG).").arg(name));
        return {};
    }
    if (!acceptedFormat(reader.format())) {
        setError(error, QStringLiteral("The file %1 is a picture of the format %2; only BMP, JPEG, GIF and PNG pictures are taken.")
                            .arg(name, QString::fromLatin1(reader.format()).toUpper()));
        return {};
    }
    const QSize size = reader.size();
    // Widened before multiplying, as 50000 x 50000 already exceeds an int. A size the header does
    // not give is invalid and passes here, leaving the allocation limit to bound the decoding.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > kMaxDecodedBytes) {
        setError(error, QStringLiteral("The picture %1 is %2 x %3 pixels, more than the %4 pixels a picture may have.")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(kMaxDecodedBytes / 4));
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        setError(error, QStringLiteral("The picture %1 cannot be read: %2").arg(name, reader.errorString()));
        return {};
    }
    return image;
}

// The device must already be open for writing. A failure after the first write leaves partial
// output behind, which the caller has to clear away.
bool writeBitmap(const QImage& picture, QIODevice& out, QString* error)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        setError(error, QStringLiteral("There is no picture to write."));
        return false;
    }
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    // Rows of a bitmap are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride
    // of 16, while 4 pixels take 12 and need no padding.
    const qint64 stride = (width * 3 + 3) & ~qint64(3);
    const qint64 imageSize = stride * height;
    const qint64 fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    // The size fields of the header are 32 bits wide, so this test must come before the casts
    // below.
    if (fileSize > std::numeric_limits<quint32>::max()) {
        setError(error, QStringLiteral("The picture of %1 x %2 pixels is too large for a bitmap file.").arg(width).arg(height));
        return false;
    }

    char header[kFileHeaderSize + kInfoHeaderSize];
    char* at = header;
    put<quint8>(at, 'B');
    put<quint8>(at, 'M');
    put<quint32>(at, quint32(fileSize));
    put<quint16>(at, 0);
    put<quint16>(at, 0);
    put<quint32>(at, kFileHeaderSize + kInfoHeaderSize);
    put<quint32>(at, kInfoHeaderSize);
    put<qint32>(at, qint32(width));
    put<qint32>(at, qint32(height)); // positive: the rows run bottom-up
    put<quint16>(at, 1);             // planes
    put<quint16>(at, 24);            // bits a pixel
    put<quint32>(at, 0);             // BI_RGB, no compression
    put<quint32>(at, quint32(imageSize));
    put<qint32>(at, picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() : kDefaultDotsPerMeter);
    put<qint32>(at, picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() : kDefaultDotsPerMeter);
    put<quint32>(at, 0);             // colours used: none, there is no colour table
    put<quint32>(at, 0);             // important colours: all
    if (out.write(header, sizeof header) != qint64(sizeof header)) {
        setError(error, QStringLiteral("The bitmap cannot be written: %1").arg(out.errorString()));
        return false;
    }

    const QImage pixels = opaque(picture);
    // Zeroed once and reused for each row. The pixel loop writes only width * 3 bytes, so the
    // padding at the end stays zero.
    std::vector<char> row(size_t(stride), 0);
    for (qint64 y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(int(y)));
        char* p = row.data();
        for (qint64 x = 0; x < width; ++x) {
            *p++ = char(qBlue(line[x]));
            *p++ = char(qGreen(line[x]));
            *p++ = char(qRed(line[x]));
        }
        if (out.write(row.data(), stride) != stride) {
            setError(error, QStringLiteral("The bitmap cannot be written: %1").arg(out.errorString()));
            return false;
        }
    }
    return true;
}

bool saveBitmap(const QImage& picture, const QString& nativePath, Create how, QString* error)
{
    QFile file(nativePath);
    // Asked before the open, which creates the file and would make the answer always true.
    const bool existed = file.exists();
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
    if (how == Create::NewOnly)
        mode |= QIODevice::NewOnly;
    if (!file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        setError(error, QStringLiteral("The picture file %1 cannot be created: %2").arg(nativePath, file.errorString()));
        return false;
    }
    bool ok = writeBitmap(picture, file, error);
    // QFile buffers its writes, so a full disk may show only at the flush. It is skipped after a
    // failed write, which keeps the first reason.
    if (ok && !file.flush()) {
        setError(error, QStringLiteral("The picture file %1 cannot be written: %2").arg(nativePath, file.errorString()));
        ok = false;
    }
    file.close();
    // Only a file this call created is removed; one that was there before stays, with its old
    // content already truncated.
    if (!ok && !existed)
        file.remove();
    return ok;
}

} // namespace platform::pictures
