// The typed statements against the same statements bound by hand through raw
// ODBC: the submission's UPDATE of the applicant's 69 pairs, and
// the duplicate test on the ID-card number. Each generated operation first
// learns the table's column types from a query that returns no rows, so the
// raw variants send that same query (and describe its columns) too; the
// "GivenSchema" variants pass the schema recordset in and are set against the
// raw statement alone; RawExistsOnIdAlone is the duplicate test written as
// well as raw ODBC can (select 1, one fetch). On a SQLite file, and on PostgreSQL when
// QUENMOOR_TEST_PG is set. The counter "statements" is the number of
// statements one operation sends.
//
//   build/release/bench/statements_bench [--benchmark_filter=...]
#include "bench/benchargs.h"
#include "bench/rawodbc.h"
#include "bench/scratch.h"
#include "data/schema.h"
#include "data/vbdboper.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString kTable = QStringLiteral("考生");
const QString kId = QStringLiteral("身份证号码");
const QString kOwnId = QStringLiteral("150102199001011234");
const QString kOtherId = QStringLiteral("150102198502021235");

// The columns submission writes: every column of the applicant table but the
// password, the photo and the room assignment.
const QStringList& fields()
{
    static const QStringList f = [] {
        QStringList out{kId,
                        QStringLiteral("姓名"),
                        QStringLiteral("性别"),
                        QStringLiteral("民族"),
                        QStringLiteral("婚否"),
                        QStringLiteral("政治面貌"),
                        QStringLiteral("出生日期"),
                        QStringLiteral("手机号码"),
                        QStringLiteral("EMail"),
                        QStringLiteral("户口所在地"),
                        QStringLiteral("应聘岗位"),
                        QStringLiteral("试卷语言"),
                        QStringLiteral("毕业院校"),
                        QStringLiteral("毕业时间"),
                        QStringLiteral("毕业证号"),
                        QStringLiteral("教育类别"),
                        QStringLiteral("学历"),
                        QStringLiteral("学位"),
                        QStringLiteral("专业"),
                        QStringLiteral("方向"),
                        QStringLiteral("外语水平"),
                        QStringLiteral("计算机水平"),
                        QStringLiteral("蒙语水平"),
                        QStringLiteral("专业技术资格取得时间"),
                        QStringLiteral("所服务基层项目"),
                        QStringLiteral("是否为退役大学生士兵"),
                        QStringLiteral("执业资格"),
                        QStringLiteral("工作年限"),
                        QStringLiteral("爱好特长")};
        for (int block = 1; block <= 2; ++block)
            for (int row = 1; row <= 5; ++row)
                out << QStringLiteral("何年何月至何年何月%1%2").arg(block).arg(row);
        for (int row = 1; row <= 5; ++row)
            out << QStringLiteral("在何地上学%1").arg(row) << QStringLiteral("在何地工作%1").arg(row)
                << QStringLiteral("担任职务%1").arg(row);
        for (int block = 1; block <= 2; ++block)
            for (int row = 1; row <= 5; ++row)
                out << QStringLiteral("证明人%1%2").arg(block).arg(row);
        out << QStringLiteral("奖惩情况") << QStringLiteral("审核") << QStringLiteral("通过") << QStringLiteral("理由")
            << QStringLiteral("打印");
        return out;
    }();
    return f;
}

bool isFlag(const QString& column)
{
    return column == u"审核" || column == u"通过" || column == u"打印";
}

const QStringList& values()
{
    static const QStringList v = [] {
        QStringList out;
        for (const QString& f : fields()) {
            if (f == kId)
                out << kOwnId;
            else if (isFlag(f))
                out << QStringLiteral("False");
            else if (f == u"理由")
                out << QString();
            else
                out << QStringLiteral("%1的值 'x'").arg(f);
        }
        return out;
    }();
    return v;
}

struct Target {
    QString odbc;
    bool pg = false;
};

void prepareDatabase(const Target& t)
{
    VBDbOper oper;
    QString error;
    if (!oper.OpenDataBase(t.odbc, true) || !schema::create(oper, false, &error)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(error));
        std::exit(1);
    }
    for (const QString& id : {kOwnId, kOtherId}) {
        if (!oper.EditInsert(kTable, {kId, QStringLiteral("登录密码")}, {id, QStringLiteral("pw")}, nullptr, true))
            std::exit(1);
    }
}

