/*
 * Keeps one database connection and sends statements through it, either as commands to execute or
 * as queries that open a recordset. The engine-specific openers only build a connection string and
 * hand it to OpenDataBase, which remembers the last one given. The query functions call
 * OpenDataBase with an empty text first, so a closed connection is opened again with that
 * remembered string. A db::Error caught on the way is stored in m_lastError, shown when Prompt is
 * true, and turned into a false or empty result.
 */
#include "data/vbdboper.h"

#include <algorithm>
#include <string_view>

#include "data/commandtext_p.h"
#include "platform/messagebox.h"

namespace {

// An ASCII capital as its small letter; any other character as it is.
constexpr char16_t smallAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; }

} // namespace

// A word may start at any position among the ten characters and need not stand alone: "DROP TABLE"
// matches at position 0, and "updates" matches through its first six letters.
bool commandtext::isCommand(QStringView firstTen)
{
    // Folded once, as a case-blind search folds every character it compares
    // (the Kelvin sign reads as a 'k'), then looked over once for the words.
    char16_t folded[10];
    const qsizetype n = std::min<qsizetype>(firstTen.size(), 10);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = firstTen[i].unicode();
        folded[i] = c < 0x80 ? smallAscii(c) : QChar::toCaseFolded(c);
    }
    static constexpr std::u16string_view words[] = {u"insert", u"update", u"delete", u"into", u"alter",
                                                    u"backup", u"kill", u"restore", u"drop", u"create"};
    for (qsizetype i = 0; i < n; ++i) {
        for (const std::u16string_view w : words) {
            // The length test comes before the comparison and keeps it within the n characters
            // that were filled in. With n = 10 and i = 7 only three are left, so "into" is not
            // tried.
            if (folded[i] == w[0] && qsizetype(w.size()) <= n - i && std::u16string_view(folded + i, w.size()) == w)
                return true;
        }
    }
    return false;
}

bool commandtext::startsWithSelect(QStringView s)
{
    constexpr std::u16string_view select = u"select";
    if (s.size() < qsizetype(select.size()))
        return false;
    for (size_t i = 0; i < select.size(); ++i) {
        const char16_t c = s[qsizetype(i)].unicode();
        // The quick loop knows ASCII only. At the first other character Qt compares the whole
        // prefix again by its own case rules.
        if (c >= 0x80)
            return s.startsWith(QLatin1String("select"), Qt::CaseInsensitive);
        if (smallAscii(c) != select[i])
            return false;
    }
    return true;
}

namespace {

using commandtext::isCommand;
using commandtext::startsWithSelect;

// Trims spaces only: the system's texts treat a tab as content.
QString trimSpaces(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

bool isBlank(const QString& s) { return trimSpaces(s).isEmpty(); }

// The result points into the caller's text, which must outlive it.
QStringView withoutLeadingSpaces(QStringView s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b] == QLatin1Char(' '))
        ++b;
    return s.sliced(b);
}

// The source a row-returning statement opens: the statement itself, or for a
// bare table or view name every column of it.
QString rowSource(const QString& s)
{
    // Leading spaces are skipped for the test only; the statement itself is passed on unchanged. A
    // bare name goes in as it stands, so "Students" becomes "select * from Students", and a name
    // that needs quotes must arrive quoted.
    return startsWithSelect(withoutLeadingSpaces(s)) ? s : QStringLiteral("select * from ") + s;
}

} // namespace

VBDbOper::VBDbOper()
{
    InitDataTypes();
    InitOperationSymbols();
}

VBDbOper::~VBDbOper() { CloseDataBase(); }

// The instance is destroyed when the process ends normally, and its destructor then closes the
// connection.
VBDbOper& VBDbOper::instance()
{
    static VBDbOper shared;
    return shared;
}

void VBDbOper::ShowError(const QString& description)
{
    platform::showMessage(description, QStringLiteral("错误信息"), platform::MessageIcon::Error,
                          platform::MessageButtons::Ok);
}

// LinkAgain forces a new link even for the same string. Without it, an open link is kept when the
// text is blank or equals the remembered string, and closed first when it differs. m_state records
// the outcome, while the decisions here go by m_connection.state(), where 1 means open.
bool VBDbOper::OpenDataBase(const QString& ConnectionString, bool Prompt, bool LinkAgain)
{
    try {
        if (LinkAgain) {
            if (m_connection.state() == 1)
                m_connection.close();
        } else if (m_connection.state() == 1) {
            if (isBlank(ConnectionString) || ConnectionString == m_lastConnectionString) {
                m_state = true;
                return true;
            }
            m_connection.close();
        }
        // Remembered before the attempt, so after a failed open a later call with a blank text
        // tries this same string again.
        if (!isBlank(ConnectionString))
            m_lastConnectionString = ConnectionString;
        m_connection.setConnectionString(m_lastConnectionString);
        m_connection.setConnectionTimeout(5);
        m_connection.open();
        m_state = true;
        return true;
    } catch (const db::Error& e) {
        // Kept until the next failure replaces it; a successful open or query here does not clear
        // it, so read it only after a failed call.
        m_lastError = e.description();
        if (Prompt)
            ShowError(e.description());
        m_state = false;
        return false;
    }
}

