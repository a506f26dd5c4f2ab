#include "platform/imagebox.h"

#include "platform/pictures.h"

namespace platform {

bool ImageBox::loadPicture(const QString& nativePath, QString* error)
{
    const QImage loaded = pictures::load(nativePath, error);
    if (loaded.isNull())
        return false;
    setPicture(loaded);
    return true;
}

} // namespace platform
