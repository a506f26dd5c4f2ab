#include "util/codepage.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include <iconv.h>

namespace {

constexpr int kDefaultCodePage = 936;
constexpr char kUtf16[] = "UTF-16LE";
constexpr char kQuestionMark = '?';
constexpr int kCodeUnits = 0x10000;

// One iconv conversion descriptor, closed with its owner.
class Iconv {
public:
    Iconv(const QByteArray& to, const QByteArray& from)
        : handle_(iconv_open(to.constData(), from.constData()))
    {
    }
    ~Iconv()
    {
        if (valid())
            iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in one step; returns false on any invalid or unconvertible input.
    // Resets the descriptor first, so conversions never share shift state.
    bool convertAll(const char* in, size_t inLength, QByteArray& out)
    {
        out.clear();
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        std::array<char, 256> buffer{};
        while (inLength > 0) {
            char* dst = buffer.data();
            size_t room = buffer.size();
            const size_t rc = iconv(handle_, &src, &inLength, &dst, &room);
            out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - room));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return flush(out);
    }

    // Converts as far as possible: each piece of input that cannot be converted
    // (skipUnit bytes at a time) becomes replacement.
    void convertLenient(const QByteArray& in, qsizetype skipUnit, const QByteArray& replacement,
                        QByteArray& out)
    {
        out.clear();
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.constData());
        size_t inLength = static_cast<size_t>(in.size());
        std::array<char, 1024> buffer{};
        while (inLength > 0) {
            char* dst = buffer.data();
            size_t room = buffer.size();
            const size_t rc = iconv(handle_, &src, &inLength, &dst, &room);
            out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - room));
            if (rc != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            // EILSEQ (cannot convert here) or EINVAL (truncated at the end).
            const size_t skip = std::min(inLength, static_cast<size_t>(skipUnit));
            src += skip;
            inLength -= skip;
            out.append(replacement);
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        flush(out);
    }

private:
    bool flush(QByteArray& out)
    {
        std::array<char, 16> buffer{};
        char* dst = buffer.data();
        size_t room = buffer.size();
        const size_t rc = iconv(handle_, nullptr, nullptr, &dst, &room);
        out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - room));
        return rc != static_cast<size_t>(-1);
    }

    iconv_t handle_;
};

QByteArray iconvName(int codePage)
{
    return "CP" + QByteArray::number(codePage);
}

// What one code page offers: the ANSI code of every UTF-16 code unit, worked
// out with iconv the first time that unit is asked for and kept, and the
// descriptors for whole-text conversions.
class CodePage {
public:
    explicit CodePage(int number)
        : number_(number),
          toAnsi_(iconvName(number), kUtf16),
          fromAnsi_(QByteArray(kUtf16), iconvName(number))
    {
        for (auto& c : codes_)
            c.store(kUnknown, std::memory_order_relaxed);
    }

    bool valid() const { return toAnsi_.valid() && fromAnsi_.valid(); }
    int number() const { return number_; }
    qint16 code(char16_t unit)
    {
        const qint32 known = codes_[unit].load(std::memory_order_relaxed);
        if (known != kUnknown)
            return static_cast<qint16>(known);
        const std::lock_guard lock(mutex_);
        const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        QByteArray out;
        const qint16 c = toAnsi_.convertAll(in, 2, out) ? codeOf(out) : kQuestionMark;
        codes_[unit].store(c, std::memory_order_relaxed);
        return c;
    }

    QByteArray toAnsi(const QString& text)
    {
        const std::lock_guard lock(mutex_);
        QByteArray in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QByteArray out;
        toAnsi_.convertLenient(in, 2, QByteArray(1, kQuestionMark), out);
        return out;
    }

    QString fromAnsi(const QByteArray& bytes)
    {
        const std::lock_guard lock(mutex_);
        static const QByteArray replacement("\xFD\xFF", 2); // U+FFFD, little-endian
        QByteArray out;
        fromAnsi_.convertLenient(bytes, 1, replacement, out);
        return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
    }

