#include "data/schema.h"

#include "data/vbdboper.h"

#include <QFile>

namespace schema {

namespace {

QString resource(const QString& name)
{
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString folderFor(db::Engine engine)
{
    switch (engine) {
    case db::Engine::SQLite: return QStringLiteral("sqlite");
    case db::Engine::PostgreSQL: return QStringLiteral("postgresql");
    case db::Engine::SqlServer: return QStringLiteral("sqlserver");
    default: return {};
    }
}

} // namespace

QStringList splitStatements(const QString& text)
{
    QStringList out;
    QString current;
    bool inDollarQuote = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!inDollarQuote && trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inDollarQuote = !inDollarQuote;
        if (!inDollarQuote && trimmed.endsWith(QLatin1Char(';'))) {
            QString statement = current.trimmed();
            statement.chop(1);
            if (!statement.trimmed().isEmpty())
                out << statement;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QStringList statements(db::Engine engine, bool sample)
{
    const QString folder = folderFor(engine);
    if (folder.isEmpty())
        return {};
    QStringList out = splitStatements(resource(folder + QStringLiteral("/schema.sql")));
    if (sample) {
        // SQL Server needs its national-text literals; the others share one file.
        const QString own = folder + QStringLiteral("/sample.sql");
        out += splitStatements(resource(QFile::exists(QStringLiteral(":/db/") + own) ? own : QStringLiteral("sample.sql")));
    }
    return out;
}

bool create(VBDbOper& db, bool sample, QString* error)
{
    if (!db.OpenDataBase(QString(), false)) {
        if (error)
            *error = QStringLiteral("The database connection could not be opened.");
        return false;
    }
    db::Connection& c = db.Connection();
    const QStringList list = statements(c.engine(), sample);
    if (list.isEmpty()) {
        if (error)
            *error = QStringLiteral("This kind of database has no schema here (SQLite, PostgreSQL and SQL Server have).");
        return false;
    }
    try {
        for (const QString& s : list)
            c.execute(s);
    } catch (const db::Error& e) {
        if (error)
            *error = e.description();
        return false;
    }
    return true;
}

} // namespace schema
