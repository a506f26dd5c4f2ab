#include "tools/office_csv.h"

#include "util/savefile.h"

#include <cerrno>

#include <csv.h>

#include <QFile>
#include <QStringDecoder>

namespace office::csv {

namespace {

struct ParseState {
    QList<Record>* records = nullptr;
    QStringList fields;
    int startLine = 0;   // 0 between records
    int currentLine = 0;
    // Fields are decoded one by one; a byte sequence that is not UTF-8 (a
    // file saved in GBK, say) would come out as replacement characters.
    QStringDecoder decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    int notUtf8Line = 0; // the first record holding such a field
};

void onField(void* s, size_t len, void* data)
{
    auto* st = static_cast<ParseState*>(data);
    if (st->startLine == 0)
        st->startLine = st->currentLine;
    if (len == 0) {
        st->fields << QString();
        return;
    }
    st->fields << st->decoder.decode(QByteArrayView(static_cast<const char*>(s), qsizetype(len)));
    if (st->notUtf8Line == 0 && st->decoder.hasError())
        st->notUtf8Line = st->startLine;
}

void onRecordEnd(int, void* data)
{
    auto* st = static_cast<ParseState*>(data);
    st->records->append({st->startLine != 0 ? st->startLine : st->currentLine, st->fields});
    st->fields.clear();
    st->startLine = 0;
}

// Blanks are content: an ID number or a reason is taken exactly as written.
int noSpaces(unsigned char) { return 0; }

bool blankLine(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line.isEmpty();
}

} // namespace

bool parse(const QByteArray& bytes, QList<Record>* records, QString* error)
{
    records->clear();
    csv_parser p;
    if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    csv_set_space_func(&p, noSpaces);
    ParseState st;
    st.records = records;

    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    bool ok = true;
    while (ok && !rest.isEmpty()) {
        ++st.currentLine;
        // A line ends with LF, CR LF, or a CR alone (as old spreadsheets
        // on the Mac save).
        qsizetype end = -1;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\n' || rest[i] == '\r') {
                end = rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n' ? i + 1 : i;
                break;
            }
        }
        const QByteArrayView line = end < 0 ? rest : rest.first(end + 1);
        rest = rest.sliced(line.size());
        // A record begins on the first line after the last one that is not empty.
        if (st.startLine == 0 && st.fields.isEmpty() && !blankLine(line))
            st.startLine = st.currentLine;
        if (csv_parse(&p, line.data(), size_t(line.size()), onField, onRecordEnd, &st) != size_t(line.size()))
            ok = false;
    }
    if (ok && csv_fini(&p, onField, onRecordEnd, &st) != 0)
        ok = false;
    if (!ok) {
        *error = QStringLiteral("line %1: %2 (a quote inside a field must be doubled, and a quoted field closed)")
                     .arg(st.startLine != 0 ? st.startLine : st.currentLine)
                     .arg(QString::fromUtf8(csv_strerror(csv_error(&p))));
    } else if (st.notUtf8Line != 0) {
        *error = QStringLiteral("line %1: the text is not UTF-8 (save the file as \"CSV UTF-8\")").arg(st.notUtf8Line);
        ok = false;
    }
    csv_free(&p);
    return ok;
}

bool readFile(const QString& path, QList<Record>* records, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    if (!parse(f.readAll(), records, error)) {
        *error = path + QStringLiteral(", ") + *error;
        return false;
    }
    return true;
}

Writer::Writer(QIODevice& out) : m_out(out) { m_pending = "\xEF\xBB\xBF"; }

Writer::~Writer() { flush(); }

namespace {

// A field is quoted when it holds a separator, a quote or a line end, or has
// blanks at an end, which some readers would drop.
bool needsQuotes(QStringView text)
{
    if (text.isEmpty())
        return false;
    if (text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return true;
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

} // namespace

void Writer::appendUtf8(QStringView text)
{
    const qsizetype at = m_pending.size();
    m_pending.resize(at + m_utf8.requiredSpace(text.size()));
    char* end = m_utf8.appendToBuffer(m_pending.data() + at, text);
    m_pending.truncate(end - m_pending.constData());
}

void Writer::row(const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_pending += ',';
        const QString& field = fields.at(i);
        if (!needsQuotes(field)) {
            appendUtf8(field);
            continue;
        }
        const QByteArray utf8 = field.toUtf8();
        // Room for every character doubled and the two quotes.
        m_quoted.resize(utf8.size() * 2 + 2);
        const size_t n = csv_write(m_quoted.data(), size_t(m_quoted.size()), utf8.constData(), size_t(utf8.size()));
        m_pending += QByteArrayView(m_quoted.constData(), qsizetype(n));
    }
    m_pending += "\r\n";
    if (m_pending.size() >= (1 << 20))
        flush();
}

bool Writer::flush()
{
    errno = 0;
    if (m_ok && !m_pending.isEmpty() && m_out.write(m_pending) != m_pending.size()) {
        m_ok = false;
        // A write that stops part-way (a full disk) leaves the device's own
        // error unset; the system's reason is kept.
        if (const auto* file = qobject_cast<const QFileDevice*>(&m_out))
            m_why = savefile::lastWriteError(*file);
    }
    m_pending.clear();
    return m_ok;
}

} // namespace office::csv
