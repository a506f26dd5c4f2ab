// What the drivers report in SQLTables, and the OLE DB words for it.
//
// SQLite's driver reports its own bookkeeping tables (sqlite_sequence,
// sqlite_stat1, ...) as "TABLE"; every name beginning with "sqlite_" is the
// engine's, so those rows become "SYSTEM TABLE".
// psqlODBC lists the tables and views of every schema of the database
// (pg_catalog and information_schema too, as "TABLE" and "VIEW", when the
// data source shows system tables) and calls a materialised view "MATVIEW".
// The system names its tables bare, so only the schemas the session searches
// belong to its database; the catalogue schemas are the engine's own; a
// materialised view is read like any view.
// SQL Server's sp_tables reports the views of sys and INFORMATION_SCHEMA as
// "VIEW"; OLE DB calls them "SYSTEM VIEW".

#include "platform/tables_schema_p.h"

#include <QSet>

namespace db::odbc {

namespace {

// Column positions fixed by SQLTables for ODBC 2 and 3 alike.
constexpr size_t kSchemaColumn = 1;
constexpr size_t kNameColumn = 2;
constexpr size_t kTypeColumn = 3;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

bool isSystemSchema(Engine engine, const QString& schema)
{
    switch (engine) {
    case Engine::PostgreSQL:
        return schema == QLatin1String("pg_catalog") || schema == QLatin1String("information_schema")
            || schema.startsWith(QLatin1String("pg_toast")) || schema.startsWith(QLatin1String("pg_temp_"));
    case Engine::SqlServer:
        return schema.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0
            || schema.compare(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

QString oleDbType(Engine engine, const QString& schema, const QString& name, const QString& type)
{
    bool system = isSystemSchema(engine, schema);
    if (engine == Engine::SQLite && name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        system = true;
    QString t = type;
    if (engine == Engine::PostgreSQL && t == QLatin1String("MATVIEW"))
        t = QStringLiteral("VIEW");
    if (system && t == QLatin1String("TABLE"))
        return QStringLiteral("SYSTEM TABLE");
    if (system && t == QLatin1String("VIEW"))
        return QStringLiteral("SYSTEM VIEW");
    return t;
}

// The schemas an unqualified name is looked up in, the implicit ones included.
QSet<QString> searchPath(SQLHDBC dbc)
{
    Result r = run(dbc, QStringLiteral("select unnest(current_schemas(true))"), {}, Reading::Rows, false);
    QSet<QString> out;
    for (size_t i = 0; i < r.rows.size(); ++i)
        out.insert(text(r.rows.variant(i, 0)));
    return out;
}

} // namespace

void toOleDbTableTypes(Engine engine, SQLHDBC dbc, Result& tables)
{
    if (tables.rows.width() <= kTypeColumn)
        return;
    const bool bySearchPath = engine == Engine::PostgreSQL;
    const QSet<QString> searched = bySearchPath ? searchPath(dbc) : QSet<QString>();
    Rows kept;
    kept.setWidth(tables.rows.width());
    for (size_t r = 0; r < tables.rows.size(); ++r) {
        const QString schema = text(tables.rows.variant(r, kSchemaColumn));
        if (bySearchPath && !searched.contains(schema))
            continue;
        const QVariant typeCell = tables.rows.variant(r, kTypeColumn);
        const QString type = text(typeCell);
        const QString mapped = oleDbType(engine, schema, text(tables.rows.variant(r, kNameColumn)), type);
        for (size_t c = 0; c < tables.rows.width(); ++c)
            kept.append(c == kTypeColumn && mapped != type ? QVariant(mapped) : tables.rows.variant(r, c));
    }
    tables.rows = std::move(kept);
}

} // namespace db::odbc
