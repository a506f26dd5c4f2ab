// Placeholder: binary field storage is being built; these fail for now.
#include "data/vbdboper.h"

bool VBDbOper::SaveImage(const QString&, const QString&, QString&, platform::ImageBox*, bool,
                         const db::Params&)
{
    return false;
}
bool VBDbOper::OpenImage(const QString&, const QString&, QString&, platform::ImageBox* box, bool,
                         const db::Params&)
{
    if (box)
        box->clearPicture();
    return false;
}
bool VBDbOper::SaveFile(db::Field&, const QString&, bool) { return false; }
bool VBDbOper::OpenFile(const db::Field&, QString, bool) { return false; }
