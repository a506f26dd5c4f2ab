#include "util/vbencrypt.h"

#include "util/basicrng.h"
#include "util/codepage.h"

#include <limits>
#include <stdexcept>

namespace {

// Positions in texts and keys are counted in a signed 16-bit number.
constexpr qsizetype kMaxLength = 32767;
constexpr int kFirst = 32;
constexpr int kLast = 126;
constexpr int kAlphabet = kLast - kFirst + 1;
// Each draw gives r from 0 to 95: one more than the alphabet, so r = 95 shifts
// like r = 0 and the two directions stay exact inverses.
constexpr quint32 kDrawScale = 96;

void checkLength(const QString& text)
{
    if (text.size() > kMaxLength)
        throw std::overflow_error("Overflow: a text or key longer than 32767 characters");
}

qint32 shifted(int code, int exponent)
{
    const qint64 product = static_cast<qint64>(code) * (qint64{1} << exponent);
    if (product < std::numeric_limits<qint32>::min() || product > std::numeric_limits<qint32>::max())
        throw std::overflow_error("Overflow: a key character's code leaves the 32-bit range");
    return static_cast<qint32>(product);
}

enum class Direction { Encipher, Decipher };

QString run(const QString& text, const QString& key, Direction direction)
{
    checkLength(text);
    BasicRng rng;
    rng.reset();
    rng.seed(cipher::keySeed(key));
    QString result;
    result.reserve(text.size());
    for (QChar ch : text) {
        const int c = codepage::ansiCode(ch);
        if (c < kFirst || c > kLast)
            continue;
        const int r = static_cast<int>(rng.nextScaled(kDrawScale));
        int m = direction == Direction::Encipher ? (c - kFirst + r) % kAlphabet : (c - kFirst - r) % kAlphabet;
        if (m < 0)
            m += kAlphabet;
        result += QChar(kFirst + m);
    }
    return result;
}

} // namespace

namespace cipher {

qint32 keySeed(const QString& key)
{
    checkLength(key);
    qint32 seed = 0;
    int e1 = 0;
    int e2 = 0;
    for (QChar ch : key) {
        const int c = codepage::ansiCode(ch);
        seed ^= shifted(c, e1) ^ shifted(c, e2);
        e1 = (e1 + 7) % 19;
        e2 = (e2 + 13) % 23;
    }
    return seed;
}

} // namespace cipher

VBEncrypt& VBEncrypt::instance()
{
    static VBEncrypt shared;
    return shared;
}

QString VBEncrypt::Encrypt(const QString& myText, const QString& myKeyString) const
{
    return run(myText, myKeyString, Direction::Encipher);
}

QString VBEncrypt::UnEncrypt(const QString& myText, const QString& myKeyString) const
{
    return run(myText, myKeyString, Direction::Decipher);
}
