#include "data/vbdboper.h"

#include <algorithm>

#include "platform/messagebox.h"

namespace {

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

QStringView withoutLeadingSpaces(QStringView s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b] == QLatin1Char(' '))
        ++b;
    return s.sliced(b);
}

// A statement whose first ten characters hold one of these words, in any
// letter case, changes the database and returns no rows.
bool isCommand(QStringView firstTen)
{
    // Folded once, as a case-blind search folds every character it compares
    // (the Kelvin sign reads as a 'k'), then searched ten times as it is.
    char16_t folded[10];
    const qsizetype n = std::min<qsizetype>(firstTen.size(), 10);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = firstTen[i].unicode();
        folded[i] = c < 0x80 ? (c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c) : QChar::toCaseFolded(c);
    }
    const QStringView text(folded, n);
    static const char* const words[] = {"insert", "update", "delete", "into", "alter",
                                        "backup", "kill", "restore", "drop", "create"};
    for (const char* w : words) {
        if (text.contains(QLatin1String(w)))
            return true;
    }
    return false;
}

// The source a row-returning statement opens: the statement itself, or for a
// bare table or view name every column of it.
QString rowSource(const QString& s)
{
    return withoutLeadingSpaces(s).startsWith(QLatin1String("select"), Qt::CaseInsensitive)
               ? s
               : QStringLiteral("select * from ") + s;
}

} // namespace

VBDbOper::VBDbOper()
{
    InitDataTypes();
    InitOperationSymbols();
}

VBDbOper::~VBDbOper() { CloseDataBase(); }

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
        if (!isBlank(ConnectionString))
            m_lastConnectionString = ConnectionString;
        m_connection.setConnectionString(m_lastConnectionString);
        m_connection.setConnectionTimeout(5);
        m_connection.open();
        m_state = true;
        return true;
    } catch (const db::Error& e) {
        m_lastError = e.description();
        if (Prompt)
            ShowError(e.description());
        m_state = false;
        return false;
    }
}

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
    if (!OpenDataBase(QString(), Prompt, false))
        return false;
    try {
        if (isCommand(withoutLeadingSpaces(s).left(10))) {
            m_connection.execute(s, Params);
            return true;
        }
        // The caller's variable holds the new recordset before it opens.
        db::Recordset fresh;
        if (myRs)
            *myRs = fresh;
        fresh.open(m_connection, rowSource(s), Params, binaryValues);
        return true;
    } catch (const db::Error& e) {
        m_lastError = e.description();
        if (Prompt)
            ShowError(e.description());
        return false;
    }
}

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

QString VBDbOper::QuoteName(const QString& name) const { return m_connection.quoteIdentifier(name); }
