// Two clients register the same new number at the same moment: each is a
// quenmoor login window in a process of its own, started from this test
// executable. Both find no row when the number is left and again when they
// log in; the database's key on 身份证号码 lets one insert win. The test holds
// a transaction with an uncommitted row for that number while the two log in,
// so that both look-ups find nothing and both inserts wait; rolling it back
// lets them race.
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "app/passwords.h"
#include "app/startup.h"
#include "appfolder_support.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "support/dbfixture.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

const QString kPromptNewApplicant = QStringLiteral("提示:欢迎报名,请确认密码后登录！");
const QString kPromptRegistrationFailed = QStringLiteral("提示:申请帐户失败,请联系人事部门！");
const QString kNumber = QStringLiteral("150102199505051234");

void say(const QString& line)
{
    std::fputs(("RACE " + line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The boxes of the child, each with the prompt shown at that moment.
class ReportingBoxes : public platform::MessageBoxes {
public:
    QLabel* prompt = nullptr;
    platform::MessageAnswer show(const QString& text, const QString& title, platform::MessageIcon,
                                 platform::MessageButtons) override
    {
        say(QStringLiteral("box ") + title + QLatin1Char('|') + (prompt ? prompt->text() : QString()));
        say(QStringLiteral("boxtext ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return platform::MessageAnswer::Ok;
    }
};

// One client. Runs only when started by the race test below.
TEST(RaceChild, Register)
{
    if (qEnvironmentVariableIsEmpty("QUENMOOR_RACE_APP_DIR"))
        GTEST_SKIP() << "started by RegistrationRace only";
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString password = qEnvironmentVariable("QUENMOOR_RACE_PASSWORD");
    const QString go = qEnvironmentVariable("QUENMOOR_RACE_GO");

    ReportingBoxes boxes;
    platform::setMessageBoxes(&boxes);
    VBDbOper oper;
    ASSERT_EQ(startup::run(winpath::fromNative(qEnvironmentVariable("QUENMOOR_RACE_APP_DIR")), boxes, oper),
              startup::Outcome::Ready);
    frmLogin w(oper);
    boxes.prompt = w.findChild<QLabel*>(QStringLiteral("Label1"));
    bool handedOver = false;
    QObject::connect(&w, &frmLogin::handedOver, [&handedOver] { handedOver = true; });
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* t1 = w.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* t2 = w.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* t3 = w.findChild<QLineEdit*>(QStringLiteral("Text3"));
    QTest::keyClicks(t1, kNumber);
    QTest::keyClick(t1, Qt::Key_Return);
    QTest::keyClicks(t2, password);
    QTest::keyClick(t2, Qt::Key_Return);
    QTest::keyClicks(t3, password);
    say(QStringLiteral("ready ") + boxes.prompt->text());

    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(go) && !deadline.hasExpired())
        QThread::msleep(5);
    say(QStringLiteral("logging-in"));
    QTest::keyClick(t3, Qt::Key_Return);
    say(QStringLiteral("prompt ") + boxes.prompt->text());
    say(QStringLiteral("handedover ") + (handedOver ? QStringLiteral("1") : QStringLiteral("0")));
    platform::setMessageBoxes(nullptr);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmMain*>(top))
            delete top;
    }
}

struct ChildResult {
    QString ready;
    QString prompt;
    bool handedOver = false;
    QStringList boxes;
    QString output;
};

ChildResult parse(const QString& output)
{
    ChildResult r;
    r.output = output;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("RACE ")))
            continue;
        const QString rest = line.mid(5);
        if (rest.startsWith(QLatin1String("ready ")))
            r.ready = rest.mid(6);
        else if (rest.startsWith(QLatin1String("prompt ")))
            r.prompt = rest.mid(7);
        else if (rest.startsWith(QLatin1String("handedover ")))
            r.handedOver = rest.mid(11) == QLatin1String("1");
        else if (rest.startsWith(QLatin1String("box ")))
            r.boxes << rest.mid(4);
    }
    return r;
}

class RegistrationRace : public ::testing::TestWithParam<Engine> {};

