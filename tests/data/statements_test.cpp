// Typed INSERT, UPDATE and duplicate test of the data access object, on a
// real SQLite file and on the real PostgreSQL server. The applicant table
// comes from the project's schema; a small table of its own, 样表, carries a
// column of every kind the type words tell apart.

#include "data/vbdboper.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <optional>
#include <string>

using testsupport::Engine;

namespace {

const QString kApplicants = QStringLiteral("考生");
const QString kSample = QStringLiteral("样表");
const QString kId = QStringLiteral("身份证号码");
const QString kPassword = QStringLiteral("登录密码");
const QString kName = QStringLiteral("姓名");

// A stored value as the tests compare it: nullopt for null, flags as
// "True"/"False", everything else as the text the driver gives.
using Stored = std::optional<QString>;

Stored asStored(const db::Field& f)
{
    const QVariant v = f.value();
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

std::string show(const Stored& s)
{
    return s ? "\"" + s->toStdString() + "\"" : std::string("null");
}

BoundCondition where(const QString& text, db::Params params = {})
{
    return BoundCondition{text, std::move(params)};
}

class StatementTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        database->loadSchema();
        if (GetParam() == Engine::SQLite) {
            database->exec(QStringLiteral(
                "CREATE TABLE [样表] ([编号] INTEGER NOT NULL PRIMARY KEY, [名称] NVARCHAR(50) NULL,"
                " [数量] INTEGER NULL, [金额] NUMERIC(10,2) NULL, [日期] DATETIME NULL,"
                " [标志] BOOLEAN NULL DEFAULT 0, [数据] BLOB NULL, [必填] INTEGER NOT NULL DEFAULT 0,"
                " [备注] NVARCHAR(50) NULL DEFAULT '默认')"));
        } else {
            database->exec(QStringLiteral(
                "CREATE TABLE \"样表\" (\"编号\" INTEGER NOT NULL PRIMARY KEY, \"名称\" VARCHAR(50) NULL,"
                " \"数量\" INTEGER NULL, \"金额\" NUMERIC(10,2) NULL, \"日期\" TIMESTAMP NULL,"
                " \"标志\" BOOLEAN NULL DEFAULT FALSE, \"数据\" BYTEA NULL, \"必填\" INTEGER NOT NULL DEFAULT 0,"
                " \"备注\" VARCHAR(50) NULL DEFAULT '默认')"));
        }
        boxes->shown.clear();
    }

    QString q(const QString& name) const { return oper->QuoteName(name); }

    // The engine's spelling of the same statement.
    QString perEngine(const QString& sqlite, const QString& postgresql) const
    {
        return GetParam() == Engine::SQLite ? sqlite : postgresql;
    }

    // Puts a row into 样表 with the given 编号 and 名称, the rest at their defaults.
    void addSampleRow(int key, const QString& name = QStringLiteral("旧"))
    {
        QStringList cols;
        for (const char16_t* c : {u"编号", u"名称", u"数量", u"金额", u"日期", u"标志", u"数据"})
            cols << q(QString::fromUtf16(c));
        const QString values = QStringLiteral("%1, '%2', 5, 1.25, '2001-02-03 00:00:00', %3, %4")
                                   .arg(QString::number(key), name, perEngine(QStringLiteral("1"), QStringLiteral("TRUE")),
                                        perEngine(QStringLiteral("X'0102'"), QStringLiteral("'\\x0102'::bytea")));
        database->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(kSample), cols.join(QStringLiteral(", ")), values));
    }

    void addApplicant(const QString& id, const QString& name = {})
    {
        database->exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ('%5', 'pw', '%6')")
                           .arg(q(kApplicants), q(kId), q(kPassword), q(kName), id, name));
    }

    // One column of the rows a condition selects, read back through the data access object.
    std::vector<Stored> column(const QString& table, const QString& col, const BoundCondition& cond = {})
    {
        QString s = QStringLiteral("select %1 from %2").arg(q(col), q(table));
        if (!cond.isBlank())
            s += QStringLiteral(" where ") + cond.text;
        std::vector<Stored> out;
        std::optional<db::Recordset> rs = oper->QueryR(s, false, cond.params);
        if (!rs) {
            ADD_FAILURE() << "cannot read back " << s.toStdString();
            return out;
        }
        for (; !rs->eof(); rs->moveNext())
            out.push_back(asStored(rs->field(0)));
        return out;
    }

    Stored sampleCell(int key, const QString& col)
    {
        const auto values = column(kSample, col, where(q(QStringLiteral("编号")) + QStringLiteral(" = ?"),
                                                      {db::Param::numberValue(QString::number(key))}));
        if (values.size() != 1) {
            ADD_FAILURE() << "expected one row with 编号 " << key << ", found " << values.size();
            return std::nullopt;
        }
        return values.front();
    }

    Stored applicantCell(const QString& id, const QString& col)
    {
        const auto values = column(kApplicants, col, where(q(kId) + QStringLiteral(" = ?"), {db::Param::textValue(id)}));
        if (values.size() != 1) {
            ADD_FAILURE() << "expected one applicant " << id.toStdString() << ", found " << values.size();
            return std::nullopt;
        }
        return values.front();
    }

    qint64 rows(const QString& table)
    {
        std::optional<db::Recordset> rs = oper->QueryR(QStringLiteral("select * from ") + q(table));
        return rs ? rs->recordCount() : -1;
    }

    BoundCondition sampleKey(int key) const
    {
        return where(q(QStringLiteral("编号")) + QStringLiteral(" = ?"), {db::Param::numberValue(QString::number(key))});
    }

    // Exactly one "错误信息" box with the error icon, or none.
    void expectErrorBoxes(int n)
    {
        ASSERT_EQ(boxes->shown.size(), n);
        for (const auto& b : boxes->shown) {
            EXPECT_EQ(b.title, QStringLiteral("错误信息"));
            EXPECT_EQ(b.icon, platform::MessageIcon::Error);
            EXPECT_EQ(b.buttons, platform::MessageButtons::Ok);
            EXPECT_FALSE(b.text.isEmpty());
        }
    }
};

