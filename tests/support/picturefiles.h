#pragma once
// Picture files for tests, made on the spot: pictures of known pixels in the
// formats an applicant's photo comes in, and files that only claim a
// picture (a header with a huge size and no pixels).

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

#include <vector>

namespace testsupport {

// A picture whose every pixel differs from its neighbours, so that a
// turned, mirrored or shifted copy never compares equal.
inline QImage patternPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y + 3 * x + 7) % 256));
    return image;
}

inline bool writeBytes(const QString& nativePath, const QByteArray& bytes)
{
    QFile f(nativePath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& nativePath)
{
    QFile f(nativePath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// image encoded by Qt's writer for format ("jpeg", "png", "bmp").
inline QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// The four colours of gifBytes' palette.
inline const QRgb* gifPalette()
{
    static const QRgb colours[4] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(20, 40, 250)};
    return colours;
}

// A GIF89a picture (Qt writes none) of width x height pixels, pixel (x, y)
// being palette entry (x + 2y) % 4. The LZW data sends a clear code before
// every second pixel, so every code stays 3 bits wide.
inline QByteArray gifBytes(int width, int height)
{
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    u16(width);
    u16(height);
    out.append(char(0x81)); // global colour table of 4 entries
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 4; ++i) {
        out.append(char(qRed(gifPalette()[i])));
        out.append(char(qGreen(gifPalette()[i])));
        out.append(char(qBlue(gifPalette()[i])));
    }
    out.append(',');
    u16(0);
    u16(0);
    u16(width);
    u16(height);
    out.append('\0');
    out.append(char(2)); // LZW minimum code size

    std::vector<int> codes;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (n++ % 2 == 0)
                codes.push_back(4); // clear
            codes.push_back((x + 2 * y) % 4);
        }
    codes.push_back(5); // end of information
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= quint32(c) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        data.append(char(acc & 0xff));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

// A bitmap file header claiming width x height 24-bit pixels, with no pixels.
inline QByteArray claimedBitmap(qint32 width, qint32 height)
{
    QByteArray out(54, '\0');
    char* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(54 + 3u * quint32(width) * quint32(height), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    return out;
}

// A GIF header and image descriptor claiming width x height pixels, with no pixels.
inline QByteArray claimedGif(int width, int height)
{
    QByteArray full = gifBytes(1, 1);
    auto set16 = [&full](int at, int v) {
        full[at] = char(v & 0xff);
        full[at + 1] = char((v >> 8) & 0xff);
    };
    set16(6, width);
    set16(8, height);
    // The image descriptor follows the 13-byte screen descriptor and the
    // 12-byte colour table: ',' then left, top, width, height.
    set16(13 + 12 + 5, width);
    set16(13 + 12 + 7, height);
    return full.left(13 + 12 + 10);
}

// Little-endian fields of a bitmap file's headers.
inline quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
inline qint32 les32(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }
inline quint16 le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

} // namespace testsupport
