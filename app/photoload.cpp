#include "app/photoload.h"

#include "platform/pictures.h"

#include <QImageReader>

namespace photoload {

namespace {

// Whether the picture's header claims more pixels than a picture may have.
bool claimsTooMuch(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * size.height() * 4 > platform::pictures::kMaxDecodedBytes;
}

} // namespace

Result load(const QString& path)
{
    QString error;
    QImage picture = platform::pictures::load(path, &error);
    if (!picture.isNull())
        return {picture, Refusal::None, {}};
    return {{}, claimsTooMuch(path) ? Refusal::TooLarge : Refusal::NotAPicture, error};
}

} // namespace photoload