// ---- The columns' type words as the two engines report them ----

TEST_P(StatementTest, SchemaRecordsetGivesEveryKindOfColumnItsTypeWord)
{
    std::optional<db::Recordset> rs = oper->QueryR(QStringLiteral("select * from %1 where 1=0").arg(q(kSample)));
    ASSERT_TRUE(rs);
    const struct {
        const char16_t* column;
        const char16_t* word;
    } expected[] = {{u"编号", u"数字"}, {u"名称", u"文本"}, {u"数量", u"数字"}, {u"金额", u"数字"},
                    {u"日期", u"日期"}, {u"标志", u"Bool"}, {u"数据", u"adBinary"}};
    for (const auto& e : expected) {
        const QString col = QString::fromUtf16(e.column);
        EXPECT_EQ(oper->ReturnDataType(rs->field(col).type()).toString(), QString::fromUtf16(e.word))
            << col.toStdString();
    }
}

// ---- EditInsert ----

TEST_P(StatementTest, InsertOfTheApplicantsTwoColumnsLeavesTheOthersAtTheirDefaults)
{
    const QString id = QStringLiteral("15010219900101123X");
    ASSERT_TRUE(oper->EditInsert(kApplicants, {kId, kPassword}, {id, QStringLiteral("Secret 1")}, nullptr, true));
    expectErrorBoxes(0);

    EXPECT_EQ(rows(kApplicants), 1);
    EXPECT_EQ(applicantCell(id, kPassword), Stored(QStringLiteral("Secret 1")));
    for (const char16_t* col : {u"姓名", u"EMail", u"照片", u"理由", u"考场编号", u"座位号"})
        EXPECT_EQ(applicantCell(id, QString::fromUtf16(col)), std::nullopt) << QString::fromUtf16(col).toStdString();
    // The flags take the table's default, which reads as false.
    for (const char16_t* col : {u"审核", u"通过", u"打印"})
        EXPECT_EQ(applicantCell(id, QString::fromUtf16(col)), Stored(QStringLiteral("False")))
            << QString::fromUtf16(col).toStdString();
}

TEST_P(StatementTest, InsertStoresTheCallersSchemaRecordsetAndSavesItsQueryNextTime)
{
    std::optional<db::Recordset> schema;
    const qint64 before = oper->Connection().statementsSent();
    ASSERT_TRUE(oper->EditInsert(kApplicants, {kId}, {QStringLiteral("A1")}, &schema, true));
    EXPECT_EQ(oper->Connection().statementsSent() - before, 2);
    ASSERT_TRUE(schema.has_value());
    EXPECT_EQ(schema->state(), 1);
    EXPECT_TRUE(schema->hasField(kPassword));

    const qint64 second = oper->Connection().statementsSent();
    ASSERT_TRUE(oper->EditInsert(kApplicants, {kId}, {QStringLiteral("A2")}, &schema, true));
    EXPECT_EQ(oper->Connection().statementsSent() - second, 1);
    EXPECT_EQ(rows(kApplicants), 2);
}

// ---- Empty text, null, numbers, dates and flags, per operation and column kind ----

struct ValueCase {
    const char* name;
    bool update;        // EditUpdate of row 1, else EditInsert of row 2
    const char16_t* column;
    const char16_t* text;
    Stored expected;
};

const ValueCase kValueCases[] = {
    {"InsertEmptyTextIsNull", false, u"名称", u"", std::nullopt},
    {"InsertEmptyNumberIsNull", false, u"数量", u"", std::nullopt},
    {"InsertEmptyDateIsNull", false, u"日期", u"", std::nullopt},
    {"InsertEmptyFlagIsNull", false, u"标志", u"", std::nullopt},
    {"InsertEmptyBinaryIsNull", false, u"数据", u"", std::nullopt},
    {"InsertSpacesStayText", false, u"名称", u"  ", QStringLiteral("  ")},
    {"InsertInteger", false, u"数量", u"42", QStringLiteral("42")},
    {"InsertNegativeInteger", false, u"数量", u"-7", QStringLiteral("-7")},
    {"InsertDecimal", false, u"金额", u"12.5", QStringLiteral("12.5")},
    {"InsertDate", false, u"日期", u"2024-03-05", QStringLiteral("2024-03-05 00:00:00")},
    {"InsertDateTime", false, u"日期", u"2024-03-05 14:30:09", QStringLiteral("2024-03-05 14:30:09")},
    {"InsertFlagTrue", false, u"标志", u"True", QStringLiteral("True")},
    {"InsertFlagFalse", false, u"标志", u"False", QStringLiteral("False")},
    {"InsertFlagLowerCaseTrue", false, u"标志", u"true", QStringLiteral("True")},
    {"UpdateEmptyTextIsEmptyText", true, u"名称", u"", QStringLiteral("")},
    {"UpdateEmptyNumberIsNull", true, u"数量", u"", std::nullopt},
    {"UpdateEmptyDecimalIsNull", true, u"金额", u"", std::nullopt},
    {"UpdateEmptyDateIsNull", true, u"日期", u"", std::nullopt},
    {"UpdateEmptyFlagIsFalse", true, u"标志", u"", QStringLiteral("False")},
    {"UpdateSpacesStayText", true, u"名称", u"   ", QStringLiteral("   ")},
    {"UpdateInteger", true, u"数量", u"9", QStringLiteral("9")},
    {"UpdateDecimal", true, u"金额", u"-0.75", QStringLiteral("-0.75")},
    {"UpdateDate", true, u"日期", u"2030-12-31 23:59:58", QStringLiteral("2030-12-31 23:59:58")},
    {"UpdateFlagFalse", true, u"标志", u"False", QStringLiteral("False")},
    {"UpdateFlagTrue", true, u"标志", u"True", QStringLiteral("True")},
};

