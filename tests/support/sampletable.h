#pragma once
// A small table for the toolkit's tests, the same on both engines: 样表 with a
// key, a text, a date, a flag, a long binary column and a text that may be
// null, and four rows (two of them share the text 甲).

#include "support/dbfixture.h"

namespace testsupport {

inline const QString kSampleTable = QStringLiteral("样表");

inline void createSampleTable(TestDatabase& database)
{
    if (database.engine() == Engine::SQLite) {
        database.exec(QStringLiteral(
            "CREATE TABLE [样表] ([编号] INTEGER NOT NULL PRIMARY KEY, [名称] NVARCHAR(50) NULL,"
            " [日期] DATETIME NULL, [标志] BOOLEAN NULL, [数据] BLOB NULL, [备注] NVARCHAR(50) NULL)"));
        database.exec(QStringLiteral(
            "INSERT INTO [样表] VALUES (1, '甲', '2001-02-03 00:00:00', 1, X'0102', 'a'),"
            " (2, '乙', '2002-03-04 00:00:00', 0, NULL, NULL), (3, '甲', '2003-04-05 00:00:00', 1, NULL, 'c'),"
            " (4, 'O''Brien\"; drop table x', NULL, NULL, NULL, 'd')"));
        return;
    }
    database.exec(QStringLiteral(
        "CREATE TABLE \"样表\" (\"编号\" INTEGER NOT NULL PRIMARY KEY, \"名称\" VARCHAR(50) NULL,"
        " \"日期\" TIMESTAMP NULL, \"标志\" BOOLEAN NULL, \"数据\" BYTEA NULL, \"备注\" VARCHAR(50) NULL)"));
    database.exec(QStringLiteral(
        "INSERT INTO \"样表\" VALUES (1, '甲', '2001-02-03 00:00:00', TRUE, '\\x0102'::bytea, 'a'),"
        " (2, '乙', '2002-03-04 00:00:00', FALSE, NULL, NULL), (3, '甲', '2003-04-05 00:00:00', TRUE, NULL, 'c'),"
        " (4, 'O''Brien\"; drop table x', NULL, NULL, NULL, 'd')"));
}

// The boxes shown are exactly n "错误信息" boxes with the error icon.
inline void expectErrorBoxes(const platform::RecordingMessageBoxes& boxes, int n)
{
    ASSERT_EQ(boxes.shown.size(), n);
    for (const auto& b : boxes.shown) {
        EXPECT_EQ(b.title, QStringLiteral("错误信息"));
        EXPECT_EQ(b.icon, platform::MessageIcon::Error);
        EXPECT_EQ(b.buttons, platform::MessageButtons::Ok);
        EXPECT_FALSE(b.text.isEmpty());
    }
}

} // namespace testsupport