std::vector<Target>& targets()
{
    static std::vector<Target> list;
    return list;
}

// ---- Raw ODBC ----

class RawStatement {
public:
    explicit RawStatement(SQLHDBC dbc) { RAW(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc); }
    ~RawStatement() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    void setText(const QString& sql) { text = sql.toUtf8(); }
    void bindText(SQLUSMALLINT n, const QString& value)
    {
        QByteArray& b = buffers.emplace_back(value.toUtf8());
        SQLLEN& ind = indicators.emplace_back(SQLLEN(b.size()));
        RAW(SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(qMax<qsizetype>(b.size(), 1)), 0,
                             b.data(), SQLLEN(b.size()), &ind),
            SQL_HANDLE_STMT, h);
    }
    void bindFlag(SQLUSMALLINT n, bool value)
    {
        unsigned char& bit = bits.emplace_back(value ? 1 : 0);
        SQLLEN& ind = indicators.emplace_back(0);
        RAW(SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &bit, 1, &ind), SQL_HANDLE_STMT, h);
    }
    // Sent in one call, as a one-shot statement is best sent: SQLPrepare and
    // then SQLExecute would cost psqlODBC a round trip of its own.
    void execute()
    {
        RAW(SQLExecDirectA(h, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())), SQL_HANDLE_STMT, h);
    }
    // Reads the result's column descriptions, as learning the types needs.
    int describeColumns()
    {
        SQLSMALLINT count = 0;
        RAW(SQLNumResultCols(h, &count), SQL_HANDLE_STMT, h);
        int typed = 0;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLCHAR name[256];
            SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            RAW(SQLDescribeColA(h, i, name, sizeof name, &nameLen, &sqlType, &size, &digits, &nullable),
                SQL_HANDLE_STMT, h);
            typed += sqlType != 0;
        }
        return typed;
    }
    // Fetches every row, reading each column as text.
    qint64 fetchAll()
    {
        SQLSMALLINT count = 0;
        RAW(SQLNumResultCols(h, &count), SQL_HANDLE_STMT, h);
        qint64 rows = 0;
        char buf[4096];
        while (SQLFetch(h) == SQL_SUCCESS) {
            ++rows;
            for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
                SQLLEN ind = 0;
                SQLGetData(h, i, SQL_C_CHAR, buf, sizeof buf, &ind);
            }
        }
        return rows;
    }
    void close() { SQLFreeStmt(h, SQL_CLOSE); }

    SQLHSTMT h = SQL_NULL_HSTMT;
    QByteArray text;
    std::deque<QByteArray> buffers;
    std::deque<SQLLEN> indicators;
    std::deque<unsigned char> bits;
};

// Names as the generated statements write them on each engine.
QString quoted(const Target& t, const QString& name)
{
    return t.pg ? QLatin1Char('"') + name + QLatin1Char('"') : QLatin1Char('[') + name + QLatin1Char(']');
}
QString plain(const Target& t, const QString& name) { return t.pg ? quoted(t, name) : name; }

QString schemaQuery(const Target& t) { return QStringLiteral("select * from %1 where 1=0").arg(plain(t, kTable)); }

QString updateStatement(const Target& t)
{
    QStringList sets;
    for (const QString& f : fields())
        sets << quoted(t, f) + QStringLiteral(" = ?");
    return QStringLiteral("update %1 set %2 where %3 = ?")
        .arg(quoted(t, kTable), sets.join(QStringLiteral(", ")), kId);
}

QString duplicateQuery(const Target& t)
{
    return QStringLiteral("select * from %1 where %2 = ? and (%3 <> ?)").arg(plain(t, kTable), plain(t, kId), kId);
}

void rawSchemaQuery(RawConnection& c, const Target& t)
{
    RawStatement s(c.dbc);
    s.setText(schemaQuery(t));
    s.execute();
    benchmark::DoNotOptimize(s.describeColumns());
    s.fetchAll();
}

