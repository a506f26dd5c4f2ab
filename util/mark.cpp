#include "util/mark.h"

#include "util/vbmd5.h"

namespace mark {
namespace {

// Entry j tests bit j of a byte value (bit 0 the least significant).
constexpr std::array<quint32, 8> kMask = {1, 2, 4, 8, 16, 32, 64, 128};

} // namespace

std::bitset<kBits> bitsOfDigest(const QString& hexDigest)
{
    std::bitset<kBits> bits;
    for (int i = 0; i < kBits / 8; ++i) {
        bool ok = false;
        const uint value = hexDigest.mid(2 * i + 1, 2).toUInt(&ok, 16);
        if (!ok)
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
