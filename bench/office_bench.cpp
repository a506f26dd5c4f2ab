// The office's two heavy commands on PostgreSQL, for 100,000 applicants,
// against the same work done the best way the server offers:
//
//   seats assign --per-room 30   vs  one UPDATE ... FROM with row_number(), run by psql
//   applicants export FILE.csv   vs  psql's \copy of one SELECT to a CSV file
//
// Each side is a process started the same way (connection included), timed
// wall-clock; the two alternate within every repetition, which goes first
// changing each time. Every run is checked: both seat assignments must be the
// same seats for the same applicants, none twice, and both CSV files must
// hold the same rows (read back by Python's csv module).
//
//   QUENMOOR_TEST_PG=... build/release/bench/office_bench [--repetitions N] [--applicants N]
//
// QUENMOOR_TEST_PG is the ODBC string ./test.sh uses (Server, Port, Database,
// Uid, Pwd); psql is /usr/bin/psql. A schema of its own is made and dropped.
#include "platform/db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QString setting(const QString& odbc, const QString& key)
{
    for (const QString& part : odbc.split(QLatin1Char(';'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            QString v = part.mid(eq + 1).trimmed();
            if (v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}')))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

struct Run {
    int exitCode = -1;
    double ms = 0;
    QByteArray err;
};

Run timed(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(600000);
    Run r;
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = p.readAllStandardError();
    return r;
}

struct Stats {
    double median, low, high;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

// The applicants: 70 % accepted, 20 % rejected, 10 % not reviewed; five posts,
// one of them in no list; some texts with commas, quotes and line ends.
const char* const kApplicants = R"(
INSERT INTO "考生" ("身份证号码", "登录密码", "姓名", "性别", "民族", "婚否", "政治面貌", "出生日期", "手机号码",
  "EMail", "户口所在地", "应聘岗位", "试卷语言", "毕业院校", "毕业时间", "毕业证号", "教育类别", "学历", "学位", "专业",
  "外语水平", "计算机水平", "蒙语水平", "所服务基层项目", "是否为退役大学生士兵", "工作年限", "爱好特长",
  "何年何月至何年何月11", "在何地上学1", "证明人11", "何年何月至何年何月21", "在何地工作1", "担任职务1", "证明人21",
  "奖惩情况", "审核", "通过", "理由")
SELECT '1501021990' || lpad(i::text, 8, '0'),
  '$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g',
  '考生' || i, CASE WHEN i % 2 = 0 THEN '男' ELSE '女' END, (ARRAY['汉族','蒙古族','回族','满族'])[i % 4 + 1],
  '未婚', '群众', '1990-01-' || lpad((i % 28 + 1)::text, 2, '0'), '138' || lpad(i::text, 8, '0'),
  'k' || i || '@example.cn', '内蒙古呼和浩特市新城区' || (i % 50) || '号',
  (ARRAY['综合管理岗','财务会计岗','计算机信息岗','文秘岗','临时岗'])[i % 5 + 1],
  CASE WHEN i % 3 = 0 THEN '蒙古语' ELSE '汉语' END, '内蒙古大学', '2012年7月', '1012612012050' || lpad(i::text, 6, '0'),
  '全日制普通高校', '本科', '学士', '计算机科学与技术', '大学英语六级', '软件设计师', '一般', '无', '否', (i % 15)::text,
  '篮球, 书法', '2008年9月至2012年7月', '内蒙古大学', '王老师', '2012年7月至今', '某某单位', '科员', '李主任',
  CASE WHEN i % 7 = 0 THEN '2019年 优秀员工' || chr(13) || chr(10) || '2021年 "先进个人"' ELSE '' END,
  i % 10 <> 0, i % 10 >= 3, CASE WHEN i % 10 IN (1, 2) THEN '学历不符合岗位要求' ELSE '' END
FROM generate_series(1, %1) AS i
)";

// The seats of the accepted applicants in one statement: numbered in the
// order of their post's place in its list (a post in no list after those, by
// its text), then by ID number; the n-th takes seat n % 30 + 1 of the room in
// place n / 30.
const char* const kSeatStatement = R"(
UPDATE "考生" a SET "考场编号" = s.room, "座位号" = s.seat
FROM (SELECT c.id, r."编号" AS room, c.n % 30 + 1 AS seat
      FROM (SELECT t."身份证号码" AS id,
                   row_number() OVER (ORDER BY coalesce(p.rank, 2147483647), coalesce(t."应聘岗位", '') COLLATE "C",
                                               t."身份证号码" COLLATE "C") - 1 AS n
            FROM "考生" t
            LEFT JOIN (SELECT "值", min("编号") AS rank FROM "词典" WHERE "字段" = '应聘岗位' GROUP BY "值") p
                   ON p."值" = t."应聘岗位"
            WHERE t."审核" IS NOT FALSE AND t."通过" IS NOT FALSE AND t."座位号" IS NULL) c
      JOIN (SELECT "编号", row_number() OVER (ORDER BY "编号") - 1 AS k FROM "考场") r ON r.k = c.n / 30) s
WHERE a."身份证号码" = s.id
)";

// Both CSV files read back and compared row by row.
const char* const kSameRows = R"(
import csv, sys
a = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))
b = list(csv.reader(open(sys.argv[2], encoding='utf-8-sig', newline='')))
if a != b:
    bad = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    print('row', bad, a[bad] if bad < len(a) else None, b[bad] if bad < len(b) else None)
    sys.exit(1)
print(len(a))
)";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int repetitions = 7;
    int applicants = 100000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--repetitions"))
            repetitions = std::max(1, args.at(i + 1).toInt());
        if (args.at(i) == QLatin1String("--applicants"))
            applicants = std::max(1, args.at(i + 1).toInt());
    }
    const QString base = qEnvironmentVariable("QUENMOOR_TEST_PG");
    if (base.isEmpty()) {
        std::fputs("office_bench: set QUENMOOR_TEST_PG to the PostgreSQL ODBC string (./test.sh shows it)\n", stderr);
        return 2;
    }
    const QString admin = QStringLiteral(QUENMOOR_ADMIN_BINARY);
    const QString schema = QStringLiteral("office_bench_%1").arg(QCoreApplication::applicationPid());
    const QString conn = base + QStringLiteral(";ConnSettings={SET search_path TO %1}").arg(schema);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), setting(base, QStringLiteral("Server")));
    env.insert(QStringLiteral("PGPORT"), setting(base, QStringLiteral("Port")));
    env.insert(QStringLiteral("PGDATABASE"), setting(base, QStringLiteral("Database")));
    env.insert(QStringLiteral("PGUSER"), setting(base, QStringLiteral("Uid")));
    env.insert(QStringLiteral("PGPASSWORD"), setting(base, QStringLiteral("Pwd")));
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1").arg(schema));
    const QString psql = QStringLiteral("/usr/bin/psql");

    db::Connection c;
    try {
        c.setConnectionString(base);
        c.open();
        c.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        c.close();
        c.setConnectionString(conn);
        c.open();
    } catch (const db::Error& e) {
        std::fprintf(stderr, "office_bench: %s\n", e.description().toUtf8().constData());
        return 3;
    }
    int status = 0;
    try {
        if (timed(admin, {"init-db", "--sample", "--odbc", conn}, env).exitCode != 0)
            throw db::Error(db::Error::Kind::Usage, QStringLiteral("init-db failed"));
        c.execute(QString::fromUtf8(kApplicants).arg(applicants));
        c.execute(QStringLiteral("DELETE FROM \"考场\""));
        c.execute(QStringLiteral("INSERT INTO \"考场\" (\"编号\", \"考场号\", \"地点\") SELECT i, i, '第' || i || '考场' "
                                 "FROM generate_series(1, %1) AS i").arg(applicants / 30 + 10));
        c.execute(QStringLiteral("VACUUM ANALYZE \"考生\""));
        c.execute(QStringLiteral("ANALYZE \"考场\""));
        c.execute(QStringLiteral("ANALYZE \"词典\""));

        const auto reset = [&] {
            c.execute(QStringLiteral("UPDATE \"考生\" SET \"考场编号\" = NULL, \"座位号\" = NULL WHERE \"座位号\" IS NOT NULL"));
            c.execute(QStringLiteral("VACUUM \"考生\""));
        };
        // The assignment as (ID, room, seat) digested, with the seats given and
        // the number of distinct seats, which must be the same.
        const auto seating = [&] {
            db::Recordset rs;
            rs.open(c, QStringLiteral("SELECT md5(string_agg(\"身份证号码\" || ':' || \"考场编号\" || ':' || \"座位号\", ',' "
                                      "ORDER BY \"身份证号码\")), count(*), count(DISTINCT (\"考场编号\", \"座位号\")) "
                                      "FROM \"考生\" WHERE \"座位号\" IS NOT NULL"));
            if (rs.field(1).value().toLongLong() != rs.field(2).value().toLongLong())
                throw db::Error(db::Error::Kind::Usage, QStringLiteral("a seat was given twice"));
            return rs.field(0).value().toString() + QLatin1Char('/') + rs.field(1).value().toString();
        };

        std::vector<double> ours, best;
        QString expected;
        const auto check = [&](const char* who, const Run& r) {
            if (r.exitCode != 0)
                throw db::Error(db::Error::Kind::Usage, QStringLiteral("%1 failed: %2").arg(QLatin1String(who), QString::fromUtf8(r.err)));
            const QString s = seating();
            if (expected.isEmpty())
                expected = s;
            if (s != expected)
                throw db::Error(db::Error::Kind::Usage, QStringLiteral("%1 seated differently: %2 against %3").arg(QLatin1String(who), s, expected));
        };
        for (int i = 0; i < repetitions; ++i) {
            for (int side = 0; side < 2; ++side) {
                reset();
                if ((side + i) % 2 == 0) {
                    const Run r = timed(admin, {"seats", "assign", "--per-room", "30", "--odbc", conn}, env);
                    check("seats assign", r);
                    ours.push_back(r.ms);
                } else {
                    const Run r = timed(psql, {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-c", QString::fromUtf8(kSeatStatement)}, env);
                    check("the UPDATE statement", r);
                    best.push_back(r.ms);
                }
            }
        }
        const Stats a = stats(ours), b = stats(best);
        out() << "seats assign, " << applicants << " applicants (" << expected.section(QLatin1Char('/'), 1) << " seated), "
              << repetitions << " repetitions, ms median [min, max]:\n"
              << QStringLiteral("  quenmoor-admin seats assign  %1 [%2, %3]\n").arg(a.median, 0, 'f', 0).arg(a.low, 0, 'f', 0).arg(a.high, 0, 'f', 0)
              << QStringLiteral("  psql, UPDATE ... FROM        %1 [%2, %3]\n").arg(b.median, 0, 'f', 0).arg(b.low, 0, 'f', 0).arg(b.high, 0, 'f', 0)
              << QStringLiteral("  ratio %1\n").arg(a.median / b.median, 0, 'f', 2);
        out().flush();

        // The export reads the seated table.
        QStringList form;
        {
            db::Recordset shape;
            shape.open(c, QStringLiteral("SELECT * FROM \"考生\" WHERE 1 = 0"));
            const QStringList apart{"登录密码", "照片", "审核", "通过", "理由", "打印", "考场编号", "座位号"};
            for (int f = 0; f < shape.fieldCount(); ++f) {
                if (!apart.contains(shape.field(f).name()))
                    form << QStringLiteral("coalesce(a.\"%1\"::text, '') AS \"%1\"").arg(shape.field(f).name());
            }
        }
        const QString two = QStringLiteral("CASE WHEN %1 BETWEEN 0 AND 9 THEN '0' || %1 ELSE %1::text END");
        const QString select = QStringLiteral(
            "SELECT %1, CASE WHEN a.\"审核\" IS FALSE THEN '未审核' WHEN a.\"通过\" IS FALSE THEN '审核未通过' ELSE '审核通过' END "
            "AS \"审核状态\", coalesce(a.\"理由\", '') AS \"理由\", "
            "CASE WHEN r.\"编号\" IS NULL THEN '' ELSE coalesce(r.\"考场号\"::text, '') END AS \"考场号\", "
            "CASE WHEN r.\"编号\" IS NULL THEN '' ELSE coalesce(r.\"地点\", '') END AS \"考试地点\", "
            "CASE WHEN r.\"编号\" IS NULL THEN '' ELSE coalesce(a.\"座位号\"::text, '') END AS \"座位号\", "
            "CASE WHEN r.\"编号\" IS NULL OR r.\"考场号\" IS NULL OR a.\"座位号\" IS NULL THEN '' ELSE %2 || %3 END AS \"准考证号\", "
            "CASE WHEN a.\"打印\" IS TRUE THEN '是' ELSE '否' END AS \"打印\" "
            "FROM \"考生\" a LEFT JOIN \"考场\" r ON r.\"编号\" = a.\"考场编号\" ORDER BY a.\"身份证号码\"")
                                   .arg(form.join(QStringLiteral(", ")), two.arg(QStringLiteral("r.\"考场号\"")),
                                        two.arg(QStringLiteral("a.\"座位号\"")));
        QTemporaryDir dir;
        const QString mine = dir.filePath(QStringLiteral("ours.csv"));
        const QString theirs = dir.filePath(QStringLiteral("copy.csv"));
        std::vector<double> exportOurs, exportCopy;
        for (int i = 0; i < repetitions; ++i) {
            for (int side = 0; side < 2; ++side) {
                if ((side + i) % 2 == 0) {
                    QFile::remove(mine);
                    const Run r = timed(admin, {"applicants", "export", mine, "--odbc", conn}, env);
                    if (r.exitCode != 0)
                        throw db::Error(db::Error::Kind::Usage, QStringLiteral("export failed: ") + QString::fromUtf8(r.err));
                    exportOurs.push_back(r.ms);
                } else {
                    QFile::remove(theirs);
                    const Run r = timed(psql, {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-c",
                                               QStringLiteral("\\copy (%1) TO '%2' WITH (FORMAT csv, HEADER)").arg(select, theirs)},
                                        env);
                    if (r.exitCode != 0)
                        throw db::Error(db::Error::Kind::Usage, QStringLiteral("\\copy failed: ") + QString::fromUtf8(r.err));
                    exportCopy.push_back(r.ms);
                }
            }
            QProcess same;
            same.start(QStringLiteral("/usr/bin/python3"), {"-c", QString::fromUtf8(kSameRows), mine, theirs});
            same.waitForFinished(600000);
            if (same.exitCode() != 0)
                throw db::Error(db::Error::Kind::Usage, QStringLiteral("the two files differ: ") + QString::fromUtf8(same.readAll()));
        }
        const Stats e = stats(exportOurs), f = stats(exportCopy);
        out() << "applicants export to CSV, " << applicants << " applicants, " << repetitions << " repetitions, ms median [min, max]:\n"
              << QStringLiteral("  quenmoor-admin applicants export  %1 [%2, %3]\n").arg(e.median, 0, 'f', 0).arg(e.low, 0, 'f', 0).arg(e.high, 0, 'f', 0)
              << QStringLiteral("  psql \\copy                        %1 [%2, %3]\n").arg(f.median, 0, 'f', 0).arg(f.low, 0, 'f', 0).arg(f.high, 0, 'f', 0)
              << QStringLiteral("  ratio %1\n").arg(e.median / f.median, 0, 'f', 2);
        out().flush();
    } catch (const db::Error& e) {
        std::fprintf(stderr, "office_bench: %s\n", e.description().toUtf8().constData());
        status = 1;
    }
    try {
        c.close();
        c.setConnectionString(base);
        c.open();
        c.execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    } catch (const db::Error&) {
    }
    return status;
}