void rawUpdate(RawConnection& c, const Target& t)
{
    RawStatement s(c.dbc);
    s.setText(updateStatement(t));
    SQLUSMALLINT n = 0;
    for (qsizetype i = 0; i < fields().size(); ++i) {
        if (isFlag(fields()[i]))
            s.bindFlag(++n, values()[i] == u"True");
        else
            s.bindText(++n, values()[i]);
    }
    s.bindText(++n, kOwnId);
    s.execute();
}

qint64 rawDuplicateTest(RawConnection& c, const Target& t)
{
    RawStatement s(c.dbc);
    s.setText(duplicateQuery(t));
    s.bindText(1, kOtherId);
    s.bindText(2, kOwnId);
    s.execute();
    return s.fetchAll();
}

// The duplicate test as hand-written ODBC does it best: a query that names
// no column, answered by whether the first fetch finds a row.
bool rawExistsTest(RawConnection& c, const Target& t)
{
    RawStatement s(c.dbc);
    s.setText(QStringLiteral("select 1 from %1 where %2 = ? and (%3 <> ?)").arg(plain(t, kTable), plain(t, kId), kId));
    s.bindText(1, kOtherId);
    s.bindText(2, kOwnId);
    s.execute();
    const SQLRETURN rc = SQLFetch(s.h);
    if (rc != SQL_NO_DATA)
        RAW(rc, SQL_HANDLE_STMT, s.h);
    return rc != SQL_NO_DATA;
}

// ---- The benchmarks ----

BoundCondition ownRow()
{
    return BoundCondition{kId + QStringLiteral(" = ?"), {db::Param::textValue(kOwnId)}};
}

BoundCondition debarMe()
{
    return BoundCondition{kId + QStringLiteral(" <> ?"), {db::Param::textValue(kOwnId)}};
}

void openOrSkip(VBDbOper& oper, const Target& t, benchmark::State& state)
{
    if (!oper.OpenDataBase(t.odbc, false))
        state.SkipWithError("cannot open the database");
}

void EditUpdate69(benchmark::State& state, const Target* t)
{
    VBDbOper oper;
    openOrSkip(oper, *t, state);
    qint64 sent = 0, calls = 0;
    for (auto _ : state) {
        const qint64 before = oper.Connection().statementsSent();
        if (!oper.EditUpdate(kTable, fields(), values(), ownRow(), nullptr, false))
            state.SkipWithError("EditUpdate failed");
        sent += oper.Connection().statementsSent() - before;
        ++calls;
    }
    state.counters["statements"] = calls ? double(sent) / double(calls) : 0;
}

void EditUpdate69GivenSchema(benchmark::State& state, const Target* t)
{
    VBDbOper oper;
    openOrSkip(oper, *t, state);
    std::optional<db::Recordset> schemaRs;
    oper.EditUpdate(kTable, fields(), values(), ownRow(), &schemaRs, false);
    qint64 sent = 0, calls = 0;
    for (auto _ : state) {
        const qint64 before = oper.Connection().statementsSent();
        if (!oper.EditUpdate(kTable, fields(), values(), ownRow(), &schemaRs, false))
            state.SkipWithError("EditUpdate failed");
        sent += oper.Connection().statementsSent() - before;
        ++calls;
    }
    state.counters["statements"] = calls ? double(sent) / double(calls) : 0;
}

void RawUpdate69(benchmark::State& state, const Target* t)
{
    RawConnection c(t->odbc);
    for (auto _ : state) {
        rawSchemaQuery(c, *t);
        rawUpdate(c, *t);
    }
    state.counters["statements"] = 2;
}

void RawUpdate69Alone(benchmark::State& state, const Target* t)
{
    RawConnection c(t->odbc);
    for (auto _ : state)
        rawUpdate(c, *t);
    state.counters["statements"] = 1;
}

void EqualRecordOnId(benchmark::State& state, const Target* t)
{
    VBDbOper oper;
    openOrSkip(oper, *t, state);
    QStringList f = fields();
    QStringList v = values();
    v[0] = kOtherId;  // the applicant typed the other applicant's number
    qint64 sent = 0, calls = 0;
    for (auto _ : state) {
        const qint64 before = oper.Connection().statementsSent();
        if (!oper.EqualRecord(kTable, f, v, {kId}, debarMe(), nullptr, false))
            state.SkipWithError("the duplicate was not found");
        sent += oper.Connection().statementsSent() - before;
        ++calls;
    }
    state.counters["statements"] = calls ? double(sent) / double(calls) : 0;
}

