// The application window's two database steps against the same work done
// bare through the ODBC layer (db::Connection and db::Recordset, no VBDbOper,
// no binding, no temporary picture file):
//  - the load step of frmMain (ten dictionary look-ups, the applicant's row
//    into 65 controls, the review state, a stored photo of 200 KB), against
//    the same twelve statements with every value read as text and the photo
//    decoded from the bytes;
//  - a submission (69 pairs and a photo of 2 MB) by the 提交 button, against
//    the two bound statements the work needs: the duplicate test, and one
//    update of the 69 columns with the bitmap bytes (written by the same
//    picture writer) bound beside them.
// On a SQLite file, and on PostgreSQL when QUENMOOR_TEST_PG is set. Each side
// checks what it produced; the counter "statements" is the number one step
// sends. The variants run interleaved, nine repetitions each, and report
// median, mean and spread unless told otherwise:
//
//   build/release/bench/frmmain_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
#include "bench/benchargs.h"
#include "bench/scratch.h"
#include "app/examparams.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "data/schema.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "platform/pictures.h"
#include "platform/widgets/imagebox.h"
#include "util/appfolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString kTable = QStringLiteral("考生");
const QString kId = QStringLiteral("身份证号码");
const QString kOwnId = QStringLiteral("150102199001011234");
const QString kOtherId = QStringLiteral("150102198502021235");
// The submissions work on a row of their own, so that the load step always
// finds its row as prepared.
const QString kSubmitterId = QStringLiteral("15010219950303345X");
const QString kSubmitted = QStringLiteral("提示：提交成功！");

const QStringList kListTags = {QStringLiteral("性别"),     QStringLiteral("民族"),     QStringLiteral("婚否"),
                               QStringLiteral("政治面貌"), QStringLiteral("应聘岗位"), QStringLiteral("试卷语言"),
                               QStringLiteral("教育类别"), QStringLiteral("蒙语水平"), QStringLiteral("所服务基层项目"),
                               QStringLiteral("是否为退役大学生士兵")};

// The 65 columns of the form: the 55 text boxes' and the 10 drop-downs'.
const QStringList& formColumns()
{
    static const QStringList c = [] {
        QStringList out{kId,
                        QStringLiteral("姓名"),
                        QStringLiteral("出生日期"),
                        QStringLiteral("手机号码"),
                        QStringLiteral("EMail"),
                        QStringLiteral("户口所在地"),
                        QStringLiteral("毕业院校"),
                        QStringLiteral("毕业时间"),
                        QStringLiteral("毕业证号"),
                        QStringLiteral("学历"),
                        QStringLiteral("学位"),
                        QStringLiteral("专业"),
                        QStringLiteral("方向"),
                        QStringLiteral("外语水平"),
                        QStringLiteral("计算机水平"),
                        QStringLiteral("专业技术资格取得时间"),
                        QStringLiteral("执业资格"),
                        QStringLiteral("工作年限"),
                        QStringLiteral("爱好特长"),
                        QStringLiteral("奖惩情况")};
        for (int block = 1; block <= 2; ++block)
            for (int row = 1; row <= 5; ++row)
                out << QStringLiteral("何年何月至何年何月%1%2").arg(block).arg(row)
                    << QStringLiteral("证明人%1%2").arg(block).arg(row);
        for (int row = 1; row <= 5; ++row)
            out << QStringLiteral("在何地上学%1").arg(row) << QStringLiteral("在何地工作%1").arg(row)
                << QStringLiteral("担任职务%1").arg(row);
        out << kListTags;
        return out;
    }();
    return c;
}

// The value stored in a column: for a drop-down the second entry of the
// sample dictionary, otherwise a text of the column's own.
QString valueOf(const QString& column, const QMap<QString, QStringList>& dictionary)
{
    if (column == kId)
        return kOwnId;
    if (dictionary.contains(column))
        return dictionary.value(column).value(1);
    return QStringLiteral("%1的值 'x'").arg(column);
}

QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

QByteArray bitmapOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!platform::pictures::writeBitmap(image, buffer))
        std::abort();
    return bytes;
}