// Numbers and dates come back in each engine's own notation; compare values.
bool sameValue(const QString& column, const Stored& got, const Stored& expected)
{
    if (!got || !expected)
        return got.has_value() == expected.has_value();
    if (column == u"金额" || column == u"数量")
        return got->toDouble() == expected->toDouble() && !got->isEmpty() == !expected->isEmpty();
    if (column == u"日期") {
        const auto stamp = [](const QString& t) {
            return QDateTime::fromString(t.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                         QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        return stamp(*got).isValid() && stamp(*got) == stamp(*expected);
    }
    return *got == *expected;
}

TEST_P(StatementTest, ValueTextsBecomeTheValuesOfTheirColumnsType)
{
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.name);
        database->exec(QStringLiteral("DELETE FROM ") + q(kSample));
        addSampleRow(1);
        boxes->shown.clear();
        const QString col = QString::fromUtf16(c.column);
        const QString text = QString::fromUtf16(c.text);
        int key = 1;
        if (c.update) {
            ASSERT_TRUE(oper->EditUpdate(kSample, {col}, {text}, sampleKey(1), nullptr, true));
        } else {
            key = 2;
            ASSERT_TRUE(oper->EditInsert(kSample, {QStringLiteral("编号"), col}, {QStringLiteral("2"), text}, nullptr, true));
        }
        expectErrorBoxes(0);
        const Stored got = sampleCell(key, col);
        EXPECT_TRUE(sameValue(col, got, c.expected)) << "got " << show(got) << ", expected " << show(c.expected);
    }
}

TEST_P(StatementTest, InsertOfAFlagColumnLeftOutTakesTheDefault)
{
    ASSERT_TRUE(oper->EditInsert(kSample, {QStringLiteral("编号")}, {QStringLiteral("3")}, nullptr, true));
    EXPECT_EQ(sampleCell(3, QStringLiteral("标志")), Stored(QStringLiteral("False")));
    EXPECT_EQ(sampleCell(3, QStringLiteral("备注")), Stored(QStringLiteral("默认")));
    EXPECT_EQ(sampleCell(3, QStringLiteral("名称")), std::nullopt);
}

TEST_P(StatementTest, UpdateSetsEveryListedColumnOfTheSelectedRowOnly)
{
    addSampleRow(1);
    addSampleRow(2);
    ASSERT_TRUE(oper->EditUpdate(kSample, {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("标志")},
                                 {QStringLiteral("新"), QStringLiteral("77"), QStringLiteral("False")}, sampleKey(2),
                                 nullptr, true));
    EXPECT_EQ(sampleCell(2, QStringLiteral("名称")), Stored(QStringLiteral("新")));
    EXPECT_EQ(sampleCell(2, QStringLiteral("数量")), Stored(QStringLiteral("77")));
    EXPECT_EQ(sampleCell(2, QStringLiteral("标志")), Stored(QStringLiteral("False")));
    EXPECT_EQ(sampleCell(1, QStringLiteral("名称")), Stored(QStringLiteral("旧")));
    EXPECT_EQ(sampleCell(1, QStringLiteral("数量")), Stored(QStringLiteral("5")));
    EXPECT_EQ(sampleCell(1, QStringLiteral("标志")), Stored(QStringLiteral("True")));
}

TEST_P(StatementTest, UpdateLeavesABinaryColumnOutAndChangesTheOthers)
{
    addSampleRow(1);
    ASSERT_TRUE(oper->EditUpdate(kSample, {QStringLiteral("数据"), QStringLiteral("名称")},
                                 {QStringLiteral("abc"), QStringLiteral("新")}, sampleKey(1), nullptr, true));
    expectErrorBoxes(0);
    EXPECT_EQ(sampleCell(1, QStringLiteral("数据")), Stored(QStringLiteral("0102")));
    EXPECT_EQ(sampleCell(1, QStringLiteral("名称")), Stored(QStringLiteral("新")));
}

