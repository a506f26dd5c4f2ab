// quenmoor-admin ticket-preview refuses what it cannot do with a clear
// message and its own exit status, and writes no file then.
#include "support/dbfixture.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs ticket-preview and the applicants export as separate processes and checks the exit status
// and the message for each way they can fail. The table of refusals drives one parameterized test,
// which fills in the placeholders of a row, runs the program and then looks for files left behind.
// The help text and paths that cannot be written have tests of their own, the latter with an
// applicant in the database so that the run gets as far as the file.
struct RefusalCase {
    const char* name;
    // {dir} stands for the temporary folder of the run; both placeholders are replaced inside a
    // longer argument too, so {dir}/t.png becomes a full path.
    QStringList args;  // after "ticket-preview"; {db} stands for a reachable database
    int status;
    const char* says;  // part of the message on stderr
};

class TicketPreviewRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TicketPreviewRefusalTest, ExitsWithItsStatusAndSaysWhy)
{
    // Each case has a new folder, so anything found in it at the end was written by this run. The
    // database must therefore keep its own file elsewhere.
    QTemporaryDir folder;
    testsupport::TestDatabase database(testsupport::Engine::SQLite);
    database.loadSchema(true);
    QStringList args{QStringLiteral("ticket-preview")};
    // Taken by value because replace() changes the string in place, and the parameter is const.
    for (QString a : GetParam().args) {
        a.replace(QStringLiteral("{db}"), database.connectionString());
        a.replace(QStringLiteral("{dir}"), folder.path());
        args << a;
    }
    const testsupport::ProgramRun run = testsupport::runProgram(testsupport::adminProgram(), args);
    EXPECT_EQ(run.exitCode, GetParam().status) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QString::fromUtf8(GetParam().says))) << run.errText().toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "no file written";
}

// The status tells the stage that failed: 2 for the arguments, 3 for opening the database, 5 for
// an applicant who is not there. A row should have one thing wrong, or another refusal may come
// first. The dpi of 86 is one below the lowest accepted value, 87, so it tests the edge of the
// range.
const RefusalCase kRefusals[] = {
    {"NoOptions", {}, 2, "--odbc, --id and --out are needed"},
    {"NoId", {QStringLiteral("--odbc"), QStringLiteral("{db}"), QStringLiteral("--out"), QStringLiteral("{dir}/t.png")}, 2,
     "--odbc, --id and --out are needed"},
    {"OtherSuffix", {QStringLiteral("--odbc"), QStringLiteral("{db}"), QStringLiteral("--id"), QStringLiteral("1"),
                     QStringLiteral("--out"), QStringLiteral("{dir}/t.jpg")}, 2, ".pdf or a .png"},
    {"DpiNotANumber", {QStringLiteral("--odbc"), QStringLiteral("{db}"), QStringLiteral("--id"), QStringLiteral("1"),
                       QStringLiteral("--out"), QStringLiteral("{dir}/t.png"), QStringLiteral("--dpi"), QStringLiteral("x")},
     2, "--dpi"},
    {"DpiTooLowForTheMark", {QStringLiteral("--odbc"), QStringLiteral("{db}"), QStringLiteral("--id"), QStringLiteral("1"),
                             QStringLiteral("--out"), QStringLiteral("{dir}/t.png"), QStringLiteral("--dpi"), QStringLiteral("86")},
     2, "from 87 to 1200"},
    {"UnknownOption", {QStringLiteral("--bogus")}, 2, "usage"},
    {"NoSuchDriver", {QStringLiteral("--odbc"), QStringLiteral("Driver={No Such Driver}"), QStringLiteral("--id"),
                      QStringLiteral("1"), QStringLiteral("--out"), QStringLiteral("{dir}/t.png")}, 3,
     "cannot open the database"},
    {"NoSuchApplicant", {QStringLiteral("--odbc"), QStringLiteral("{db}"), QStringLiteral("--id"), QStringLiteral("nobody"),
                         QStringLiteral("--out"), QStringLiteral("{dir}/t.png")}, 5, "no applicant has the ID number nobody"},
};

// The row's name ends the test's name, as in
// Arguments/TicketPreviewRefusalTest.ExitsWithItsStatusAndSaysWhy/NoId. GoogleTest needs these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Arguments, TicketPreviewRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

TEST(TicketPreviewHelpTest, NamesItsOptionsAndWhatTheFilesHold)
{
    const testsupport::ProgramRun run
        = testsupport::runProgram(testsupport::adminProgram(), {QStringLiteral("ticket-preview"), QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.outText().startsWith(QStringLiteral("Usage: quenmoor-admin ticket-preview --odbc"))) << run.outText().toStdString();
    EXPECT_TRUE(run.outText().contains(QStringLiteral("printed page"))) << run.outText().toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.errText().toStdString();
}

TEST(TicketPreviewWriteTest, FileThatCannotBeWrittenIsSaid)
{
    QTemporaryDir folder;
    testsupport::TestDatabase database(testsupport::Engine::SQLite);
    database.loadSchema(true);
    // The run asks for A1, so this row must exist; without it the program would end with 5 for an
    // unknown applicant and never try to write.
    database.exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"考场编号\", \"座位号\") VALUES ('A1', 'x', 1, 5)"));
    // The reason names what is wrong with the folder (Qt's own says "Not a
    // directory" for one that is missing).
    QFile plain(folder.filePath(QStringLiteral("a file")));
    // The file has to exist on disk, or the second case below would meet a missing folder instead
    // of a plain file in the folder's place.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Each pair is a path below the temporary folder and the reason expected for it. The reason
    // holds the full path of the parent, not of the picture: for "a file/t.pdf" it names "a file".
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("no such folder/t.png"), QStringLiteral("there is no folder ") + folder.filePath(QStringLiteral("no such folder"))},
        {QStringLiteral("a file/t.pdf"), folder.filePath(QStringLiteral("a file")) + QStringLiteral(" is not a folder")},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name.toStdString());
        const testsupport::ProgramRun run = testsupport::runProgram(
            testsupport::adminProgram(), {QStringLiteral("ticket-preview"), QStringLiteral("--odbc"), database.connectionString(),
                                          QStringLiteral("--id"), QStringLiteral("A1"), QStringLiteral("--out"), folder.filePath(name)});
        EXPECT_EQ(run.exitCode, 6);
        EXPECT_TRUE(run.errText().contains(QStringLiteral("cannot write"))) << run.errText().toStdString();
        EXPECT_TRUE(run.errText().contains(reason)) << run.errText().toStdString();
    }

    // So do the exports'.
    for (const QString& name : {QStringLiteral("no such folder/a.csv"), QStringLiteral("no such folder/a.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        const testsupport::ProgramRun run = testsupport::runProgram(
            testsupport::adminProgram(), {QStringLiteral("applicants"), QStringLiteral("export"), folder.filePath(name),
                                          QStringLiteral("--odbc"), database.connectionString()});
        // The exports give a file that cannot be written status 5, where ticket-preview gives 6;
        // the wording of the reason is what they share.
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_TRUE(run.errText().contains(QStringLiteral("there is no folder"))) << run.errText().toStdString();
    }
}

} // namespace