struct Target {
    std::string engine;
    QString odbc;
    QMap<QString, QStringList> dictionary;  // the entries of every drop-down, in order
    QMap<QString, QString> row;             // the form's 65 values as stored
    QByteArray storedPhoto;                 // 200 KB
};

std::vector<Target>& targets()
{
    static std::vector<Target> list;
    return list;
}

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "frmmain_bench: %s\n", what);
    std::exit(1);
}

// The applicant's row with every column of the form filled, the other
// applicant, and the photo.
void prepare(Target& t)
{
    VBDbOper oper;
    QString error;
    if (!oper.OpenDataBase(t.odbc, true) || !schema::create(oper, true, &error))
        die(qPrintable(QStringLiteral("cannot prepare the database: ") + error));
    db::Connection& c = oper.Connection();
    for (const QString& tag : kListTags) {
        db::Recordset rs;
        rs.open(c, QStringLiteral("select \"值\" from \"词典\" where \"字段\"=? order by \"编号\""), {db::Param::textValue(tag)});
        for (; !rs.eof(); rs.moveNext())
            t.dictionary[tag] << rs.field(0).value().toString();
    }
    for (const QString& column : formColumns())
        t.row[column] = valueOf(column, t.dictionary);
    t.storedPhoto = bitmapOf(photo(240, 280));
    for (const QString& id : {kOwnId, kOtherId, kSubmitterId})
        c.execute(QStringLiteral("insert into \"考生\" (\"身份证号码\", \"登录密码\") values (?, 'pw')"), {db::Param::textValue(id)});
    for (const QString& id : {kOwnId, kSubmitterId}) {
        QStringList names;
        db::Params params;
        for (const QString& column : formColumns()) {
            names << oper.QuoteName(column) + QStringLiteral("=?");
            params << db::Param::textValue(column == kId ? id : t.row[column]);
        }
        names << oper.QuoteName(QStringLiteral("照片")) + QStringLiteral("=?");
        params << db::Param::binaryValue(t.storedPhoto) << db::Param::textValue(id);
        c.execute(QStringLiteral("update \"考生\" set %1 where \"身份证号码\"=?").arg(names.join(QStringLiteral(", "))),
                  params);
    }
}

// ---- The load step ----

bool windowShowsTheRow(frmMain& w, const Target& t)
{
    if (w.findChild<QLabel*>(QStringLiteral("Label6"))->text() != QStringLiteral("提示:未审核,请耐心等待！"))
        return false;
    if (w.findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->text() != t.row.value(QStringLiteral("姓名")))
        return false;
    for (int i = 0; i < 10; ++i) {
        auto* list = w.findChild<QComboBox*>(QStringLiteral("Combo1(%1)").arg(i));
        if (list->count() != t.dictionary.value(kListTags[i]).size() || list->currentIndex() != 1)
            return false;
    }
    return w.findChild<platform::widgets::ImageBox*>(QStringLiteral("Image1"))->picture().size() == QSize(240, 280);
}

void BM_WindowLoad(benchmark::State& state, const Target* t)
{
    VBDbOper oper;
    if (!oper.OpenDataBase(t->odbc, false))
        die("cannot open the database");
    qint64 sent = 0, steps = 0;
    bool right = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<frmMain>(oper);
        window->SelectID = kOwnId;
        const qint64 before = oper.Connection().statementsSent();
        state.ResumeTiming();
        window->Load();
        state.PauseTiming();
        sent += oper.Connection().statementsSent() - before;
        ++steps;
        right = right && windowShowsTheRow(*window, *t);
        window.reset();
        state.ResumeTiming();
    }
    if (!right)
        state.SkipWithError("the window does not show the applicant's row");
    state.counters["statements"] = steps ? double(sent) / double(steps) : 0;
}

// What the load step has in hand afterwards, got bare: the entries of every
// drop-down, every column of the row as text, and the photo as a picture.
struct Loaded {
    QList<QStringList> entries;
    QStringList row;
    QImage photo;
};

