// quenmoor-admin ticket-mark, run as the staff at the examination door run it.
#include "support/programs.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// Runs ticket-mark as a separate process and checks its exit status and what it prints. Each test
// goes through ticketMark(), which puts the subcommand first and hands back the status with both
// streams as text, so a case gives just the arguments that follow.
struct AdminRun {
    int status = -1;
    QString out;
    QString err;
};

AdminRun ticketMark(const QStringList& args)
{
    const testsupport::ProgramRun r
        = testsupport::runProgram(testsupport::adminProgram(), QStringList{QStringLiteral("ticket-mark")} + args);
    return {r.exitCode, r.outText(), r.errText()};
}

TEST(TicketMarkTest, PrintsTheDigestAndTheGridOfTheNumber)
{
    const AdminRun run = ticketMark({QStringLiteral("0102")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString expected = QStringLiteral(
        "d81b9ce93c866abb7f0feb747d88868c\n"
        "......XX..X\nXXX.X.XXX..\n.XXXX..X..X\nX...X..XX.X\nXX..XX.XX.X\nX.X.XXXX.XX\n"
        "X.X....XXXX\nX.XXXXXXXXX\nXX.XX.XXXX.\n...X....XX.\n.XX...X...X\nX...X.XX...\n");
    EXPECT_EQ(run.out.toStdString(), expected.toStdString());
}

TEST(TicketMarkTest, EmptyNumberHasABlankMark)
{
    // One argument that is empty still counts as a number given; the empty list in the next test
    // passes none and ends with 2.
    const AdminRun run = ticketMark({QString()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    // The digest, 12 rows and the empty piece after the final newline: 1 + 12 + 1 = 14. It is
    // asserted because at(r) below must stay in range.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.first(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    for (int r = 1; r <= 12; ++r)
        EXPECT_EQ(lines.at(r), QStringLiteral("...........")) << r;
}

TEST(TicketMarkTest, NeedsExactlyOneNumber)
{
    EXPECT_EQ(ticketMark({}).status, 2);
    EXPECT_EQ(ticketMark({QStringLiteral("0102"), QStringLiteral("0103")}).status, 2);
    const AdminRun run = ticketMark({QStringLiteral("--bogus")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("usage")));
}

} // namespace