TEST_P(StatementTest, UpdateOfTheApplicantsPhotoAloneHasNothingToAssign)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    const BoundCondition own = where(q(kId) + QStringLiteral(" = ?"), {db::Param::textValue(QStringLiteral("A1"))});
    EXPECT_FALSE(oper->EditUpdate(kApplicants, {QStringLiteral("照片")}, {QStringLiteral("x")}, own, nullptr, true));
    expectErrorBoxes(1);
    EXPECT_EQ(applicantCell(QStringLiteral("A1"), QStringLiteral("照片")), std::nullopt);

    boxes->shown.clear();
    EXPECT_FALSE(oper->EditUpdate(kApplicants, {QStringLiteral("照片")}, {QStringLiteral("x")}, own, nullptr, false));
    expectErrorBoxes(0);
}

struct BlankCase {
    const char* name;
    const char16_t* text;
};

TEST_P(StatementTest, BlankConditionUpdatesEveryRow)
{
    for (const BlankCase& c : {BlankCase{"empty", u""}, BlankCase{"spaces", u"   "}}) {
        SCOPED_TRACE(c.name);
        database->exec(QStringLiteral("DELETE FROM ") + q(kSample));
        for (int k = 1; k <= 3; ++k)
            addSampleRow(k);
        ASSERT_TRUE(oper->EditUpdate(kSample, {QStringLiteral("名称")}, {QStringLiteral("全")},
                                     where(QString::fromUtf16(c.text)), nullptr, true));
        EXPECT_EQ(column(kSample, QStringLiteral("名称")),
                  (std::vector<Stored>(3, Stored(QStringLiteral("全")))));
    }
}

TEST_P(StatementTest, UpdateConditionValuesFollowTheAssignmentValues)
{
    for (int k = 1; k <= 3; ++k)
        addSampleRow(k, QStringLiteral("名%1").arg(k));
    // Two assignments, then two condition values: the order of the bound values matters.
    const BoundCondition cond = where(q(QStringLiteral("编号")) + QStringLiteral(" >= ? and ") + q(QStringLiteral("名称"))
                                          + QStringLiteral(" <> ?"),
                                      {db::Param::numberValue(QStringLiteral("2")), db::Param::textValue(QStringLiteral("名3"))});
    ASSERT_TRUE(oper->EditUpdate(kSample, {QStringLiteral("名称"), QStringLiteral("数量")},
                                 {QStringLiteral("改"), QStringLiteral("11")}, cond, nullptr, true));
    EXPECT_EQ(sampleCell(1, QStringLiteral("名称")), Stored(QStringLiteral("名1")));
    EXPECT_EQ(sampleCell(2, QStringLiteral("名称")), Stored(QStringLiteral("改")));
    EXPECT_EQ(sampleCell(2, QStringLiteral("数量")), Stored(QStringLiteral("11")));
    EXPECT_EQ(sampleCell(3, QStringLiteral("名称")), Stored(QStringLiteral("名3")));
}

// ---- Quotation marks and SQL words ----

const char16_t* const kAwkwardTexts[] = {
    u"O'Brien",
    u"\"双引号\"",
    u"'; DROP TABLE 考生; --",
    u"1' OR '1'='1",
    u"x\" or \"1\"=\"1",
    u"? and ?",
    u"back\\slash",
    u"%_[]*",
    u"select * from 考生 where 1=1",
    u"  前后空格  ",
};

TEST_P(StatementTest, QuotationMarksAndSqlWordsAreStoredAndComparedVerbatim)
{
    int n = 0;
    for (const char16_t* raw : kAwkwardTexts) {
        const QString text = QString::fromUtf16(raw);
        SCOPED_TRACE(text.toStdString());
        const QString id = QStringLiteral("ID%1").arg(++n);
        ASSERT_TRUE(oper->EditInsert(kApplicants, {kId, kName}, {id, text}, nullptr, true));
        EXPECT_EQ(applicantCell(id, kName), Stored(text));
        EXPECT_TRUE(oper->EqualRecord(kApplicants, {kName}, {text}, {kName}, {}, nullptr, true));
        EXPECT_TRUE(oper->EqualRecord(kApplicants, {kId}, {text.isEmpty() ? text : id}, {kId}, {}, nullptr, true));

        ASSERT_TRUE(oper->EditUpdate(kApplicants, {kPassword}, {text},
                                     where(q(kId) + QStringLiteral(" = ?"), {db::Param::textValue(id)}), nullptr, true));
        EXPECT_EQ(applicantCell(id, kPassword), Stored(text));
    }
    expectErrorBoxes(0);
    EXPECT_EQ(rows(kApplicants), n);
    // A text that would widen the condition if it were spliced matches nothing.
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {kName}, {QStringLiteral("nobody' OR '1'='1")}, {kName}, {}, nullptr, true));
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {kName}, {QStringLiteral("O'Brien ")}, {kName}, {}, nullptr, true));
    expectErrorBoxes(0);
}

// ---- EqualRecord ----

