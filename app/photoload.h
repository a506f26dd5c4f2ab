#pragma once
// Reading the photo the applicant picked (platform/pictures.h), with the
// reason of a refusal in the terms the window tells the applicant: not a
// readable picture, or a picture too large to hold.

#include <QImage>
#include <QString>

namespace photoload {

enum class Refusal { None, NotAPicture, TooLarge };

struct Result {
    QImage picture;          // null when refused
    Refusal refusal = Refusal::None;
    QString description;     // why it was refused
};

// path is a native path, as the file dialog gives it.
Result load(const QString& path);

} // namespace photoload