TEST_P(RegistrationRace, TwoClientsRegisteringOneNumberLeaveOneRowAndTheLoserIsTold)
{
    TestDatabase database(GetParam());
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    database.loadSchema(false);
    apptest::useProcessOdbcIni();
    apptest::AppFolder folder;
    folder.writeOdbcIni(database);
    folder.writeConfig(database);
    const QString go = folder.nativePath() + QStringLiteral("/go");
    // Two start-ups making Model/Temp at the same moment trip over each other
    // (the second mkdir finds the folder made meanwhile and reports it); the
    // folder is made beforehand so that the race is the registration's alone.
    ASSERT_TRUE(QDir().mkpath(folder.modelFile(QStringLiteral("Temp"))));

    // The barrier: a row for the number, inserted and not committed.
    db::Connection barrier;
    barrier.setConnectionString(database.connectionString());
    barrier.open();
    barrier.execute(GetParam() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    barrier.execute(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\") VALUES (?)"), {db::Param::textValue(kNumber)});

    const QStringList passwordsTyped = {QStringLiteral("first-pw"), QStringLiteral("second-pw")};
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString& pw : passwordsTyped) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("ODBCINI"));
        env.insert(QStringLiteral("QUENMOOR_RACE_APP_DIR"), folder.nativePath());
        env.insert(QStringLiteral("QUENMOOR_RACE_PASSWORD"), pw);
        env.insert(QStringLiteral("QUENMOOR_RACE_GO"), go);
        // The driver's exit-time memory is out of reach of the child's leak check.
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RaceChild.Register")});
        ASSERT_TRUE(p->waitForStarted(30000));
        children.push_back(std::move(p));
    }

    // Both have left the number field and typed their passwords.
    std::vector<QString> output(children.size());
    const auto readUntil = [&](std::size_t i, const QString& marker, int ms) {
        QElapsedTimer t;
        t.start();
        while (!output[i].contains(marker) && t.elapsed() < ms) {
            children[i]->waitForReadyRead(200);
            output[i] += QString::fromUtf8(children[i]->readAllStandardOutput());
            if (children[i]->state() == QProcess::NotRunning)
                break;
        }
        return output[i].contains(marker);
    };
    for (std::size_t i = 0; i < children.size(); ++i)
        ASSERT_TRUE(readUntil(i, QStringLiteral("RACE ready"), 60000)) << output[i].toStdString();

    QFile(go).open(QIODevice::WriteOnly);
    // Let both log in and reach their inserts, which wait for the barrier.
    if (GetParam() == Engine::PostgreSQL) {
        QElapsedTimer t;
        t.start();
        qint64 waiting = 0;
        while (waiting < 2 && t.elapsed() < 30000) {
            db::Recordset rs;
            // Only the sessions our barrier blocks: other tests share the server.
            rs.open(barrier, QStringLiteral("SELECT count(*) AS n FROM pg_stat_activity "
                                            "WHERE pg_backend_pid() = ANY(pg_blocking_pids(pid))"));
            waiting = rs.field(QStringLiteral("n")).value().toLongLong();
            QThread::msleep(20);
        }
        EXPECT_EQ(waiting, 2) << "both inserts wait for the barrier";
    } else {
        // SQLite shows no waiting statement: give both, once they log in, time
        // to look the number up, hash the password and reach the insert.
        for (std::size_t i = 0; i < children.size(); ++i)
            ASSERT_TRUE(readUntil(i, QStringLiteral("RACE logging-in"), 60000)) << output[i].toStdString();
        QThread::msleep(3000);
    }
    barrier.execute(QStringLiteral("ROLLBACK"));

    std::vector<ChildResult> results;
    for (std::size_t i = 0; i < children.size(); ++i) {
        ASSERT_TRUE(children[i]->waitForFinished(60000));
        output[i] += QString::fromUtf8(children[i]->readAllStandardOutput());
        results.push_back(parse(output[i]));
        EXPECT_EQ(results[i].ready, kPromptNewApplicant) << "both found no row when the number was left";
    }

    const int winners = (results[0].handedOver ? 1 : 0) + (results[1].handedOver ? 1 : 0);
    ASSERT_EQ(winners, 1) << output[0].toStdString() << "\n" << output[1].toStdString();
    const std::size_t winner = results[0].handedOver ? 0 : 1;
    const ChildResult& loser = results[1 - winner];
    EXPECT_TRUE(results[winner].boxes.isEmpty()) << results[winner].output.toStdString();
    EXPECT_EQ(loser.prompt, kPromptRegistrationFailed);
    ASSERT_EQ(loser.boxes.size(), 1) << loser.output.toStdString();
    EXPECT_TRUE(loser.boxes[0].startsWith(QStringLiteral("错误信息|")));
    EXPECT_NE(loser.boxes[0], QStringLiteral("错误信息|") + kPromptRegistrationFailed) << "the box comes first";

    VBDbOper reader;
    ASSERT_TRUE(reader.OpenDataBase(database.connectionString(), false));
    db::Recordset rs;
    ASSERT_TRUE(reader.Query(QStringLiteral("select \"登录密码\" from \"考生\""), &rs, false));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_TRUE(passwords::matches(passwordsTyped[static_cast<qsizetype>(winner)], rs.field(0).value().toString()))
        << "the row is the winner's";
}

QUENMOOR_ON_BOTH_ENGINES(RegistrationRace);

} // namespace
