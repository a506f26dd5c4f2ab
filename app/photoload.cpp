#include "app/photoload.h"

#include <QImageReader>

namespace photoload {

namespace {

// A photo larger than this many pixels is refused before it is decoded: a
// small file can claim a picture of gigapixels.
constexpr qint64 kMaxPixels = 40'000'000;

} // namespace

Result load(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return {{}, Refusal::NotAPicture, reader.errorString()};
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return {{}, Refusal::TooLarge, QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())};
    QImage picture = reader.read();
    if (picture.isNull())
        return {{}, Refusal::NotAPicture, reader.errorString()};
    return {picture, Refusal::None, {}};
}

} // namespace photoload
