#pragma once
// Picture files: reading the formats an applicant's photo comes in, and
// writing the Windows bitmap that binary field storage keeps in the database.
//
// Reading accepts BMP, JPEG, GIF (its first frame) and PNG, recognised by
// their content whatever the file is called, so a text file named photo.jpg
// is refused and a PNG named photo.jpg is read. A picture whose decoded size
// would pass kMaxDecodedBytes is refused from its header, before any pixel is
// decoded: a file of a few bytes can claim a gigapixel picture.
//
// Writing gives a 24-bit Windows bitmap as Windows' own viewers read it: the
// 14-byte file header and the 40-byte BITMAPINFOHEADER, no colour table,
// rows bottom-up in blue-green-red order, each padded to a multiple of four
// bytes. Transparent parts of a picture are laid on white.
//
// Paths here are native paths (util/winpath.h turns the system's paths into
// them). Nothing throws; a failure comes back with a description.

#include <QImage>
#include <QString>

class QIODevice;

namespace platform::pictures {

// 64 MiB of decoded pixels at four bytes a pixel: 16,777,216 pixels, as
// many as 4096 x 4096, more than a 12-megapixel camera photo (4000 x 3000). Far
// above any passport photo, and small enough that a picture never takes a
// large part of an office computer's memory.
constexpr qint64 kMaxDecodedBytes = qint64(64) << 20;

// The picture in the file; a null image, with *error set, when the file is
// missing or unreadable, not a picture of the four formats, too large or
// damaged.
QImage load(const QString& nativePath, QString* error = nullptr);

// Writes picture as a 24-bit Windows bitmap to out. False, with *error set,
// for an empty picture, one too large for the format, or a failed write.
bool writeBitmap(const QImage& picture, QIODevice& out, QString* error = nullptr);

enum class Create {
    Replace,  // an existing file is overwritten
    NewOnly,  // an existing file is a failure and stays as it was
};

// Writes the bitmap file. A file made here gets mode 0600 (its owner reads
// and writes it, nobody else); a partly written file made here is removed.
bool saveBitmap(const QImage& picture, const QString& nativePath, Create how, QString* error = nullptr);

} // namespace platform::pictures