TEST_P(StatementTest, DuplicateTestWithAndWithoutTheDebarMeCondition)
{
    addApplicant(QStringLiteral("110101199001011234"), QStringLiteral("甲"));
    addApplicant(QStringLiteral("220202198002022345"), QStringLiteral("乙"));
    const auto debarMe = [&](const QString& ownId) {
        return where(kId + QStringLiteral(" <> ?"), {db::Param::textValue(ownId)});
    };
    const QString a = QStringLiteral("110101199001011234");
    const QString b = QStringLiteral("220202198002022345");
    const QString fresh = QStringLiteral("330303197003033456");

    const struct {
        const char* name;
        QString typed;   // the number the applicant submits
        std::optional<QString> ownId;  // the debar-me condition's number
        bool duplicate;
    } cases[] = {
        {"AnotherApplicantsNumberIsADuplicate", b, a, true},
        {"HisOwnNumberDoesNotCountWithDebarMe", a, a, false},
        {"HisOwnNumberCountsWithoutDebarMe", a, std::nullopt, true},
        {"AFreshNumberIsNoDuplicate", fresh, a, false},
        {"AFreshNumberIsNoDuplicateWithoutDebarMe", fresh, std::nullopt, false},
        {"TheNumberDiffersOnlyInCase", QStringLiteral("22020219800202234x"), a, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundCondition cond = c.ownId ? debarMe(*c.ownId) : BoundCondition{};
        EXPECT_EQ(oper->EqualRecord(kApplicants, {kName, kId}, {QStringLiteral("甲"), c.typed}, {kId}, cond, nullptr, true),
                  c.duplicate);
    }
    expectErrorBoxes(0);
}

TEST_P(StatementTest, DuplicateTestNeedsEveryListedColumnToMatch)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    EXPECT_TRUE(oper->EqualRecord(kApplicants, {kId, kName}, {QStringLiteral("A1"), QStringLiteral("甲")}, {kId, kName}));
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {kId, kName}, {QStringLiteral("A1"), QStringLiteral("乙")}, {kId, kName}));
    // Only the first entry of Field with a name counts.
    EXPECT_TRUE(oper->EqualRecord(kApplicants, {kName, kName}, {QStringLiteral("甲"), QStringLiteral("乙")}, {kName}));
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {kName, kName}, {QStringLiteral("乙"), QStringLiteral("甲")}, {kName}));
    // A name missing from Field adds nothing as long as another is compared.
    EXPECT_TRUE(oper->EqualRecord(kApplicants, {kName}, {QStringLiteral("甲")}, {QStringLiteral("民族"), kName}));
    expectErrorBoxes(0);
}

TEST_P(StatementTest, DuplicateTestOnAMixedCaseColumnName)
{
    database->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('A1', 'a@b.cn')").arg(q(kApplicants), q(kId), q(QStringLiteral("EMail"))));
    EXPECT_TRUE(oper->EqualRecord(kApplicants, {QStringLiteral("EMail")}, {QStringLiteral("a@b.cn")}, {QStringLiteral("EMail")},
                                  {}, nullptr, true));
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {QStringLiteral("EMail")}, {QStringLiteral("A@B.CN")}, {QStringLiteral("EMail")},
                                   {}, nullptr, true));
    expectErrorBoxes(0);
}

