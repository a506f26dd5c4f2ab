// Every open gives up after about its five seconds when the server accepts
// the connection and never answers, on every driver, whichever way the
// connection string reaches it. The bounds below are generous: they tell a
// wait that ends from one that does not.
#include "support/dbfixture.h"
#include "support/tdslistener.h"

#include "data/vbdboper.h"

#include <QElapsedTimer>

using testsupport::TdsListener;

namespace {

constexpr qint64 kGenerousMs = 25000;

TEST(OpenAgainstASilentServer, EndsWithTheConnectionFailure)
{
    TdsListener silent(TdsListener::Mode::Silent);
    ASSERT_TRUE(silent.listening());
    const QString port = QString::number(silent.port());
    struct Case {
        const char* name;
        std::function<bool(VBDbOper&)> open;
    };
    const Case cases[] = {
        {"SQL Server through FreeTDS, as start-up opens it",
         [&](VBDbOper& o) { return o.OpenDataBaseSqlServer(QStringLiteral("127.0.0.1,") + port, QStringLiteral("office"),
                                                           QStringLiteral("pw"), QStringLiteral("exam"), true); }},
        // Left to choose its protocol, FreeTDS falls back to a login that
        // keeps no time-out of its own.
        {"a FreeTDS string of the caller's own",
         [&](VBDbOper& o) {
             return o.OpenDataBase(QStringLiteral("Driver=FreeTDS;Server=127.0.0.1;Port=%1;UID=office;PWD=pw;").arg(port), true);
         }},
        {"a psqlODBC string of the caller's own",
         [&](VBDbOper& o) {
             return o.OpenDataBase(
                 QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=exam;Uid=office;Pwd=pw;").arg(port), true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedMessageRecorder boxes;
        VBDbOper oper;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(c.open(oper));
        EXPECT_LT(timer.elapsed(), kGenerousMs);
        EXPECT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(oper.Connection().state(), 0);
    }
    EXPECT_GE(silent.connections(), int(std::size(cases)));
}

TEST(QueryTimeout, ComesFromTheSettingAndIsThirtySecondsWithoutIt)
{
    const QByteArray saved = qgetenv("QUENMOOR_QUERY_TIMEOUT");
    const bool had = qEnvironmentVariableIsSet("QUENMOOR_QUERY_TIMEOUT");
    struct Case { const char* name; const char* setting; int seconds; };
    const Case cases[] = {
        {"not set", nullptr, 30}, {"set", "7", 7}, {"no limit", "0", 0}, {"not a number", "soon", 30}, {"negative", "-3", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting)
            qputenv("QUENMOOR_QUERY_TIMEOUT", c.setting);
        else
            qunsetenv("QUENMOOR_QUERY_TIMEOUT");
        testsupport::TestDatabase database(testsupport::Engine::SQLite);
        db::Connection conn;
        conn.setConnectionString(database.connectionString());
        conn.open();
        EXPECT_EQ(conn.queryTimeout(), c.seconds);
    }
    if (had)
        qputenv("QUENMOOR_QUERY_TIMEOUT", saved);
    else
        qunsetenv("QUENMOOR_QUERY_TIMEOUT");
}

} // namespace
