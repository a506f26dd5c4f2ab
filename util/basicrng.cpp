#include "util/basicrng.h"

#include <bit>
#include <cstdint>

namespace {

constexpr quint32 kMask = 0xFFFFFF;
constexpr double kScale = 16777216.0; // 2^24

} // namespace

void BasicRng::reset()
{
    const quint32 b = std::bit_cast<quint32>(-1.0f);
    state_ = (b + (b >> 24)) & kMask;
    nextState();
}

void BasicRng::seed(qint32 n)
{
    const quint32 h = static_cast<quint32>(std::bit_cast<quint64>(static_cast<double>(n)) >> 32);
    const quint32 mixed = ((h & 0xFFFF) ^ (h >> 16)) & 0xFFFF;
    state_ = (state_ & 0xFF0000FF) | (mixed << 8);
}

quint32 BasicRng::nextState()
{
    state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & kMask;
    return state_;
}

double BasicRng::next()
{
    return nextState() / kScale;
}

quint32 BasicRng::nextScaled(quint32 scale)
{
    return static_cast<quint32>((static_cast<quint64>(nextState()) * scale) >> 24);
}