TEST_P(StatementTest, DuplicateTestOnNumberAndDateColumns)
{
    // The rows the test looks at are written as the system writes them.
    ASSERT_TRUE(oper->EditInsert(kSample, {QStringLiteral("编号"), QStringLiteral("数量"), QStringLiteral("日期"), QStringLiteral("金额")},
                                 {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("2001-02-03"), QStringLiteral("1.25")}));
    ASSERT_TRUE(oper->EditInsert(kSample, {QStringLiteral("编号")}, {QStringLiteral("2")}));
    const QStringList fields{QStringLiteral("数量"), QStringLiteral("日期"), QStringLiteral("金额")};
    const struct {
        const char* name;
        QStringList values;
        QStringList compared;
        bool match;
    } cases[] = {
        {"EqualNumber", {QStringLiteral("5"), {}, {}}, {QStringLiteral("数量")}, true},
        {"OtherNumber", {QStringLiteral("6"), {}, {}}, {QStringLiteral("数量")}, false},
        {"EqualDecimal", {{}, {}, QStringLiteral("1.25")}, {QStringLiteral("金额")}, true},
        // Row 2 holds null there, yet an empty value matches no row.
        {"EmptyNumberMatchesNoNullRow", {{}, {}, {}}, {QStringLiteral("数量")}, false},
        {"EmptyDateMatchesNoNullRow", {{}, {}, {}}, {QStringLiteral("日期")}, false},
        {"EqualDate", {{}, QStringLiteral("2001-02-03"), {}}, {QStringLiteral("日期")}, true},
        {"SameDateWrittenDifferently", {{}, QStringLiteral("2001-2-3"), {}}, {QStringLiteral("日期")}, true},
        {"SameDateAtMidnight", {{}, QStringLiteral("2001-02-03 00:00:00"), {}}, {QStringLiteral("日期")}, true},
        {"OtherDate", {{}, QStringLiteral("2001-02-04"), {}}, {QStringLiteral("日期")}, false},
        {"OtherTimeOfTheDay", {{}, QStringLiteral("2001-02-03 08:00:00"), {}}, {QStringLiteral("日期")}, false},
        {"NumberAndDate", {QStringLiteral("5"), QStringLiteral("2001-02-03"), {}},
         {QStringLiteral("数量"), QStringLiteral("日期")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oper->EqualRecord(kSample, fields, c.values, c.compared, {}, nullptr, true), c.match);
    }
    expectErrorBoxes(0);
}

TEST_P(StatementTest, DuplicateTestCostsTheSchemaQueryAndTheTestQueryThenTheTestQueryAlone)
{
    addApplicant(QStringLiteral("A1"));
    qint64 before = oper->Connection().statementsSent();
    EXPECT_TRUE(oper->EqualRecord(kApplicants, {kId}, {QStringLiteral("A1")}, {kId}));
    EXPECT_EQ(oper->Connection().statementsSent() - before, 2);
    before = oper->Connection().statementsSent();
    EXPECT_TRUE(oper->EqualRecord(kApplicants, {kId}, {QStringLiteral("A1")}, {kId}));
    EXPECT_EQ(oper->Connection().statementsSent() - before, 1);
}

// A table's columns are learnt once per connection: after the first
// operation on it, each sends its statement alone, whichever of the three it is.
TEST_P(StatementTest, ColumnsOfATableAreLearntOncePerConnection)
{
    addApplicant(QStringLiteral("A1"));
    struct Step {
        const char* name;
        std::function<bool()> run;
        qint64 statements;
    };
    const std::vector<Step> steps = {
        {"first insert", [&] { return oper->EditInsert(kApplicants, {kId}, {QStringLiteral("A2")}, nullptr, true); }, 2},
        {"second insert", [&] { return oper->EditInsert(kApplicants, {kId}, {QStringLiteral("A3")}, nullptr, true); }, 1},
        {"update", [&] {
             return oper->EditUpdate(kApplicants, {kName}, {QStringLiteral("乙")},
                                     where(q(kId) + QStringLiteral(" = ?"), {db::Param::textValue(QStringLiteral("A2"))}),
                                     nullptr, true);
         }, 1},
        {"duplicate test", [&] {
             return oper->EqualRecord(kApplicants, {kId}, {QStringLiteral("A1")}, {kId}, {}, nullptr, true);
         }, 1},
        {"empty lists", [&] { return !oper->EditInsert(kApplicants, {}, {}, nullptr, true); }, 0},
        {"another table", [&] { return oper->EditInsert(kSample, {QStringLiteral("编号")}, {QStringLiteral("7")}, nullptr, true); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const qint64 before = oper->Connection().statementsSent();
        EXPECT_TRUE(step.run());
        EXPECT_EQ(oper->Connection().statementsSent() - before, step.statements);
    }
    EXPECT_EQ(applicantCell(QStringLiteral("A2"), kName), Stored(QStringLiteral("乙")));
    EXPECT_EQ(rows(kApplicants), 3);
    expectErrorBoxes(0);
}

// A column added by ALTER TABLE on the connection is known to the next
// operation, which learns the columns again; ForgetSchemas and a reconnect
// make it learn them again too.
TEST_P(StatementTest, ColumnsAreLearntAgainAfterAlterTableForgetSchemasAndReconnect)
{
    ASSERT_TRUE(oper->EditInsert(kSample, {QStringLiteral("编号")}, {QStringLiteral("1")}, nullptr, true));

    ASSERT_TRUE(oper->Query(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER NULL").arg(q(kSample), q(QStringLiteral("新列")))));
    qint64 before = oper->Connection().statementsSent();
    EXPECT_TRUE(oper->EditInsert(kSample, {QStringLiteral("编号"), QStringLiteral("新列")},
                                 {QStringLiteral("2"), QStringLiteral("20")}, nullptr, true));
    EXPECT_EQ(oper->Connection().statementsSent() - before, 2);
    EXPECT_EQ(sampleCell(2, QStringLiteral("新列")), Stored(QStringLiteral("20")));

    // Through another connection: the kept columns do not know the new one.
    // ForgetSchemas makes the next operation learn them again; the SQLite
    // driver itself sees another connection's new column only once it
    // connects again.
    database->exec(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER NULL").arg(q(kSample), q(QStringLiteral("外列"))));
    EXPECT_FALSE(oper->EditInsert(kSample, {QStringLiteral("编号"), QStringLiteral("外列")},
                                  {QStringLiteral("3"), QStringLiteral("30")}, nullptr, false));
    oper->ForgetSchemas();
    before = oper->Connection().statementsSent();
    EXPECT_TRUE(oper->EditInsert(kSample, {QStringLiteral("编号")}, {QStringLiteral("3")}, nullptr, true));
    EXPECT_EQ(oper->Connection().statementsSent() - before, 2);

    database->exec(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER NULL").arg(q(kSample), q(QStringLiteral("末列"))));
    oper->CloseDataBase();
    before = oper->Connection().statementsSent();
    EXPECT_TRUE(oper->EditUpdate(kSample, {QStringLiteral("外列"), QStringLiteral("末列")}, {QStringLiteral("30"), QStringLiteral("40")},
                                 sampleKey(3), nullptr, true));
    EXPECT_EQ(oper->Connection().statementsSent() - before, 2);
    EXPECT_EQ(sampleCell(3, QStringLiteral("外列")), Stored(QStringLiteral("30")));
    EXPECT_EQ(sampleCell(3, QStringLiteral("末列")), Stored(QStringLiteral("40")));
    expectErrorBoxes(0);
}

// The caller's variable receives the kept recordset; closing it costs the
// next operation one schema query, never a failure.
TEST_P(StatementTest, AKeptSchemaTheCallerClosedIsReadAgain)
{
    std::optional<db::Recordset> schema;
    ASSERT_TRUE(oper->EditInsert(kApplicants, {kId}, {QStringLiteral("A1")}, &schema, true));
    ASSERT_TRUE(schema.has_value());
    schema->close();
    const qint64 before = oper->Connection().statementsSent();
    EXPECT_TRUE(oper->EditInsert(kApplicants, {kId}, {QStringLiteral("A2")}, nullptr, true));
    EXPECT_EQ(oper->Connection().statementsSent() - before, 2);
    EXPECT_EQ(rows(kApplicants), 2);
    expectErrorBoxes(0);
}

// ---- Failures ----

struct FailureCase {
    const char* name;
    enum Op { Insert, Update, Equal } op;
    QString table;
    QStringList fields;
    QStringList values;
    QStringList compared;  // EqualRecord only
    bool message;          // shown when Prompt is true
};

const QString kPhoto = QStringLiteral("照片");
const QString kAudit = QStringLiteral("审核");

const FailureCase kFailureCases[] = {
    {"InsertUnknownColumn", FailureCase::Insert, kApplicants, {kId, QStringLiteral("无此列")}, {QStringLiteral("Z1"), QStringLiteral("x")}, {}, true},
    {"InsertValueShorterThanField", FailureCase::Insert, kApplicants, {kId, kPassword, kName}, {QStringLiteral("Z1"), QStringLiteral("pw")}, {}, true},
    {"InsertIntoMissingTable", FailureCase::Insert, QStringLiteral("无此表"), {kId}, {QStringLiteral("Z1")}, {}, true},
    {"InsertEmptyField", FailureCase::Insert, kApplicants, {}, {QStringLiteral("Z1")}, {}, false},
    {"InsertEmptyValue", FailureCase::Insert, kApplicants, {kId}, {}, {}, false},
    {"InsertDuplicateKey", FailureCase::Insert, kApplicants, {kId}, {QStringLiteral("A1")}, {}, true},
    {"UpdateUnknownColumn", FailureCase::Update, kApplicants, {kName, QStringLiteral("无此列")}, {QStringLiteral("x"), QStringLiteral("y")}, {}, true},
    {"UpdateValueShorterThanField", FailureCase::Update, kApplicants, {kName, kPassword, kId}, {QStringLiteral("x"), QStringLiteral("y")}, {}, true},
    {"UpdateMissingTable", FailureCase::Update, QStringLiteral("无此表"), {kName}, {QStringLiteral("x")}, {}, true},
    {"UpdateNothingToAssign", FailureCase::Update, kApplicants, {kPhoto}, {QStringLiteral("x")}, {}, true},
    {"InsertDateThatIsNoDate", FailureCase::Insert, kSample, {QStringLiteral("编号"), QStringLiteral("日期")}, {QStringLiteral("9"), QStringLiteral("明天")}, {}, true},
    {"UpdateDateThatIsNoDate", FailureCase::Update, kSample, {QStringLiteral("日期")}, {QStringLiteral("明天")}, {}, false},
    {"UpdateEmptyField", FailureCase::Update, kApplicants, {}, {}, {}, false},
    // The UPDATE itself fails: never shown.
    {"UpdateRefusedByTheDatabase", FailureCase::Update, kSample, {QStringLiteral("必填")}, {QString()}, {}, false},
    {"UpdateNumberThatIsNoNumber", FailureCase::Update, kSample, {QStringLiteral("数量")}, {QStringLiteral("abc")}, {}, false},
    {"EqualNothingCompared", FailureCase::Equal, kApplicants, {kId}, {QStringLiteral("A1")}, {kName}, true},
    {"EqualOnlyAFlagColumn", FailureCase::Equal, kApplicants, {kAudit}, {QStringLiteral("False")}, {kAudit}, true},
    {"EqualOnlyABinaryColumn", FailureCase::Equal, kApplicants, {kPhoto}, {QStringLiteral("x")}, {kPhoto}, true},
    {"EqualUnknownColumn", FailureCase::Equal, kApplicants, {QStringLiteral("无此列")}, {QStringLiteral("x")}, {QStringLiteral("无此列")}, true},
    {"EqualValueMissing", FailureCase::Equal, kApplicants, {kName, kId}, {QStringLiteral("x")}, {kId}, true},
    {"EqualMissingTable", FailureCase::Equal, QStringLiteral("无此表"), {kId}, {QStringLiteral("A1")}, {kId}, true},
    {"EqualDateThatIsNoDate", FailureCase::Equal, kSample, {QStringLiteral("日期")}, {QStringLiteral("明天")}, {QStringLiteral("日期")}, true},
    {"EqualEmptyList", FailureCase::Equal, kApplicants, {kId}, {QStringLiteral("A1")}, {}, false},
};

TEST_P(StatementTest, FailuresReturnFalseChangeNothingAndShowOneBoxWhenPrompted)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    addSampleRow(1);
    const BoundCondition everyRow;
    for (const FailureCase& c : kFailureCases) {
        for (const bool prompt : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (prompt ? " prompted" : " silent"));
            boxes->shown.clear();
            bool result = true;
            switch (c.op) {
            case FailureCase::Insert:
                result = oper->EditInsert(c.table, c.fields, c.values, nullptr, prompt);
                break;
            case FailureCase::Update:
                result = oper->EditUpdate(c.table, c.fields, c.values, everyRow, nullptr, prompt);
                break;
            case FailureCase::Equal:
                result = oper->EqualRecord(c.table, c.fields, c.values, c.compared, {}, nullptr, prompt);
                break;
            }
            EXPECT_FALSE(result);
            expectErrorBoxes(prompt && c.message ? 1 : 0);
            EXPECT_EQ(rows(kApplicants), 1);
            EXPECT_EQ(applicantCell(QStringLiteral("A1"), kName), Stored(QStringLiteral("甲")));
            EXPECT_EQ(applicantCell(QStringLiteral("A1"), kPassword), Stored(QStringLiteral("pw")));
            EXPECT_EQ(rows(kSample), 1);
            EXPECT_EQ(sampleCell(1, QStringLiteral("数量")), Stored(QStringLiteral("5")));
            EXPECT_EQ(sampleCell(1, QStringLiteral("必填")), Stored(QStringLiteral("0")));
        }
    }
}

TEST_P(StatementTest, InsertOfANumberThatIsNoNumberIsShownOnceAndInsertsNothing)
{
    EXPECT_FALSE(oper->EditInsert(kSample, {QStringLiteral("编号"), QStringLiteral("数量")},
                                  {QStringLiteral("1"), QStringLiteral("many")}, nullptr, true));
    expectErrorBoxes(1);
    EXPECT_EQ(rows(kSample), 0);
}

TEST_P(StatementTest, TheTestQueryFailingIsReportedAsNoResult)
{
    // A debar-me condition naming no column makes the test query itself fail.
    const BoundCondition broken = where(QStringLiteral("无此列 <> ?"), {db::Param::textValue(QStringLiteral("A1"))});
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {kId}, {QStringLiteral("A1")}, {kId}, broken, nullptr, true));
    expectErrorBoxes(1);
    boxes->shown.clear();
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {kId}, {QStringLiteral("A1")}, {kId}, broken, nullptr, false));
    expectErrorBoxes(0);
}

TEST_P(StatementTest, DebarMeConditionHoldingOrCannotWidenTheTest)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    addApplicant(QStringLiteral("A2"), QStringLiteral("乙"));
    const BoundCondition either = where(kId + QStringLiteral(" = ? or ") + kId + QStringLiteral(" = ?"),
                                        {db::Param::textValue(QStringLiteral("A1")), db::Param::textValue(QStringLiteral("A2"))});
    EXPECT_FALSE(oper->EqualRecord(kApplicants, {kName}, {QStringLiteral("丙")}, {kName}, either, nullptr, true));
    EXPECT_TRUE(oper->EqualRecord(kApplicants, {kName}, {QStringLiteral("乙")}, {kName}, either, nullptr, true));
}