// An empty password is written as the word Null. As LinkAgain is false, a second call with the
// same arguments finds the same string and keeps the open link.
bool VBDbOper::OpenDataBaseAccess(const QString& DataBasePath, const QString& DataBasePassword, bool Prompt)
{
    const QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + DataBasePath
        + QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database password=")
        + (DataBasePassword.isEmpty() ? QStringLiteral("Null") : DataBasePassword);
    return OpenDataBase(s, Prompt, false);
}

bool VBDbOper::OpenDataBaseFoxpro(const QString& DataBasePath, bool Prompt)
{
    const QString s = QStringLiteral("Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=")
        + DataBasePath + QStringLiteral(";SourceType=DBF");
    return OpenDataBase(s, Prompt, false);
}

bool VBDbOper::OpenDataBaseOracle(const QString& DataSource, const QString& UserID, const QString& password,
                                  bool Prompt)
{
    const QString s = QStringLiteral("Provider=OraOLEDB.Oracle.1;Password=") + password
        + QStringLiteral(";Persist Security Info=True;User ID=") + UserID + QStringLiteral(";Data Source=")
        + DataSource;
    return OpenDataBase(s, Prompt, false);
}

bool VBDbOper::OpenDataBaseSqlServer(const QString& DataSource, const QString& UserID, const QString& password,
                                     const QString& InitialCatalog, bool Prompt)
{
    const QString s = QStringLiteral("Provider=SQLOLEDB.1;Password=") + password
        + QStringLiteral(";Persist Security Info=True;User ID=") + UserID + QStringLiteral(";Initial Catalog=")
        + InitialCatalog + QStringLiteral(";Data Source=") + DataSource;
    return OpenDataBase(s, Prompt, false);
}

// Does no harm on a closed connection. The remembered string stays, so the next query opens the
// link again.
void VBDbOper::CloseDataBase()
{
    if (m_connection.state() == 1)
        m_connection.close();
    m_state = false;
}

bool VBDbOper::Query(const QString& s, db::Recordset* myRs, bool Prompt, const db::Params& Params)
{
    return QueryRows(s, myRs, Prompt, Params, db::Recordset::BinaryValues::Read);
}

bool VBDbOper::QueryRows(const QString& s, db::Recordset* myRs, bool Prompt, const db::Params& Params,
                         db::Recordset::BinaryValues binaryValues)
{
    // Reset before anything can fail, so a failed open, a failed statement or a query leaves -1
    // and not the count of an earlier command.
    m_recordsAffected = -1;
    if (!OpenDataBase(QString(), Prompt, false))
        return false;
    try {
        // Leading spaces are dropped before the ten characters are taken, so indentation does not
        // hide a command. On this path *myRs is left untouched.
        if (isCommand(withoutLeadingSpaces(s).left(10))) {
            m_recordsAffected = m_connection.execute(s, Params);
            return true;
        }
        // The caller's variable holds the new recordset before it opens.
        std::optional<db::Recordset> own;
        // Without a caller's recordset the query still runs, on a local one dropped at return, so
        // the result tells whether it worked.
        db::Recordset& fresh = myRs ? *myRs : own.emplace();
        if (myRs)
            fresh.renew();
        fresh.open(m_connection, rowSource(s), Params, binaryValues);
        return true;
    } catch (const db::Error& e) {
        m_lastError = e.description();
        if (Prompt)
            ShowError(e.description());
        return false;
    }
}

// No recordset comes back after a failure, but also after a command that succeeded, so the result
// alone cannot tell these apart. m_recordsAffected is not touched here. With four leading spaces
// DELETE still fits into the ten characters; with five only "DELET" does, and no command is seen.
std::optional<db::Recordset> VBDbOper::QueryR(const QString& s, bool Prompt, const db::Params& Params)
{
    if (!OpenDataBase(QString(), Prompt, false))
        return std::nullopt;
    try {
        // Unlike Query, leading spaces count towards the ten characters here.
        if (isCommand(QStringView(s).left(10))) {
            m_connection.execute(s, Params);
            return std::nullopt;
        }
        db::Recordset rs;
        rs.open(m_connection, rowSource(s), Params);
        return rs;
    } catch (const db::Error& e) {
        m_lastError = e.description();
        if (Prompt)
            ShowError(e.description());
        return std::nullopt;
    }
}

// The quoting follows the connection's engine, so open the connection before calling this.
QString VBDbOper::QuoteName(const QString& name) const { return m_connection.quoteIdentifier(name); }
