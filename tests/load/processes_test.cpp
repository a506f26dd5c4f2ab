// The load generator with its applicants spread over worker processes: the
// workers run their rounds at the same time, and the parent checks the rows
// of all of them.
#include "support/dbfixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(LoadProcesses, WorkersRunTogetherAndEveryRowIsChecked)
{
    if (qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG"))
        GTEST_SKIP() << "QUENMOOR_TEST_PG is not set (./test.sh sets it)";
    testsupport::TestDatabase database(testsupport::Engine::PostgreSQL);
    ASSERT_TRUE(database.available()) << database.unavailableReason().toStdString();

    QProcess load;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), testsupport::pgSetting(QStringLiteral("Pwd")));
    load.setProcessEnvironment(env);
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(QStringLiteral(QUENMOOR_LOAD_BINARY),
               {QStringLiteral("--port"), testsupport::pgSetting(QStringLiteral("Port")), QStringLiteral("--database"),
                testsupport::pgSetting(QStringLiteral("Database")), QStringLiteral("--user"),
                testsupport::pgSetting(QStringLiteral("Uid")), QStringLiteral("--schema"), database.schemaName(),
                QStringLiteral("--applicants"), QStringLiteral("6"), QStringLiteral("--processes"), QStringLiteral("3"),
                QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--rounds"), QStringLiteral("2"),
                QStringLiteral("--photo-kb"), QStringLiteral("20"), QStringLiteral("--race"), QStringLiteral("0")});
    ASSERT_TRUE(load.waitForFinished(120000));
    const std::string output = load.readAll().toStdString();
    // A failed check (workers that ran one after another, a row that does
    // not hold its last submission, a failed step) ends it with status 1.
    EXPECT_EQ(load.exitCode(), 0) << output;
    EXPECT_NE(output.find("round 2, 6 applicants"), std::string::npos) << output;
    EXPECT_NE(output.find("all checks passed"), std::string::npos) << output;
}

} // namespace