TEST_P(StatementTest, ATimeColumnTakesATimeOfDayAndRefusesOtherTexts)
{
    database->exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 TIME NULL)")
                       .arg(q(QStringLiteral("时刻表")), q(QStringLiteral("编号")), q(QStringLiteral("时刻"))));
    const QStringList columns{QStringLiteral("编号"), QStringLiteral("时刻")};
    const auto stored = [&] {
        const auto values = column(QStringLiteral("时刻表"), QStringLiteral("时刻"));
        return values.size() == 1 ? values.front() : Stored(QStringLiteral("<no single row>"));
    };

    ASSERT_TRUE(oper->EditInsert(QStringLiteral("时刻表"), columns, {QStringLiteral("1"), QStringLiteral("13:45:10")}, nullptr, true));
    EXPECT_EQ(stored(), Stored(QStringLiteral("13:45:10")));
    const BoundCondition first = where(q(QStringLiteral("编号")) + QStringLiteral(" = ?"), {db::Param::numberValue(QStringLiteral("1"))});
    ASSERT_TRUE(oper->EditUpdate(QStringLiteral("时刻表"), {QStringLiteral("时刻")}, {QStringLiteral("07:05:00.5")}, first, nullptr, true));
    EXPECT_EQ(stored(), Stored(QStringLiteral("07:05:00.5")));
    expectErrorBoxes(0);

    for (const QString& text : {QStringLiteral("25:00:00"), QStringLiteral("午后"), QStringLiteral("13:45:10; drop")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(oper->EditUpdate(QStringLiteral("时刻表"), {QStringLiteral("时刻")}, {text}, first, nullptr, true));
        EXPECT_EQ(stored(), Stored(QStringLiteral("07:05:00.5")));
    }
}

// ID-card numbers that SQL Server's default collation takes for one (letter
// case, trailing blanks) collide in the applicant table of every schema; the
// schema's statements can run again over the index.
TEST_P(StatementTest, IdNumbersEqualButForCaseOrTrailingBlanksCollide)
{
    const QString registered = QStringLiteral("15010219850505432X");
    ASSERT_TRUE(oper->EditInsert(kApplicants, {kId, kPassword}, {registered, QStringLiteral("a")}));
    struct Case {
        const char* name;
        const char* number;
        bool collides;
    };
    const Case cases[] = {
        {"letter in lower case", "15010219850505432x", true},
        {"trailing blank", "15010219850505432X ", true},
        {"lower case and trailing blanks", "15010219850505432x   ", true},
        {"leading blank", " 15010219850505432X", false},
        {"another number", "15010219850505433X", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oper->EditInsert(kApplicants, {kId, kPassword}, {QString::fromUtf8(c.number), QStringLiteral("b")}),
                  !c.collides);
    }
    database->loadSchema();
    auto rs = oper->QueryR(QStringLiteral("select * from %1").arg(q(kApplicants)));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 3);
}

QUENMOOR_ON_BOTH_ENGINES(StatementTest);

} // namespace
