#pragma once
// Qt reads GIF files but writes none: the tests write their GIF photos with
// this small writer. At most 256 colours (the picture's own); the LZW codes
// stay 9 bits wide by starting the table afresh before it grows, so no real
// compression is needed.

#include <QByteArray>
#include <QImage>
#include <QList>

namespace testgif {

inline QByteArray write(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> palette;
    QList<int> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xff000000u;
            qsizetype i = palette.indexOf(c);
            if (i < 0) {
                if (palette.size() == 256)
                    return {};
                palette << c;
                i = palette.size() - 1;
            }
            pixels << int(i);
        }
    }
    auto le16 = [](QByteArray& out, int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    QByteArray out("GIF89a");
    le16(out, image.width());
    le16(out, image.height());
    out.append(char(0xF7));  // a global table of 256 colours
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C));
    le16(out, 0);
    le16(out, 0);
    le16(out, image.width());
    le16(out, image.height());
    out.append('\0');
    out.append(char(8));  // minimum code size

    constexpr int kClear = 256, kEnd = 257, kWidth = 9;
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += kWidth;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    for (qsizetype i = 0; i < pixels.size(); ++i) {
        if (i % 250 == 0)
            put(kClear);
        put(pixels[i]);
    }
    put(kEnd);
    if (count > 0)
        data.append(char(bits & 0xff));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(char(0x3B));
    return out;
}

} // namespace testgif
