/*
 * Measures a weighted mix of applicant steps with pgbench. Each step of positive weight becomes
 * one script: a line that picks the applicant's number, then the SQL of that step. The run passes
 * those scripts to pgbench with their weights, has it log each transaction, and turns the logs
 * into a rate and percentiles per step. Script writing and run must get the same folder and mix,
 * since scripts, weights and logged script numbers are matched by position alone.
 */
#include "load/pgbench.h"

#include "load/form.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <map>
#include <vector>

namespace load {

namespace {

// Quotes an identifier so PostgreSQL keeps it exactly as written. Nothing is escaped, so a name
// must not contain a double quote itself.
QString q(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Doubles embedded single quotes: O'Brien becomes 'O''Brien'. Form values and the password hash go
// through here because they are written into the script text, not passed as parameters.
QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The window step sends one dictionary query for each entry, so changing this array changes how
// many statements that step costs.
const char* const kLists[] = {"性别", "民族", "婚否", "政治面貌", "应聘岗位",
                              "试卷语言", "教育类别", "蒙语水平", "所服务基层项目", "是否为退役大学生士兵"};

// The statements of one step as the applicants send them (the record
// builder's column-type query included), with :id for the applicant's number.
QStringList statementsOf(const QString& step, const QString& passwordHash, int photoBytes)
{
    const QString t = q(QStringLiteral("考生"));
    const QString number = q(QStringLiteral("身份证号码"));
    // The false condition returns no rows, only the column names and types.
    const QString schemaQuery = QStringLiteral("select * from %1 where 1=0;").arg(t);
    // An unknown step name matches no branch and yields an empty list.
    QStringList s;
    // Registering starts with the same two lookups as logging in, then adds the insert.
    if (step == u"login" || step == u"register") {
        s << QStringLiteral("select %1 from %2 where %3=:id;").arg(q(QStringLiteral("登录密码")), t, number);
        s << QStringLiteral("select %1,%2 from %3 where %4=:id;").arg(q(QStringLiteral("登录密码")), q(QStringLiteral("姓名")), t, number);
        if (step == u"register") {
            s << schemaQuery;
            s << QStringLiteral("insert into %1 (%2, %3) values (:id, %4);")
                     .arg(t, number, q(QStringLiteral("登录密码")), literal(passwordHash));
        }
    } else if (step == u"window") {
        for (const char* list : kLists)
            s << QStringLiteral("select %1 from %2 where %3=%4 order by %5;")
                     .arg(q(QStringLiteral("值")), q(QStringLiteral("词典")), q(QStringLiteral("字段")),
                          literal(QString::fromUtf8(list)), q(QStringLiteral("编号")));
        s << QStringLiteral("select * from %1 where %2=:id;").arg(t, number);
        s << QStringLiteral("select %1 from %2 where %3=:id;").arg(q(QStringLiteral("照片")), t, number);
    } else if (step == u"submit") {
        // Every client submits the same form here; only its size matters.
        const QString id = applicantNumber(kPgbenchApplicants);
        const QStringList values = formValues(id, 1);
        QStringList sets;
        // Values are paired with columns by index, so both lists must keep the same order. The
        // number column takes :id instead of its generated value; otherwise all clients would
        // write the one number built above.
        for (qsizetype i = 0; i < formColumns().size(); ++i) {
            if (formColumns()[i] == u"身份证号码")
                sets << number + QStringLiteral(" = :id");
            else
                sets << q(formColumns()[i]) + QStringLiteral(" = ") + literal(values[i]);
        }
        sets << q(QStringLiteral("审核")) + QStringLiteral(" = 'False'") << q(QStringLiteral("通过")) + QStringLiteral(" = 'False'")
             << q(QStringLiteral("理由")) + QStringLiteral(" = ''") << q(QStringLiteral("打印")) + QStringLiteral(" = 'False'");
        // From here to the commit is one transaction, so the row lock taken by the first update is
        // held until the photo has been written too.
        s << QStringLiteral("begin;");
        s << schemaQuery;
        s << QStringLiteral("select * from %1 where %2 = :id and (%2<>:id);").arg(t, number);
        s << schemaQuery;
        s << QStringLiteral("update %1 set %2 where %3=:id;").arg(t, sets.join(QStringLiteral(", ")), number);
        s << QStringLiteral("select %1,%2 from %3 where %1=:id;").arg(number, q(QStringLiteral("照片")), t);
        // The photo is sent as a bytea hex literal, two digits for each byte, so 20000 bytes add
        // 40000 characters to the statement.
        s << QStringLiteral("update %1 set %2 = '\\x%3' where %4 = :id;")
                 .arg(t, q(QStringLiteral("照片")), QString::fromLatin1(photo(id, 1, photoBytes).toHex()), number);
        s << QStringLiteral("commit;");
    } else if (step == u"ticket") {
        const QString room = q(QStringLiteral("考场"));
        auto c = [&](const QString& table, const char* column) { return table + QLatin1Char('.') + q(QString::fromUtf8(column)); };
        // The first arg call fills the nine lowest markers, %1 to %9; the second fills what is
        // left, %10 to %15. Moving an argument from one call to the other shifts the rest.
        s << QStringLiteral("select %1, %2, %3, %4, %5, %6, %7, %8, %9 as %10 from %11 inner join %12 on %13 = %14 where %15 = :id;")
                 .arg(c(t, "姓名"), c(t, "身份证号码"), c(t, "性别"), c(t, "民族"), c(t, "试卷语言"), c(t, "应聘岗位"),
                      c(t, "座位号"), c(room, "考场号"), c(room, "地点"))
                 .arg(q(QStringLiteral("考试地点")), t, room, c(t, "考场编号"), c(room, "编号"), c(t, "身份证号码"));
        s << schemaQuery;
        s << QStringLiteral("update %1 set %2 = 'True' where %3=:id;").arg(t, q(QStringLiteral("打印")), number);
    }
    return s;
}

} // namespace

// Nearest rank on the sorted values: with 10 values, p = 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth
// smallest. Sorts the caller's vector in place.
double percentile(std::vector<qint64>& v, double p)
{
    // Must come first: size() - 1 would wrap around on an empty vector.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return double(v[i]);
}

// Returns the script paths in the order of the mix, leaving out steps without positive weight. An
// empty list also means that a file could not be opened.
QStringList writePgbenchScripts(const QString& folder, const QList<Step>& mix, const QString& passwordHash,
                                int photoBytes)
{
    QDir().mkpath(folder);
    QStringList files;
    for (const Step& step : mix) {
        if (step.weight <= 0)
            continue;
        const QString name = folder + QLatin1Char('/') + step.name + QStringLiteral(".sql");
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        QString text;
        // Registration needs new numbers: client 3 draws from 130000030000000000 to
        // 130000039999999999, and no two clients' ranges overlap. Other steps reuse one existing
        // row per client, so clients do not wait for each other's row locks.
        if (step.name == u"register")
            // A number no generator applicant and no other pgbench client uses.
            text += QStringLiteral("\\set id 130000000000000000 + :client_id * 10000000000 + random(0, 9999999999)\n");
        else
            text += QStringLiteral("\\set id %1 + :client_id + 1\n").arg(110000000000000000LL + kPgbenchApplicants);
        for (const QString& s : statementsOf(step.name, passwordHash, photoBytes))
            text += s + QLatin1Char('\n');
        f.write(text.toUtf8());
        files << name;
    }
    return files;
}

PgbenchResult runPgbench(const Server& server, const QString& folder, const QStringList& scripts,
                         const QList<Step>& mix, int clients, int seconds)
{
    PgbenchResult result;
    const QString prefix = folder + QStringLiteral("/pgbench_log");
    // The reader below takes every file with this prefix, so logs of an earlier run would be
    // counted again.
    for (const QString& old : QDir(folder).entryList({QStringLiteral("pgbench_log*")}))
        QFile::remove(folder + QLatin1Char('/') + old);

    // -n skips the vacuum of pgbench's standard tables, which custom scripts do not need. Threads
    // are capped at the client count: 4 clients on 8 cores use 4 threads, 64 clients use 8.
    // Extended mode sends :id as a bound parameter.
    QStringList args{QStringLiteral("-n"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                     QString::number(server.port), QStringLiteral("-U"), server.user, QStringLiteral("-c"),
                     QString::number(clients), QStringLiteral("-j"),
                     QString::number(std::min(clients, std::max(1, QThread::idealThreadCount()))),
                     QStringLiteral("-T"), QString::number(seconds), QStringLiteral("-M"), QStringLiteral("extended"),
                     QStringLiteral("--log"), QStringLiteral("--log-prefix=") + prefix};
    // Must filter exactly as writePgbenchScripts does, so that used[i] is the step of scripts[i].
    QList<Step> used;
    for (const Step& s : mix) {
        if (s.weight > 0)
            used << s;
    }
    // The number after @ is the relative weight: with weights 3 and 1, the first script is chosen
    // for about three quarters of the transactions.
    for (int i = 0; i < scripts.size(); ++i)
        args << QStringLiteral("-f") << scripts[i] + QLatin1Char('@') + QString::number(used[i].weight);
    args << server.database;

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed in the environment, which keeps the password off the command line and avoids a
    // prompt.
    env.insert(QStringLiteral("PGPASSWORD"), server.password);
    // pgbouncer takes no startup options: the tables of a pooled run are in public.
    if (server.schema != u"public")
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=") + server.schema);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("pgbench"), args);
    if (!p.waitForStarted(10000)) {
        result.error = QStringLiteral("pgbench could not be started (is postgresql-client installed?)");
        return result;
    }
    // Allows five minutes beyond the measured time: a 60 second run waits up to 360000 ms.
    p.waitForFinished((seconds + 300) * 1000);
    result.output = QString::fromUtf8(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        result.error = QStringLiteral("pgbench failed:\n") + result.output;
        return result;
    }

    // Each log line: client transaction latency(us) script epoch us.
    std::map<int, std::vector<qint64>> latencies;
    // pgbench writes one log per thread, so the figures have to be merged across files.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("pgbench_log*")})) {
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().simplified().split(' ');
            if (parts.size() < 4)
                continue;
            // Scripts are numbered from 0 in the order of the -f options, so this key is also the
            // index into used.
            latencies[parts[3].toInt()].push_back(parts[2].toLongLong());
        }
    }
    double total = 0;
    for (int i = 0; i < used.size(); ++i) {
        StepFigures fig;
        fig.name = used[i].name;
        // A step that was never chosen gets an empty vector here, and so zeros for all its
        // figures.
        std::vector<qint64>& v = latencies[i];
        fig.count = qint64(v.size());
        fig.perSecond = double(fig.count) / seconds;
        // The log holds microseconds: 12345 becomes 12.345 ms.
        fig.p50ms = percentile(v, 0.50) / 1000.0;
        fig.p99ms = percentile(v, 0.99) / 1000.0;
        total += fig.perSecond;
        result.steps << fig;
    }
    // Output without this line counts as no failures. The step figures are already filled in when
    // this returns an error, so callers must look at ok first.
    static const QRegularExpression failed(QStringLiteral("number of failed transactions: (\\d+)"));
    const auto m = failed.match(result.output);
    if (m.hasMatch() && m.captured(1).toLongLong() > 0) {
        result.error = QStringLiteral("pgbench reports failed transactions:\n") + result.output;
        return result;
    }
    if (total <= 0) {
        result.error = QStringLiteral("pgbench ran no transaction:\n") + result.output;
        return result;
    }
    result.totalPerSecond = total;
    result.ok = true;
    return result;
}

} // namespace load
