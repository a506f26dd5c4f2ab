// The grid fillers of VBDbOper on the Qt flexible grid and data grid, over a
// real SQLite file and the real PostgreSQL server.

#include "data/vbdboper.h"
#include "platform/widgets/grids.h"
#include "support/dbfixture.h"
#include "support/sampletable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>

#include <ostream>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using testsupport::kSampleTable;

const QString kNumbers = QStringLiteral("数表");

class GridTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::createSampleTable(*database);
        database->exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 VARCHAR(20))")
                           .arg(q(kNumbers), q(QStringLiteral("号")), q(QStringLiteral("文"))));
        QStringList rows;
        for (int i = 1; i <= 100; ++i)
            rows << QStringLiteral("(%1, '第%1行')").arg(i);
        database->exec(QStringLiteral("INSERT INTO %1 VALUES %2").arg(q(kNumbers), rows.join(QStringLiteral(", "))));
        flex.resize(400, 300);
        flex.show();
        data.resize(400, 300);
        data.show();
    }

    QString q(const QString& name) const { return oper->QuoteName(name); }
    QString selectAll(const QString& table, const QString& condition = {}) const
    {
        return QStringLiteral("select * from ") + q(table) + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
    }
    QString numbersUpTo(int n) const
    {
        return selectAll(kNumbers, q(QStringLiteral("号")) + QStringLiteral(" <= ") + QString::number(n))
            + QStringLiteral(" order by ") + q(QStringLiteral("号"));
    }

    platform::widgets::FlexGrid flex;
    platform::widgets::DataGrid data;
};

// ---- DataGridShow ----

