// Maintenance of VBDbOper: compacting a database file, the tables and views
// of the connection, and renaming a column.

#include "data/vbdboper.h"

#include "platform/compaction.h"
#include "platform/messagebox.h"

#include <QRegularExpression>

namespace {

struct Overflow {};

} // namespace

bool VBDbOper::CompactAccessDatabase(QString str_Database, QString str_Password, bool Prompt)
{
    // Folder, file name and extension; the name and the extension hold
    // neither dot nor backslash. A path of another form is left alone.
    static const QRegularExpression pattern(QStringLiteral(R"(^(.+)\\([^\\.]+)((.)([^\\.]+))?$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(str_Database);
    if (!m.hasMatch())
        return true;
    const QString temporary = m.captured(1) + QLatin1Char('\\') + m.captured(2) + QStringLiteral(".~") + m.captured(5);
    try {
        platform::compactDatabase(str_Database, temporary,
                                  str_Password.isEmpty() ? QString() : QStringLiteral(";PWD=") + str_Password);
    } catch (const db::Error& e) {
        if (Prompt)
            platform::showMessage(e.description(), QStringLiteral("错误提示"), platform::MessageIcon::Information,
                                  platform::MessageButtons::Ok);
        return false;
    }
    // The engine compacts the file where it lies (see platform::compactDatabase):
    // a copy swapped in under its name would leave every connection that has
    // it open writing into the old file.
    return true;
}

QStringList VBDbOper::GetTablesName(bool TABLE, bool view, bool Prompt)
{
    QStringList names;
    // The list's index is a 16-bit integer advanced after each name: the
    // 32,768th name overflows it.
    qint16 index = 0;
    auto store = [&](const QString& name) {
        names.append(name);
        if (index == 32767)
            throw Overflow{};
        ++index;
    };
    try {
        db::Recordset rs;
        rs.openTablesSchema(m_connection);
        for (; !rs.eof(); rs.moveNext()) {
            const QString type = rs.field(QStringLiteral("TABLE_TYPE")).value().toString();
            const QString name = rs.field(QStringLiteral("TABLE_NAME")).value().toString();
            if (TABLE && type == QLatin1String("TABLE"))
                store(name);
            if (view && type == QLatin1String("VIEW"))
                store(name);
        }
        rs.close();
        return names;
    } catch (const db::Error& e) {
        if (Prompt)
            ShowError(e.description());
    } catch (const Overflow&) {
        if (Prompt)
            ShowError(QStringLiteral("Overflow: the list of tables and views holds at most 32,767 names."));
    }
    return {};
}

bool VBDbOper::RightBase(const QStringList& IncludeTableNames)
{
    if (!OpenDataBase(QString(), false, false))
        return false;
    if (IncludeTableNames.isEmpty())
        return true;
    const QStringList tables = GetTablesName(true, true, false);
    if (tables.isEmpty())
        return false;
    for (const QString& name : IncludeTableNames) {
        if (!tables.contains(name, Qt::CaseSensitive))
            return false;
    }
    return true;
}

bool VBDbOper::RENAME_COLUMN(const QString& TableName, const QString& OldFieldName, const QString& NewFieldName,
                             const QString& NewFieldType)
{
    // The names are quoted as the connected engine reads them, so it must be open.
    if (!OpenDataBase(QString(), false, false))
        return false;
    const QString table = QuoteName(TableName);
    const QString oldName = QuoteName(OldFieldName);
    const QString newName = QuoteName(NewFieldName);
    if (!Query(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, newName, NewFieldType)))
        return false;
    if (!Query(QStringLiteral("UPDATE %1 SET %2=%3").arg(table, newName, oldName)))
        return false;
    // Only now that every value has its copy may the old column go.
    return Query(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, oldName));
}