QString text(const db::Field& f)
{
    if (f.isNull())
        return {};
    const QVariant v = f.value();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

Loaded bareLoad(db::Connection& c)
{
    Loaded out;
    for (const QString& tag : kListTags) {
        db::Recordset rs;
        rs.open(c, QStringLiteral("select \"值\" from \"词典\" where \"字段\"=? order by \"编号\""), {db::Param::textValue(tag)});
        QStringList entries;
        for (; !rs.eof(); rs.moveNext()) {
            if (!rs.field(0).isNull())
                entries << text(rs.field(0));
        }
        out.entries << entries;
    }
    db::Recordset row;
    row.open(c, QStringLiteral("select * from \"考生\" where \"身份证号码\"=?"), {db::Param::textValue(kOwnId)});
    for (int i = 0; i < row.fieldCount(); ++i) {
        if (row.field(i).type() != db::ado::LongVarBinary && row.field(i).type() != db::ado::VarBinary
            && row.field(i).type() != db::ado::Binary)
            out.row << text(row.field(i));
    }
    db::Recordset picture;
    picture.open(c, QStringLiteral("select \"照片\" from \"考生\" where \"身份证号码\"=?"), {db::Param::textValue(kOwnId)});
    const db::Field f = picture.field(0);
    out.photo = QImage::fromData(f.getChunk(f.actualSize()), "BMP");
    return out;
}

void BM_BareLoad(benchmark::State& state, const Target* t)
{
    db::Connection c;
    c.setConnectionString(t->odbc);
    c.open();
    qint64 sent = 0, steps = 0;
    bool right = true;
    for (auto _ : state) {
        const qint64 before = c.statementsSent();
        const Loaded loaded = bareLoad(c);
        state.PauseTiming();
        sent += c.statementsSent() - before;
        ++steps;
        right = right && loaded.photo.size() == QSize(240, 280)
            && loaded.row.contains(t->row.value(QStringLiteral("姓名")));
        for (int i = 0; i < 10; ++i)
            right = right && loaded.entries[i] == t->dictionary.value(kListTags[i]);
        state.ResumeTiming();
    }
    if (!right)
        state.SkipWithError("the bare load did not read the row");
    state.counters["statements"] = steps ? double(sent) / double(steps) : 0;
}

// ---- Submission ----

const QImage& submittedPhoto()
{
    static const QImage image = photo(820, 850);  // a bitmap of 2 MB
    return image;
}

std::optional<std::pair<QString, qint64>> storedNameAndPhotoSize(db::Connection& c)
{
    db::Recordset rs;
    rs.open(c, QStringLiteral("select \"姓名\", \"照片\" from \"考生\" where \"身份证号码\"=?"), {db::Param::textValue(kSubmitterId)});
    if (rs.eof() || rs.field(1).isNull())
        return std::nullopt;
    return std::make_pair(text(rs.field(0)), rs.field(1).actualSize());
}

void BM_WindowSubmit(benchmark::State& state, const Target* t)
{
    VBDbOper oper;
    if (!oper.OpenDataBase(t->odbc, false))
        die("cannot open the database");
    frmMain window(oper);
    window.SelectID = kSubmitterId;
    window.Load();
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("Text1(0)"));
    auto* submit = window.findChild<QPushButton*>(QStringLiteral("Command6"));
    auto* status = window.findChild<QLabel*>(QStringLiteral("Label6"));
    window.findChild<platform::widgets::ImageBox*>(QStringLiteral("Image1"))->setPicture(submittedPhoto());
    qint64 sent = 0, steps = 0;
    bool right = true;
    QString last;
    for (auto _ : state) {
        state.PauseTiming();
        last = QStringLiteral("王%1").arg(steps);
        name->setText(last);
        status->clear();
        const qint64 before = oper.Connection().statementsSent();
        state.ResumeTiming();
        submit->click();
        state.PauseTiming();
        sent += oper.Connection().statementsSent() - before;
        ++steps;
        right = right && status->text() == kSubmitted;
        state.ResumeTiming();
    }
    db::Connection check;
    check.setConnectionString(t->odbc);
    check.open();
    const auto stored = storedNameAndPhotoSize(check);
    if (!right || !stored || stored->first != last || stored->second != bitmapOf(submittedPhoto()).size())
        state.SkipWithError("the row does not hold the last submission");
    state.counters["statements"] = steps ? double(sent) / double(steps) : 0;
}

