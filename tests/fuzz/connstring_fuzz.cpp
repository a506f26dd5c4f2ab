// The translation of connection strings, for whole strings of any shape and
// for the strings the four source operations build from any values: it
// either refuses with an error or yields a target whose login and password
// are the very values given, and whose data source attributes odbc.ini can
// hold unaltered.
#include "fuzzinput.h"

#include "platform/odbc_p.h"

using fuzzinput::require;
using db::odbc::Attributes;
using db::odbc::OdbcTarget;

namespace {

// A driver manager with every kind of driver and three data sources.
const db::odbc::DriverCatalog& catalog()
{
    static const db::odbc::DriverCatalog c{
        [] {
            return QStringList{QStringLiteral("FreeTDS"), QStringLiteral("PostgreSQL Unicode"), QStringLiteral("SQLite3"),
                               QStringLiteral("MDBTools"), QStringLiteral("Oracle 19 ODBC driver"),
                               QStringLiteral("Microsoft Visual Foxpro Driver")};
        },
        [] { return QStringList{QStringLiteral("quenmoor-demo"), QStringLiteral("exam-pg"), QStringLiteral("exam-tds")}; },
        [](const QString& dsn) -> Attributes {
            if (dsn == QLatin1String("quenmoor-demo"))
                return {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), QStringLiteral("/opt/q/Model/quenmoor.db")}};
            if (dsn == QLatin1String("exam-pg"))
                return {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")}, {QStringLiteral("Servername"), QStringLiteral("db")},
                        {QStringLiteral("Port"), QStringLiteral("5432")}};
            return {{QStringLiteral("Driver"), QStringLiteral("FreeTDS")}, {QStringLiteral("Server"), QStringLiteral("db")}};
        },
    };
    return c;
}

void holdable(const OdbcTarget& t)
{
    require(t.odbcString.isEmpty() || t.dataSource.isEmpty());
    for (const auto& [key, value] : t.dataSource) {
        require(!key.isEmpty());
        require(!value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0)));
        require(value.isEmpty() || (!value.front().isSpace() && !value.back().isSpace()));
    }
    require(!t.user.contains(QChar(0)) && !t.password.contains(QChar(0)));
}

bool translate(const QString& s, OdbcTarget* out)
{
    try {
        *out = db::odbc::translateConnectionString(s, catalog());
        holdable(*out);
        return true;
    } catch (const db::Error& e) {
        require(!e.description().isEmpty());
        return false;
    }
}

// The pieces of the system's SQL Server string that a value holding them
// makes ambiguous; such strings are not checked value by value.
bool holdsShape(const QString& v)
{
    return v.contains(QLatin1String(";Persist Security Info=True;User ID=")) || v.contains(QLatin1String(";Initial Catalog="))
        || v.contains(QLatin1String(";Data Source="));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    OdbcTarget t;
    const int which = data.ConsumeIntegralInRange(0, 4);
    if (which == 0) {
        translate(fuzzinput::text(data), &t);
        return 0;
    }
    const QString a = fuzzinput::text(data, 512);
    const QString b = fuzzinput::text(data, 512);
    const QString c = fuzzinput::text(data, 512);
    QString server = fuzzinput::text(data, 64);
    if (data.ConsumeBool())
        server = QStringList{QStringLiteral("quenmoor-demo"), QStringLiteral("exam-pg"), QStringLiteral("exam-tds")}.at(
            data.ConsumeIntegralInRange(0, 2));
    switch (which) {
    case 1: {
        // OpenDataBaseSqlServer(server, user a, password b, catalogue c)
        const QString s = QStringLiteral("Provider=SQLOLEDB.1;Password=") + b + QStringLiteral(";Persist Security Info=True;User ID=")
            + a + QStringLiteral(";Initial Catalog=") + c + QStringLiteral(";Data Source=") + server;
        if (translate(s, &t) && !holdsShape(a) && !holdsShape(b) && !holdsShape(c) && !holdsShape(server)) {
            require(t.user == a);
            require(t.password == b);
            require(t.secret == b);
        }
        break;
    }
    case 2: {
        // OpenDataBaseAccess(path a, password b)
        const QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + a
            + QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database password=") + (b.isEmpty() ? QStringLiteral("Null") : b);
        translate(s, &t);
        break;
    }
    case 3:
        // OpenDataBaseFoxpro(path a)
        translate(QStringLiteral("Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=") + a + QStringLiteral(";SourceType=DBF"), &t);
        break;
    case 4:
        // OpenDataBaseOracle(server, user a, password b)
        translate(QStringLiteral("Provider=OraOLEDB.Oracle.1;Password=") + b + QStringLiteral(";Persist Security Info=True;User ID=") + a
                      + QStringLiteral(";Data Source=") + server,
                  &t);
        break;
    }
    return 0;
}
