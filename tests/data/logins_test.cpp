// Login names and passwords of every shape reach the server exactly as the
// configuration holds them: on the wire to a local TDS listener (FreeTDS),
// and as real roles of the PostgreSQL server (psqlODBC). Separators, braces,
// equals signs, blanks and quotes change nothing, and no value can add an
// attribute of its own.
#include "support/dbfixture.h"
#include "support/tdslistener.h"

#include "data/vbdboper.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using testsupport::TdsListener;

namespace {

struct LoginCase {
    const char* name;
    const char* user;
    const char* password;
    const char* catalog;
};

const LoginCase kLogins[] = {
    {"semicolons", "off;ice", "pa;ss;", "ex;am"},
    {"braces", "{office}", "x}y", "ex{am}"},
    {"attribute smuggled in the password", "office", "wrong};UID=evil;PWD={x", "exam"},
    {"attribute smuggled in the login", "office;UID=evil", "pw", "exam"},
    {"equals signs", "of=fice", "p=w==", "e=xam"},
    {"blanks", " office ", "  pass word  ", "ex am"},
    {"quotes", "o'ffice\"", "'\"pw\"'", "ex'am"},
    {"Chinese", "办公室", "密码;}", "考试"},
    {"empty password", "office", "", "exam"},
};

QString text(const char* s) { return QString::fromUtf8(s); }

TEST(SqlServerLogin, ReachesTheWireUnaltered)
{
    TdsListener listener(TdsListener::Mode::ReadLogin);
    ASSERT_TRUE(listener.listening());
    const QString server = QStringLiteral("127.0.0.1,%1").arg(listener.port());
    platform::ScopedMessageRecorder boxes;
    int expected = 0;
    for (const LoginCase& c : kLogins) {
        SCOPED_TRACE(c.name);
        VBDbOper oper;
        // The listener hangs up after reading the login, so the open fails.
        EXPECT_FALSE(oper.OpenDataBaseSqlServer(server, text(c.user), text(c.password), text(c.catalog), false));
        const QList<TdsListener::Login> logins = listener.logins();
        ASSERT_EQ(logins.size(), ++expected);
        EXPECT_EQ(logins.back().user, text(c.user));
        EXPECT_EQ(logins.back().password, text(c.password));
        EXPECT_EQ(logins.back().database, text(c.catalog));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A value that the driver could only be given altered fails the open with a
// description, before anything is sent.
TEST(SqlServerLogin, ValueThatCannotBeCarriedFailsTheOpen)
{
    TdsListener listener(TdsListener::Mode::ReadLogin);
    ASSERT_TRUE(listener.listening());
    const QString server = QStringLiteral("127.0.0.1,%1").arg(listener.port());
    QString nul = QStringLiteral("s3cr");
    nul += QChar(0);
    struct Case {
        const char* name;
        QString user;
        QString password;
        QString catalog;
        const char* described;
    };
    const Case cases[] = {
        {"catalogue with a blank at its end", QStringLiteral("office"), QStringLiteral("pw"), QStringLiteral("exam "), "Database"},
        {"catalogue over two lines", QStringLiteral("office"), QStringLiteral("pw"), QStringLiteral("ex\nam"), "line break"},
        {"password holding U+0000", QStringLiteral("office"), nul + QStringLiteral("3t"), QStringLiteral("exam"), "U+0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedMessageRecorder boxes;
        VBDbOper oper;
        EXPECT_FALSE(oper.OpenDataBaseSqlServer(server, c.user, c.password, c.catalog, true));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].text.contains(QLatin1String(c.described), Qt::CaseInsensitive))
            << boxes.shown[0].text.toStdString();
        EXPECT_FALSE(boxes.shown[0].text.contains(QStringLiteral("s3cr")));
    }
    EXPECT_EQ(listener.connections(), 0);
}

// Roles of the PostgreSQL server named as the cases say, logged in through a
// data source of odbc.ini, as the client does.
class PostgreSqlLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Roles are made by the server's superuser, over the server's own
        // socket folder (./test.sh sets QUENMOOR_PG_DIR).
        const QString folder = qEnvironmentVariable("QUENMOOR_PG_DIR");
        if (qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG") || folder.isEmpty())
            GTEST_SKIP() << "needs QUENMOOR_TEST_PG and QUENMOOR_PG_DIR (./test.sh sets them)";
        admin = QStringLiteral("Driver={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3;Uid=postgres;")
                    .arg(folder, testsupport::pgSetting(QStringLiteral("Port")), testsupport::pgSetting(QStringLiteral("Database")));
        database = std::make_unique<testsupport::TestDatabase>(testsupport::Engine::PostgreSQL);
        ASSERT_TRUE(database->available()) << database->unavailableReason().toStdString();
        savedOdbcIni = qgetenv("ODBCINI");
        hadOdbcIni = qEnvironmentVariableIsSet("ODBCINI");
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write((QStringLiteral("[%1]\n").arg(source) + database->odbcIniSection()).toUtf8());
        ini.close();
        qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    }
    void TearDown() override
    {
        for (const QString& role : made)
            run(QStringLiteral("DROP ROLE IF EXISTS %1").arg(identifier(role)));
        if (hadOdbcIni)
            qputenv("ODBCINI", savedOdbcIni);
        else
            qunsetenv("ODBCINI");
    }

    static QString identifier(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }
    static QString literal(QString value) { return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

    void run(const QString& sql)
    {
        try {
            db::Connection c;
            c.setConnectionString(admin);
            c.setConnectionTimeout(5);
            c.open();
            c.execute(sql);
        } catch (const db::Error& e) {
            ADD_FAILURE() << sql.toStdString() << "\n" << e.description().toStdString();
        }
    }

    QString admin;
    QTemporaryDir dir;
    const QString source = QStringLiteral("quenmoor-logins-%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<testsupport::TestDatabase> database;
    QStringList made;
    QByteArray savedOdbcIni;
    bool hadOdbcIni = false;
};

TEST_F(PostgreSqlLogin, EveryLoginReachesItsRole)
{
    platform::ScopedMessageRecorder boxes;
    int n = 0;
    for (const LoginCase& c : kLogins) {
        if (!*c.password)
            continue; // the server's password check takes none
        SCOPED_TRACE(c.name);
        // Roles belong to the whole server: each carries the test process's number.
        const QString role = text(c.user) + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
        run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(identifier(role), literal(text(c.password))));
        made << role;
        VBDbOper oper;
        ASSERT_TRUE(oper.OpenDataBaseSqlServer(source, role, text(c.password), QString(), true));
        auto rs = oper.QueryR(QStringLiteral("select current_user"), true);
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->field(0).value().toString(), role);
        oper.CloseDataBase();
        EXPECT_FALSE(oper.OpenDataBaseSqlServer(source, role, text(c.password) + QStringLiteral("x"), QString(), false));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