void BM_BareSubmit(benchmark::State& state, const Target* t)
{
    db::Connection c;
    c.setConnectionString(t->odbc);
    c.open();
    const bool pg = t->engine == "PostgreSQL";
    auto quoted = [pg](const QString& n) { return pg ? QLatin1Char('"') + n + QLatin1Char('"') : QLatin1Char('[') + n + QLatin1Char(']'); };
    QStringList sets;
    for (const QString& column : formColumns())
        sets << quoted(column) + QStringLiteral("=?");
    for (const char* flag : {"审核", "通过", "理由", "打印", "照片"})
        sets << quoted(QString::fromUtf8(flag)) + QStringLiteral("=?");
    const QString update = QStringLiteral("update %1 set %2 where %3=?").arg(quoted(kTable), sets.join(QStringLiteral(", ")), quoted(kId));
    const QString duplicate = QStringLiteral("select * from %1 where %2=? and (%2<>?)").arg(quoted(kTable), quoted(kId));
    qint64 sent = 0, steps = 0;
    bool right = true;
    QString last;
    for (auto _ : state) {
        state.PauseTiming();
        QMap<QString, QString> values = t->row;
        values[kId] = kSubmitterId;
        last = QStringLiteral("王%1").arg(steps);
        values[QStringLiteral("姓名")] = last;
        const qint64 before = c.statementsSent();
        state.ResumeTiming();

        db::Recordset others;
        others.open(c, duplicate, {db::Param::textValue(values.value(kId)), db::Param::textValue(kSubmitterId)});
        right = right && others.eof();
        db::Params params;
        for (const QString& column : formColumns())
            params << db::Param::textValue(values.value(column));
        params << db::Param::textValue(QStringLiteral("False"), db::ado::Boolean)
               << db::Param::textValue(QStringLiteral("False"), db::ado::Boolean) << db::Param::textValue(QString())
               << db::Param::textValue(QStringLiteral("False"), db::ado::Boolean)
               << db::Param::binaryValue(bitmapOf(submittedPhoto())) << db::Param::textValue(kSubmitterId);
        c.execute(update, params);

        state.PauseTiming();
        sent += c.statementsSent() - before;
        ++steps;
        state.ResumeTiming();
    }
    const auto stored = storedNameAndPhotoSize(c);
    if (!right || !stored || stored->first != last || stored->second != bitmapOf(submittedPhoto()).size())
        state.SkipWithError("the row does not hold the last submission");
    state.counters["statements"] = steps ? double(sent) / double(steps) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lookandfeel::apply(app);
    // The pictures pass through \Model\Temp of an application folder of our own.
    QDir(tempDir().path()).mkpath(QStringLiteral("app/Model/Temp"));
    appfolder::initialise({QStringLiteral("bench"), QStringLiteral("--app-dir"), tempDir().filePath(QStringLiteral("app"))});
    examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), QStringLiteral("报名"));
    platform::RecordingMessageBoxes boxes;
    platform::setMessageBoxes(&boxes);

    Target lite;
    lite.engine = "SQLite";
    lite.odbc = QStringLiteral("Driver=SQLite3;StepAPI=1;Database=%1;").arg(tempDir().filePath(QStringLiteral("bench.db")));
    prepare(lite);
    targets().push_back(lite);
    const ScratchSchema scratch;
    if (!scratch.odbc().isEmpty()) {
        Target pg;
        pg.engine = "PostgreSQL";
        pg.odbc = scratch.odbc();
        prepare(pg);
        targets().push_back(pg);
    }

    for (const Target& t : targets()) {
        const Target* p = &t;
        benchmark::RegisterBenchmark(("WindowLoad/" + t.engine).c_str(), BM_WindowLoad, p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BareLoad/" + t.engine).c_str(), BM_BareLoad, p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("WindowSubmit/" + t.engine).c_str(), BM_WindowSubmit, p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BareSubmit/" + t.engine).c_str(), BM_BareSubmit, p)->Unit(benchmark::kMillisecond);
    }

    runInterleaved(argc, argv);
    platform::setMessageBoxes(nullptr);
    return 0;
}
