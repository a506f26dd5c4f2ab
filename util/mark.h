#pragma once
// The verification mark of an admission ticket: a 12-row, 11-column pattern of
// black 6 x 6 pixel cells drawn from the MD5 digest of the ticket number.
//
// The digest's 32 hex digits are read as 16 values from digit 2 on, two digits
// each (the last value is digit 32 alone; digit 1 is never read); bit j of value
// i is bit 8i + j of a 128-bit list. Cell (r, c), row r 0 to 11 from the top and
// column c 1 to 11 from the left, is filled when bit 10r + c is set: the row
// stride is 10, so column 11 of a row shows column 1 of the next.

#include "util/ports.h"

#include <QString>
#include <QStringList>

#include <array>
#include <bitset>

namespace mark {

constexpr int kRows = 12;
constexpr int kColumns = 11;
constexpr int kCellPixels = 6;
constexpr int kBits = 128;

// grid[r][c - 1] is cell (r, c); true means filled.
using Grid = std::array<std::array<bool, kColumns>, kRows>;

// The 128 bits of a digest of 32 hex digits.
std::bitset<kBits> bitsOfDigest(const QString& hexDigest);
// The cells of a digest.
Grid gridOfDigest(const QString& hexDigest);
// The cells of content's mark; all empty for the empty text, whose mark is blank.
Grid grid(const QString& content);
// One line per row, X for a filled cell and . for an empty one.
QStringList rowsOf(const Grid& cells);

// Paints cells on surface: cleared to its background, then each filled cell
// black at x 6(c - 1), y 6r, 6 x 6 device pixels.
void draw(ports::DrawingSurface& surface, const Grid& cells);

} // namespace mark

// VBMD5_: draws the mark of a text on a picture box.
class VBMD5_ {
public:
    VBMD5_() = default;
    // Clears pPictureBox and draws pContent's mark on it; for the empty text
    // the picture is only cleared. A second call replaces the first pattern.
    void Encode(ports::DrawingSurface& pPictureBox, const QString& pContent) const;
};