void EqualRecordOnIdGivenSchema(benchmark::State& state, const Target* t)
{
    VBDbOper oper;
    openOrSkip(oper, *t, state);
    QStringList f = fields();
    QStringList v = values();
    v[0] = kOtherId;
    std::optional<db::Recordset> schemaRs;
    oper.EqualRecord(kTable, f, v, {kId}, debarMe(), &schemaRs, false);
    qint64 sent = 0, calls = 0;
    for (auto _ : state) {
        const qint64 before = oper.Connection().statementsSent();
        if (!oper.EqualRecord(kTable, f, v, {kId}, debarMe(), &schemaRs, false))
            state.SkipWithError("the duplicate was not found");
        sent += oper.Connection().statementsSent() - before;
        ++calls;
    }
    state.counters["statements"] = calls ? double(sent) / double(calls) : 0;
}

void RawEqualRecordOnId(benchmark::State& state, const Target* t)
{
    RawConnection c(t->odbc);
    for (auto _ : state) {
        rawSchemaQuery(c, *t);
        if (rawDuplicateTest(c, *t) != 1)
            state.SkipWithError("the duplicate was not found");
    }
    state.counters["statements"] = 2;
}

void RawEqualRecordOnIdAlone(benchmark::State& state, const Target* t)
{
    RawConnection c(t->odbc);
    for (auto _ : state) {
        if (rawDuplicateTest(c, *t) != 1)
            state.SkipWithError("the duplicate was not found");
    }
    state.counters["statements"] = 1;
}

void RawExistsOnIdAlone(benchmark::State& state, const Target* t)
{
    RawConnection c(t->odbc);
    for (auto _ : state) {
        if (!rawExistsTest(c, *t))
            state.SkipWithError("the duplicate was not found");
    }
    state.counters["statements"] = 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (fields().size() != 69 || values().size() != 69) {
        std::fprintf(stderr, "the applicant's record should have 69 pairs, has %lld\n", qlonglong(fields().size()));
        return 1;
    }

    Target lite;
    lite.odbc = QStringLiteral("Driver=SQLite3;StepAPI=1;Database=%1;").arg(tempDir().filePath(QStringLiteral("bench.db")));
    prepareDatabase(lite);
    targets().push_back(lite);

    const ScratchSchema scratch;
    if (!scratch.odbc().isEmpty()) {
        Target pg;
        pg.pg = true;
        pg.odbc = scratch.odbc();
        prepareDatabase(pg);
        targets().push_back(pg);
    }

    for (const Target& t : targets()) {
        const std::string engine = t.pg ? "PostgreSQL" : "SQLite";
        const Target* p = &t;
        benchmark::RegisterBenchmark(("EditUpdate69/" + engine).c_str(), EditUpdate69, p);
        benchmark::RegisterBenchmark(("RawUpdate69/" + engine).c_str(), RawUpdate69, p);
        benchmark::RegisterBenchmark(("EditUpdate69GivenSchema/" + engine).c_str(), EditUpdate69GivenSchema, p);
        benchmark::RegisterBenchmark(("RawUpdate69Alone/" + engine).c_str(), RawUpdate69Alone, p);
        benchmark::RegisterBenchmark(("EqualRecordOnId/" + engine).c_str(), EqualRecordOnId, p);
        benchmark::RegisterBenchmark(("RawEqualRecordOnId/" + engine).c_str(), RawEqualRecordOnId, p);
        benchmark::RegisterBenchmark(("EqualRecordOnIdGivenSchema/" + engine).c_str(), EqualRecordOnIdGivenSchema, p);
        benchmark::RegisterBenchmark(("RawEqualRecordOnIdAlone/" + engine).c_str(), RawEqualRecordOnIdAlone, p);
        benchmark::RegisterBenchmark(("RawExistsOnIdAlone/" + engine).c_str(), RawExistsOnIdAlone, p);
    }

    runInterleaved(argc, argv);
    return 0;
}
