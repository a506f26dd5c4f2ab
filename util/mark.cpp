#include "util/mark.h"

#include "util/vbmd5.h"

#include <algorithm>

namespace mark {
namespace {

// Entry j tests bit j of a byte value (bit 0 the least significant).
constexpr std::array<quint32, 8> kMask = {1, 2, 4, 8, 16, 32, 64, 128};

// The value of a hexadecimal digit, or -1.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The piece of at most two digits from index from, read as a hexadecimal
// number; false when the piece is empty or holds anything but digits.
bool pieceValue(const QString& digits, qsizetype from, uint& value)
{
    const qsizetype end = std::min(from + 2, digits.size());
    if (from >= end)
        return false;
    value = 0;
    for (qsizetype k = from; k < end; ++k) {
        const int d = hexDigit(digits.at(k));
        if (d < 0)
            return false;
        value = value * 16 + static_cast<uint>(d);
    }
    return true;
}

} // namespace

std::bitset<kBits> bitsOfDigest(const QString& hexDigest)
{
    std::bitset<kBits> bits;
    for (int i = 0; i < kBits / 8; ++i) {
        uint value = 0;
        if (!pieceValue(hexDigest, 2 * i + 1, value))
            continue;
        for (int j = 0; j < 8; ++j) {
            if ((value & kMask[static_cast<size_t>(j)]) != 0)
                bits.set(static_cast<size_t>(8 * i + j));
        }
    }
    return bits;
}

Grid gridOfDigest(const QString& hexDigest)
{
    const std::bitset<kBits> bits = bitsOfDigest(hexDigest);
    Grid cells{};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c)
            cells[static_cast<size_t>(r)][static_cast<size_t>(c - 1)] = bits.test(static_cast<size_t>(10 * r + c));
    }
    return cells;
}

Grid grid(const QString& content)
{
    if (content.isEmpty())
        return Grid{};
    return gridOfDigest(VBMD5().MD5(content));
}

QStringList rowsOf(const Grid& cells)
{
    QStringList rows;
    for (const auto& row : cells) {
        QString line;
        for (bool filled : row)
            line += filled ? u'X' : u'.';
        rows.append(line);
    }
    return rows;
}

void draw(ports::DrawingSurface& surface, const Grid& cells)
{
    surface.clear();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            if (cells[static_cast<size_t>(r)][static_cast<size_t>(c - 1)])
                surface.fillRect(kCellPixels * (c - 1), kCellPixels * r, kCellPixels * c, kCellPixels * (r + 1),
                                 ports::kBlack);
        }
    }
}

} // namespace mark

void VBMD5_::Encode(ports::DrawingSurface& pPictureBox, const QString& pContent) const
{
    mark::draw(pPictureBox, mark::grid(pContent));
}
