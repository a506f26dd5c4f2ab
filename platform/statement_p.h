#pragma once
// Private to the data access layer: running one statement with bound
// parameters and fetching its whole result.

#include "platform/odbc_p.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVariant>

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <vector>

namespace db::odbc {

// Whether n bytes at p are plain ASCII: a word of eight at a time, the
// last word or the whole of a short text read as two overlapping halves.
inline bool isAscii(const char* p, qsizetype n)
{
    if (n >= 8) {
        quint64 seen = 0, word;
        for (qsizetype i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            seen |= word;
        }
        std::memcpy(&word, p + n - 8, 8);
        return !((seen | word) & 0x8080808080808080ULL);
    }
    if (n >= 4) {
        quint32 first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return !((first | last) & 0x80808080U);
    }
    if (n >= 2) {
        quint16 first, last;
        std::memcpy(&first, p, 2);
        std::memcpy(&last, p + n - 2, 2);
        return !((first | last) & 0x8080U);
    }
    return n == 0 || static_cast<unsigned char>(p[0]) < 0x80;
}

// The QString of fetched UTF-8 bytes. Plain ASCII, which most fetched values
// are, is widened as Latin-1 (the same characters), without the UTF-8
// decoder's work.
inline QString textOfBytes(QByteArrayView bytes)
{
    return isAscii(bytes.data(), bytes.size()) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

// How the fetched text of a column of some ADO type stands to the text of
// the value made of it.
enum class OwnText : quint8 {
    Always,       // texts, dates, decimals: the bytes are the value's text
    IfPlainWhole, // whole numbers: unless written other than plainly
    Never,        // flags and floating numbers: the value gives its own text
};
OwnText ownTextOf(int ado);

// Whether bytes write a whole number plainly: digits after an optional '-',
// no leading zero but in "0" itself, and not "-0".
inline bool isPlainWhole(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const qsizetype start = n && bytes[0] == '-' ? 1 : 0;
    if (start == n || (bytes[start] == '0' && (n > start + 1 || start == 1)))
        return false;
    for (qsizetype i = start; i < n; ++i) {
        if (static_cast<unsigned char>(bytes[i] - '0') > 9)
            return false;
    }
    return true;
}

// Whether fetched text bytes are what the value a column of that rule (see
// ownTextOf) makes of them gives as its text again: every text but a flag's,
// a floating number's, or a whole number's written other than plainly (a
// sign '+', leading zeros or blanks, "-0").
inline bool isOwnText(QByteArrayView bytes, OwnText rule)
{
    return rule == OwnText::Always || (rule == OwnText::IfPlainWhole && isPlainWhole(bytes));
}

struct Column {
    QString name;
    SQLSMALLINT sqlType = 0;
    QString typeName;
    SQLULEN size = 0;
    SQLSMALLINT decimals = 0;
    int adoType = 0;
    OwnText ownText = OwnText::Always; // ownTextOf(adoType)
    bool binary = false;
};

// What a fetch leaves in the cell of a binary value it was told not to read.
struct UnreadValue {};

// Fetched rows. Cells are kept as the bytes the driver gave: each block of
// rows holds its cells' bytes side by side in one buffer, and one 32-bit word
// a cell (where its bytes end, and what kind of cell it is). A cell's QString
// or value is made only when it is read. Cells that are values already
// (binary data, a written-back change, a very long text) are kept as values
// beside the block.
class Rows {
public:
    enum class Kind : quint32 { Text = 0, Null = 1, Unread = 2, Value = 3 };

    void setWidth(size_t w)
    {
        m_width = w;
        // Whole rows per block of up to 4,096 cells, a power of two of them:
        // no cell's bytes are ever moved once its block is full, the cells'
        // words fill at most 16 KiB, and a row is found by a shift.
        m_shift = 0;
        while (w && (size_t(2) << m_shift) * w <= 4096)
            ++m_shift;
        m_rowsPerBlock = size_t(1) << m_shift;
    }
    size_t width() const { return m_width; }
    size_t size() const { return m_count; }

    // Cells are appended a row at a time, left to right.
    void appendText(const char* bytes, size_t n)
    {
        if (n > kLongText) {
            appendValue(QString::fromUtf8(bytes, qsizetype(n)));
            return;
        }
        Block& b = current();
        b.bytes.append(bytes, n);
        push(b, Kind::Text);
    }
    // A fetched cell's bytes as appendRow takes them: a negative size for null.
    struct RowCell {
        const char* bytes;
        qsizetype size;
    };
    // Bytes readable from the start of every cell given to appendRow, whatever
    // its size: a short cell is copied as a whole word of this many.
    static constexpr size_t kReadableBytes = 16;
    // A whole row at once, when no row is half appended: the width cells in
    // order, need the sum of their sizes, none over 64 KiB. Costs one check
    // of the block and of the room for the bytes a row, where appending cell
    // by cell costs them a cell.
    void appendRow(const RowCell* cells, size_t need)
    {
        Block& b = current();
        // Room for a whole word past the row's last byte: see kReadableBytes.
        b.bytes.reserveFor(need + kReadableBytes);
        for (size_t i = 0; i < m_width; ++i) {
            const RowCell& cell = cells[i];
            if (cell.size < 0) {
                b.ends.push_back(quint32(b.bytes.size()) | (quint32(Kind::Null) << kKindShift));
            } else {
                b.bytes.appendReservedShortFirst(cell.bytes, size_t(cell.size));
                b.ends.push_back(quint32(b.bytes.size()));
            }
        }
        ++m_count;
    }
    void appendNull() { push(current(), Kind::Null); }
    void appendUnread() { push(current(), Kind::Unread); }
    // A cell kept as the value it is (binary data as QByteArray); a null
    // QVariant makes a null cell.
    void appendValue(QVariant v)
    {
        if (v.isNull()) {
            appendNull();
            return;
        }
        Block& b = current();
        b.values.emplace_back(quint32(b.ends.size()), std::move(v));
        push(b, Kind::Value);
    }
    // Any cell: null, UnreadValue, QString (kept as its UTF-8 bytes) or a value.
    void append(const QVariant& v)
    {
        if (v.isNull())
            appendNull();
        else if (v.metaType() == QMetaType::fromType<UnreadValue>())
            appendUnread();
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            appendText(u.constData(), size_t(u.size()));
        } else
            appendValue(v);
    }

    // One cell at once: its kind, and the bytes of a text cell.
    struct Cell {
        Kind kind;
        QByteArrayView text;
    };
    Cell cell(size_t r, size_t c) const
    {
        const Block& b = block(r);
        const size_t i = cellIndex(r, c);
        const quint32 word = b.ends[i];
        const Kind k = Kind(word >> kKindShift);
        if (k != Kind::Text)
            return {k, {}};
        const quint32 begin = i ? b.ends[i - 1] & kEndMask : 0;
        return {k, QByteArrayView(b.bytes.data() + begin, qsizetype((word & kEndMask) - begin))};
    }

    Kind kind(size_t r, size_t c) const
    {
        const Block& b = block(r);
        return Kind(b.ends[cellIndex(r, c)] >> kKindShift);
    }
    // The bytes of a text cell.
    QByteArrayView text(size_t r, size_t c) const
    {
        const Block& b = block(r);
        const size_t i = cellIndex(r, c);
        const quint32 begin = i ? b.ends[i - 1] & kEndMask : 0;
        return QByteArrayView(b.bytes.data() + begin, qsizetype((b.ends[i] & kEndMask) - begin));
    }
    // The value of a value cell.
    const QVariant& value(size_t r, size_t c) const
    {
        const Block& b = block(r);
        const quint32 i = quint32(cellIndex(r, c));
        const auto it = std::lower_bound(b.values.begin(), b.values.end(), i,
                                         [](const std::pair<quint32, QVariant>& e, quint32 k) { return e.first < k; });
        return it->second;
    }
    // Any cell as a QVariant: null, UnreadValue, QString or the value kept.
    QVariant variant(size_t r, size_t c) const
    {
        switch (kind(r, c)) {
        case Kind::Null: return {};
        case Kind::Unread: return QVariant::fromValue(UnreadValue{});
        case Kind::Value: return value(r, c);
        case Kind::Text: break;
        }
        return textOfBytes(text(r, c));
    }
    // Replaces a cell of a row already fetched (an update written back); a
    // null QVariant makes it a null cell.
    void set(size_t r, size_t c, QVariant v)
    {
        Block& b = m_blocks[r >> m_shift];
        const size_t i = cellIndex(r, c);
        const quint32 end = b.ends[i] & kEndMask;
        auto it = std::lower_bound(b.values.begin(), b.values.end(), quint32(i),
                                   [](const std::pair<quint32, QVariant>& e, quint32 k) { return e.first < k; });
        const bool held = it != b.values.end() && it->first == quint32(i);
        if (v.isNull()) {
            if (held)
                b.values.erase(it);
            b.ends[i] = end | (quint32(Kind::Null) << kKindShift);
            return;
        }
        if (held)
            it->second = std::move(v);
        else
            b.values.emplace(it, quint32(i), std::move(v));
        b.ends[i] = end | (quint32(Kind::Value) << kKindShift);
    }
    void clear()
    {
        m_blocks.clear();
        m_count = 0;
        m_inRow = 0;
    }
    // Bytes held for the rows, for the memory benchmark.
    size_t bytesHeld() const
    {
        size_t n = m_blocks.capacity() * sizeof(Block);
        for (const Block& b : m_blocks)
            n += b.bytes.capacity() + b.ends.capacity() * sizeof(quint32)
                + b.values.capacity() * sizeof(std::pair<quint32, QVariant>);
        return n;
    }

private:
    static constexpr int kKindShift = 30;
    static constexpr quint32 kEndMask = (quint32(1) << kKindShift) - 1;
    // Longer texts are kept as QString values: a block's bytes stay far
    // below the 1 GiB its words can count.
    static constexpr size_t kLongText = 65536;

    // The bytes of a block's cells: grown as cells come, never moved once
    // the block is full.
    class Bytes {
    public:
        const char* data() const { return m_data.get(); }
        size_t size() const { return m_size; }
        size_t capacity() const { return m_capacity; }
        void reserve(size_t n)
        {
            if (n <= m_capacity)
                return;
            char* grown = static_cast<char*>(std::realloc(m_data.get(), n));
            if (!grown)
                throw std::bad_alloc();
            (void)m_data.release();
            m_data.reset(grown);
            m_capacity = n;
        }
        // Room for n more bytes, growing as append grows.
        void reserveFor(size_t n)
        {
            if (m_size + n > m_capacity)
                reserve(std::max(m_size + n, m_capacity + m_capacity / 2 + 256));
        }
        // Appends within room made by reserveFor for n and kReadableBytes
        // more, from p readable for at least kReadableBytes.
        void appendReservedShortFirst(const char* p, size_t n)
        {
            if (n <= kReadableBytes)
                std::memcpy(m_data.get() + m_size, p, kReadableBytes);
            else
                std::memcpy(m_data.get() + m_size, p, n);
            m_size += n;
        }
        void append(const char* p, size_t n)
        {
            if (m_size + n > m_capacity)
                reserve(std::max(m_size + n, m_capacity + m_capacity / 2 + 256));
            if (n)
                std::memcpy(m_data.get() + m_size, p, n);
            m_size += n;
        }
        void squeeze()
        {
            if (m_size && m_size < m_capacity) {
                if (char* shrunk = static_cast<char*>(std::realloc(m_data.get(), m_size))) {
                    (void)m_data.release();
                    m_data.reset(shrunk);
                    m_capacity = m_size;
                }
            }
        }

    private:
        struct Free {
            void operator()(char* p) const { std::free(p); }
        };
        std::unique_ptr<char, Free> m_data;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };

    struct Block {
        Bytes bytes;
        std::vector<quint32> ends;
        std::vector<std::pair<quint32, QVariant>> values; // by cell index
    };

    size_t cellIndex(size_t r, size_t c) const { return (r & (m_rowsPerBlock - 1)) * m_width + c; }
    const Block& block(size_t r) const { return m_blocks[r >> m_shift]; }

    Block& current()
    {
        if (!m_blocks.empty() && m_blocks.back().ends.size() < m_rowsPerBlock * m_width) [[likely]]
            return m_blocks.back();
        return nextBlock();
    }
    // Starts a block. The first grows as rows come (most results are short),
    // from room for one row's cells; a later one is made whole at once, with
    // room for the bytes of as many rows as the block before held, and an
    // eighth more.
    Q_NEVER_INLINE Block& nextBlock()
    {
        const bool first = m_blocks.empty();
        size_t previousBytes = 0;
        if (!first) {
            Block& done = m_blocks.back();
            previousBytes = done.bytes.size();
            if (done.bytes.capacity() > previousBytes + previousBytes / 8 + 64)
                done.bytes.squeeze();
        }
        m_blocks.emplace_back();
        Block& b = m_blocks.back();
        if (first) {
            b.ends.reserve(m_width);
        } else {
            b.ends.reserve(m_rowsPerBlock * m_width);
            b.bytes.reserve(previousBytes + previousBytes / 8 + 64);
        }
        return b;
    }
    void push(Block& b, Kind k)
    {
        b.ends.push_back(quint32(b.bytes.size()) | (quint32(k) << kKindShift));
        if (++m_inRow == m_width) {
            m_inRow = 0;
            ++m_count;
        }
    }

    std::vector<Block> m_blocks;
    size_t m_width = 0;
    size_t m_rowsPerBlock = 1;
    int m_shift = 0;
    size_t m_count = 0;
    size_t m_inRow = 0;
};

// Whether a fetch reads the values of binary columns, or leaves them unread
// for a caller that will only write them (storing a photo need not first
// fetch the one it replaces).
enum class BinaryValues { Read, LeaveUnread };

// What a run reads of a statement's result: nothing, every row, or only
// whether there is a row (its columns neither described nor read).
enum class Reading { Nothing, Rows, WhetherAny };

struct Result {
    std::vector<Column> columns;
    Rows rows;
    SQLLEN rowsAffected = -1;
    bool anyRow = false; // with Reading::WhetherAny: the result has a row
};

// A statement kept prepared on its connection, with the description of the
// result it gave.
struct Prepared {
    Handle stmt;
    // Described at the first run that returned rows; taken again while the
    // result keeps as many columns.
    std::vector<Column> columns;
    bool described = false;
    // The SQL types of the parameters bound when it was prepared: psqlODBC's
    // server-side prepare fixes them, so other types prepare it again.
    std::vector<SQLSMALLINT> paramTypes;
    // The rows of the last result it gave (-1: none yet).
    SQLLEN lastRows = -1;
    // Its text in UTF-8, as sent to the driver.
    QByteArray text;
};

// The statements of one connection kept prepared, by their text, the most
// recently used first, at most `capacity` of them. Everything kept is given
// up when the schema generation it was kept under moves on.
class StatementCache {
public:
    explicit StatementCache(size_t capacity = 64) : m_capacity(capacity) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement kept for sql under this generation, or nullptr.
    Prepared* find(const QString& sql, quint64 generation);
    // Whether a statement is kept for sql under this generation.
    bool holds(const QString& sql, quint64 generation) const
    {
        return generation == m_generation && m_index.contains(sql);
    }
    // Keeps p for sql (under the generation of the last find), dropping the
    // least recently used statement beyond capacity.
    void keep(const QString& sql, Prepared p);
    void drop(const QString& sql) noexcept;
    // Releases every statement (before the connection handle goes).
    void clear() noexcept;
    size_t size() const { return m_entries.size(); }
    size_t capacity() const { return m_capacity; }

private:
    struct Entry {
        QString sql;
        Prepared prepared;
    };
    size_t m_capacity;
    quint64 m_generation = 0;
    std::list<Entry> m_entries;
    QHash<QString, std::list<Entry>::iterator> m_index;
};

// Binds params to a statement on dbc, runs sql, reads of the first result
// (if any) what `reading` asks and releases or closes the statement. throws Error
// namesDecideTypes: the driver's type names take part in choosing each
// column's ADO type (needed for SQLite). queryTimeout: the driver's time-out
// for the statement in seconds, 0 for none. cache: where the statement is
// kept between runs, with its handle and the description of its result
// (nullptr: a new statement, released after); generation: the connection's
// schema generation; prepares: a kept statement is prepared once (SQLPrepare)
// and run with SQLExecute, otherwise its handle runs the text afresh each
// time (SQLExecDirect).
Result run(SQLHDBC dbc, const QString& sql, const Params& params, Reading reading, bool namesDecideTypes,
           int queryTimeout = 0, BinaryValues binaryValues = BinaryValues::Read, StatementCache* cache = nullptr,
           quint64 generation = 0, bool prepares = false);

// Reads the binary value of column col of the current row: a null QVariant
// for null, its bytes as QByteArray otherwise. The one place a binary value
// is read from the driver. throws Error
QVariant readBinaryCell(SQLHSTMT stmt, SQLUSMALLINT col);

// Fetches every row of a statement already executed (catalog functions).
void fetchAll(SQLHSTMT stmt, Result& out);

} // namespace db::odbc