TEST_P(GridTest, DataGridCaptionCountsTheRecords)
{
    const struct {
        const char* name;
        int rows;
        const char16_t* caption;
    } cases[] = {{"TwelveRows", 12, u"共12条记录。"}, {"NoRows", 0, u"共0条记录。"}, {"OneRow", 1, u"共1条记录。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Recordset rs;
        oper->DataGridShow(data, numbersUpTo(c.rows), &rs, true);
        EXPECT_EQ(data.Caption(), QString::fromUtf16(c.caption));
        EXPECT_EQ(data.findChild<QLabel*>(QStringLiteral("caption"))->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(data.model()->rowCount(), c.rows);
        EXPECT_EQ(data.model()->columnCount(), 2);
        EXPECT_EQ(rs.recordCount(), c.rows) << "the caller's recordset holds the result shown";
    }
    EXPECT_EQ(data.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("文"));
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(GridTest, DataGridShowsTheRowsButNoLongBinaryColumn)
{
    oper->DataGridShow(data, selectAll(kSampleTable) + QStringLiteral(" order by ") + q(QStringLiteral("编号")));
    ASSERT_EQ(data.model()->columnCount(), 5);
    EXPECT_EQ(data.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("标志"));
    EXPECT_EQ(data.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("备注"));
    EXPECT_EQ(data.model()->index(0, 1).data().toString(), QStringLiteral("甲"));
    EXPECT_EQ(data.model()->index(0, 3).data().toString(), QStringLiteral("True"));
    EXPECT_EQ(data.model()->index(1, 4).data().toString(), QString()) << "null shows empty";
    EXPECT_EQ(data.Caption(), QStringLiteral("共4条记录。"));
}

TEST_P(GridTest, DataGridFailingQueryChangesNothing)
{
    oper->DataGridShow(data, numbersUpTo(3));
    for (const bool prompt : {false, true}) {
        boxes->shown.clear();
        oper->DataGridShow(data, selectAll(QStringLiteral("无此表")), nullptr, prompt);
        EXPECT_EQ(data.Caption(), QStringLiteral("共3条记录。"));
        EXPECT_EQ(data.model()->rowCount(), 3);
        testsupport::expectErrorBoxes(*boxes, prompt ? 1 : 0);
    }
}

// ---- MSHFlexGridShow ----

TEST_P(GridTest, FlexGridBindsTheRowsUnderTheirNames)
{
    db::Recordset rs;
    oper->MSHFlexGridShow(flex, selectAll(kSampleTable) + QStringLiteral(" order by ") + q(QStringLiteral("编号")), &rs);
    EXPECT_EQ(flex.Tag(), QStringLiteral("1"));
    EXPECT_EQ(flex.Rows(), 5);
    EXPECT_EQ(flex.Cols(), 6) << "five columns shown, the long binary one not";
    EXPECT_EQ(flex.TextMatrix(0, 0), QString());
    EXPECT_EQ(flex.TextMatrix(0, 1), QStringLiteral("编号"));
    EXPECT_EQ(flex.TextMatrix(0, 5), QStringLiteral("备注"));
    EXPECT_EQ(flex.TextMatrix(1, 2), QStringLiteral("甲"));
    EXPECT_EQ(flex.TextMatrix(2, 4), QStringLiteral("False"));
    EXPECT_EQ(flex.TextMatrix(4, 2), QStringLiteral("O'Brien\"; drop table x"));
    EXPECT_EQ(flex.TextMatrix(4, 5), QStringLiteral("d"));
    EXPECT_EQ(flex.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称")) << "row 0 is the header";
    EXPECT_EQ(rs.recordCount(), 4);
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(GridTest, FlexGridOfNoRowsShowsTheHeaderWithoutTheLongBinaryColumn)
{
    oper->MSHFlexGridShow(flex, numbersUpTo(100));
    oper->MSHFlexGridShow(flex, selectAll(kSampleTable, QStringLiteral("1=0")));
    EXPECT_EQ(flex.Tag(), QStringLiteral("0"));
    EXPECT_EQ(flex.Rows(), 2);
    ASSERT_EQ(flex.Cols(), 6) << "one header column fewer than the table's six";
    const QStringList names{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("日期"), QStringLiteral("标志"),
                            QStringLiteral("备注")};
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(flex.TextMatrix(0, c), names[c - 1]);
        EXPECT_EQ(flex.TextMatrix(1, c), QString());
    }
    EXPECT_EQ(flex.TextMatrix(0, 0), QString());
    EXPECT_EQ(flex.TextMatrix(1, 0), QString());
    EXPECT_EQ(flex.model()->rowCount(), 1);
    EXPECT_EQ(flex.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("备注"));
}

TEST_P(GridTest, FlexGridKeepsItsScrollPositionForANewResult)
{
    oper->MSHFlexGridShow(flex, numbersUpTo(100));
    ASSERT_EQ(flex.TopRow(), 1);
    flex.setTopRow(40);
    ASSERT_EQ(flex.TopRow(), 40);
    oper->MSHFlexGridShow(flex, numbersUpTo(90));
    EXPECT_EQ(flex.Rows(), 91);
    EXPECT_EQ(flex.TopRow(), 40);
    QApplication::processEvents();
    EXPECT_EQ(flex.rowAt(0), 39) << "grid row 40 is the first row in view";
    EXPECT_EQ(flex.TextMatrix(40, 2), QStringLiteral("第40行"));
}

TEST_P(GridTest, FlexGridFailingQueryChangesNothing)
{
    oper->MSHFlexGridShow(flex, numbersUpTo(100));
    flex.setTopRow(40);
    for (const bool prompt : {false, true}) {
        SCOPED_TRACE(prompt ? "prompted" : "silent");
        boxes->shown.clear();
        flex.setTag(QStringLiteral("kept"));
        db::Recordset rs;
        oper->MSHFlexGridShow(flex, selectAll(QStringLiteral("无此表")), &rs, prompt);
        EXPECT_EQ(flex.Tag(), QStringLiteral("kept"));
        EXPECT_EQ(flex.Rows(), 101);
        EXPECT_EQ(flex.Cols(), 3);
        EXPECT_EQ(flex.TopRow(), 40);
        EXPECT_EQ(flex.TextMatrix(100, 2), QStringLiteral("第100行"));
        EXPECT_EQ(rs.state(), 0);
        testsupport::expectErrorBoxes(*boxes, prompt ? 1 : 0);
    }
}

QUENMOOR_ON_BOTH_ENGINES(GridTest);

// ---- the flexible grid's cells ----

TEST(FlexGridCells, NewGridHasTheFixedRowAndColumnAndOneCell)
{
    platform::widgets::FlexGrid g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.TopRow(), 1);
    g.setTextMatrix(1, 1, QStringLiteral("x"));
    EXPECT_EQ(g.model()->index(0, 0).data().toString(), QStringLiteral("x"));
}

TEST(FlexGridCells, CountsKeepTheCellsThatRemain)
{
    platform::widgets::FlexGrid g;
    g.setRows(4);
    g.setCols(3);
    g.setTextMatrix(0, 2, QStringLiteral("head"));
    g.setTextMatrix(3, 0, QStringLiteral("side"));
    g.setTextMatrix(3, 2, QStringLiteral("far"));
    g.setTextMatrix(1, 1, QStringLiteral("near"));
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("head"));
    EXPECT_EQ(g.model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("side"));
    g.setRows(2);
    g.setCols(2);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("near"));
    g.setRows(4);
    g.setCols(3);
    EXPECT_EQ(g.TextMatrix(3, 2), QString()) << "a cell cut off comes back empty";
    EXPECT_EQ(g.TextMatrix(0, 2), QString());
    g.setTextMatrix(9, 9, QStringLiteral("outside"));
    EXPECT_EQ(g.TextMatrix(9, 9), QString());
    g.setRows(0);
    EXPECT_EQ(g.Rows(), 1);
}

TEST(FlexGridCells, UnopenedRecordsetIsRefusedAndTheGridKept)
{
    platform::widgets::FlexGrid g;
    g.setTextMatrix(1, 1, QStringLiteral("x"));
    EXPECT_THROW(g.setRecordset(db::Recordset()), db::Error);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("x"));
    platform::widgets::DataGrid d;
    EXPECT_THROW(d.setDataSource(db::Recordset()), db::Error);
}

} // namespace
