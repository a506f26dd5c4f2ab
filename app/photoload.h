#pragma once
// Reading the photo the applicant picked: BMP, JPEG, GIF (and PNG). A file
// that is not a readable picture, or a picture too large to hold, is refused
// with a reason before anything is decoded.

#include <QImage>
#include <QString>

namespace photoload {

enum class Refusal { None, NotAPicture, TooLarge };

struct Result {
    QImage picture;          // null when refused
    Refusal refusal = Refusal::None;
    QString description;     // why it was refused
};

Result load(const QString& path);

} // namespace photoload