    // The text of exactly these bytes, or false when they are not one valid sequence.
    bool decode(const QByteArray& bytes, QString& text)
    {
        const std::lock_guard lock(mutex_);
        QByteArray out;
        if (!fromAnsi_.convertAll(bytes.constData(), static_cast<size_t>(bytes.size()), out))
            return false;
        text = QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
        return true;
    }

private:
    // One byte is its own code; two bytes are lead*256+trail as a signed 16-bit number.
    static qint16 codeOf(const QByteArray& bytes)
    {
        const auto byte = [&](int i) { return static_cast<quint8>(bytes.at(i)); };
        if (bytes.size() == 1)
            return static_cast<qint16>(byte(0));
        if (bytes.size() == 2)
            return static_cast<qint16>(static_cast<quint16>(byte(0) << 8 | byte(1)));
        return kQuestionMark;
    }

    int number_;
    Iconv toAnsi_;
    Iconv fromAnsi_;
    std::mutex mutex_;
    static constexpr qint32 kUnknown = -0x10000; // no ANSI code is this
    std::array<std::atomic<qint32>, kCodeUnits> codes_;
};

// Every code page used in the run stays loaded until the process ends, so the
// one in force can be read without a lock.
class Registry {
public:
    CodePage* current()
    {
        CodePage* page = current_.load(std::memory_order_acquire);
        return page != nullptr ? page : initialise();
    }

    bool select(int number)
    {
        const std::lock_guard lock(mutex_);
        CodePage* page = load(number);
        if (page == nullptr)
            return false;
        current_.store(page, std::memory_order_release);
        return true;
    }

private:
    CodePage* initialise()
    {
        const std::lock_guard lock(mutex_);
        if (CodePage* page = current_.load(std::memory_order_acquire))
            return page;
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("QUENMOOR_CODEPAGE", &ok);
        CodePage* page = ok ? load(fromEnvironment) : nullptr;
        if (page == nullptr)
            page = load(kDefaultCodePage);
        current_.store(page, std::memory_order_release);
        return page;
    }

    // The loaded code page, or nullptr when iconv does not know it. Caller holds mutex_.
    CodePage* load(int number)
    {
        if (number <= 0)
            return nullptr;
        auto found = pages_.find(number);
        if (found != pages_.end())
            return found->second.get();
        auto page = std::make_unique<CodePage>(number);
        if (!page->valid())
            return nullptr;
        return pages_.emplace(number, std::move(page)).first->second.get();
    }

    std::mutex mutex_;
    std::map<int, std::unique_ptr<CodePage>> pages_;
    std::atomic<CodePage*> current_{nullptr};
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

} // namespace

namespace codepage {

int current()
{
    return registry().current()->number();
}

bool setCurrent(int codePage)
{
    return registry().select(codePage);
}

qint16 ansiCode(QChar c)
{
    return registry().current()->code(c.unicode());
}

qsizetype doubleByteCount(QStringView text)
{
    CodePage* page = registry().current();
    qsizetype count = 0;
    for (const QChar c : text)
        count += page->code(c.unicode()) < 0 ? 1 : 0;
    return count;
}

QString fromAnsiCode(int code)
{
    // Chr takes -32768 to 65535; negative codes are the double-byte ones read as signed.
    if (code < -32768 || code > 65535)
        return {};
    const auto unit = static_cast<quint16>(code);
    QByteArray bytes;
    if (unit > 0xFF)
        bytes.append(static_cast<char>(unit >> 8));
    bytes.append(static_cast<char>(unit & 0xFF));
    QString text;
    if (!registry().current()->decode(bytes, text))
        return {};
    // Two bytes that decode as two characters of their own ("AB" for &H4142,
    // "€A" for &H8041) are no code of one character.
    const bool oneCharacter = text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
    return oneCharacter ? text : QString();
}

QByteArray toAnsi(const QString& text)
{
    return registry().current()->toAnsi(text);
}

QString fromAnsi(const QByteArray& bytes)
{
    return registry().current()->fromAnsi(bytes);
}

} // namespace codepage
