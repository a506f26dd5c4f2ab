// VBDbOper's transactions on both engines: what a transaction keeps when it
// commits, and that it keeps nothing when rolled back or when one of its
// statements fails.
#include "support/dbfixture.h"

namespace {

using testsupport::EngineTest;

// Runs each test against a fresh table t holding the single row 1=old, changes it through the
// fixture's oper, and compares the outcome with rows(). That helper reads over a second
// connection, so it shows what was really committed and not what oper's own session still has
// pending. The tests therefore call it only once the transaction has ended.
class TransactionsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the statements below would still run.
        if (IsSkipped())
            return;
        ASSERT_TRUE(oper->Query(QStringLiteral("create table t (a integer primary key, b varchar(20))")));
        ASSERT_TRUE(oper->Query(QStringLiteral("insert into t values (1, 'old')")));
    }
    // The rows of t as "a=b" texts, read on a connection of its own.
    QStringList rows()
    {
        VBDbOper other;
        // The placeholder text matches no expected list, so a failed connection fails the test
        // instead of passing for an empty table.
        if (!other.OpenDataBase(database->connectionString(), false))
            return {QStringLiteral("<no connection>")};
        auto rs = other.QueryR(QStringLiteral("select a, b from t order by a"));
        QStringList out;
        for (; rs && !rs->eof(); rs->moveNext())
            out << rs->field(0).value().toString() + QLatin1Char('=') + rs->field(1).value().toString();
        return out;
    }
};

TEST_P(TransactionsTest, CommitKeepsEveryStatement)
{
    ASSERT_TRUE(oper->BeginTrans());
    EXPECT_TRUE(oper->Connection().inTransaction());
    ASSERT_TRUE(oper->Query(QStringLiteral("update t set b = 'new' where a = 1")));
    ASSERT_TRUE(oper->Query(QStringLiteral("insert into t values (2, 'two')")));
    ASSERT_TRUE(oper->CommitTrans());
    EXPECT_FALSE(oper->Connection().inTransaction());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1=new"), QStringLiteral("2=two")}));
    // Autocommit again afterwards.
    ASSERT_TRUE(oper->Query(QStringLiteral("insert into t values (3, 'three')")));
    // The second connection sees row 3 without any commit call, which proves that the insert was
    // committed by itself.
    EXPECT_EQ(rows().size(), 3);
}

TEST_P(TransactionsTest, RollbackKeepsNothing)
{
    ASSERT_TRUE(oper->BeginTrans());
    ASSERT_TRUE(oper->Query(QStringLiteral("update t set b = 'new' where a = 1")));
    ASSERT_TRUE(oper->Query(QStringLiteral("insert into t values (2, 'two')")));
    oper->RollbackTrans();
    EXPECT_FALSE(oper->Connection().inTransaction());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1=old")});
}

TEST_P(TransactionsTest, AFailedStatementThenRollbackKeepsNothing)
{
    ASSERT_TRUE(oper->BeginTrans());
    ASSERT_TRUE(oper->Query(QStringLiteral("update t set b = 'new' where a = 1")));
    // SetUp already stored key 1, so the primary key refuses this row. The update before it
    // succeeded, and the rollback must undo that too.
    EXPECT_FALSE(oper->Query(QStringLiteral("insert into t values (1, 'same key')")));
    oper->RollbackTrans();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1=old")});
}

TEST_P(TransactionsTest, CommitOrRollbackWithoutBeginAndABeginTwice)
{
    EXPECT_FALSE(oper->CommitTrans());
    oper->RollbackTrans(); // nothing to end: no failure
    ASSERT_TRUE(oper->BeginTrans());
    // The refused second begin must leave the first transaction open, so the commit below still
    // succeeds.
    EXPECT_FALSE(oper->BeginTrans());
    EXPECT_TRUE(oper->CommitTrans());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

QUENMOOR_ON_BOTH_ENGINES(TransactionsTest);

} // namespace
