// applicants: the office's lists of the applicants, on the screen and as
// spreadsheets, with their photos.
#include "tools/office.h"
#include "tools/office_commands.h"
#include "tools/office_csv.h"

#include "platform/transaction.h"
#include "util/savefile.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <optional>

namespace tools {

namespace {

using office::Database;

const QString kCommand = QStringLiteral("applicants");
const QString kUsage = QStringLiteral("applicants list [--state not-reviewed|accepted|rejected|all] [--post P] | "
                                      "applicants export FILE.xlsx|FILE.csv [--photos DIR]  (--odbc CONN)");

int usageError(const QString& why)
{
    return office::fail(kCommand, why + QStringLiteral("\nusage: quenmoor-admin ") + kUsage, office::kUsage);
}

// ---- list ----

int list(Database& db, const QString& state, const std::optional<QString>& post)
{
    std::optional<office::Review> wanted;
    if (state == QLatin1String("not-reviewed"))
        wanted = office::Review::NotReviewed;
    else if (state == QLatin1String("rejected"))
        wanted = office::Review::Rejected;
    else if (state == QLatin1String("accepted"))
        wanted = office::Review::Accepted;
    else if (state != QLatin1String("all"))
        return usageError(QStringLiteral("--state takes not-reviewed, accepted, rejected or all, not '%1'").arg(state));

    QString sql = QStringLiteral("SELECT a.{身份证号码}, a.{姓名}, a.{应聘岗位}, a.{审核}, a.{通过}, r.{编号}, r.{考场号}, "
                                 "a.{座位号} FROM {考生} a LEFT JOIN {考场} r ON r.{编号} = a.{考场编号}");
    db::Params params;
    if (post) {
        sql += QStringLiteral(" WHERE a.{应聘岗位} = ?");
        params << office::textValue(*post);
    }
    sql += QStringLiteral(" ORDER BY a.{身份证号码}");
    db::Recordset rs = db.select(sql, params);
    for (; !rs.eof(); rs.moveNext()) {
        const office::Review review = office::reviewOf(office::text(rs.field(3)), office::text(rs.field(4)));
        if (wanted && review != *wanted)
            continue;
        // A seat counts only in a room that exists, as on the ticket.
        const bool room = !rs.field(5).isNull();
        office::sayCells({office::text(rs.field(0)), office::text(rs.field(1)), office::text(rs.field(2)),
                          office::reviewWord(review), room ? office::text(rs.field(6)) : QString(),
                          room ? office::text(rs.field(7)) : QString()});
    }
    return office::kDone;
}

// ---- export ----

// A sheet of rows, written in order.
class Sheet {
public:
    virtual ~Sheet() = default;
    virtual bool row(const QStringList& fields) = 0;
    // Puts the file in place; false with *error otherwise.
    virtual bool finish(QString* error) = 0;
};

class CsvSheet : public Sheet {
public:
    explicit CsvSheet(const QString& path) : m_file(path), m_opened(m_file.open(QIODevice::WriteOnly)), m_writer(m_file) {}
    bool row(const QStringList& fields) override
    {
        m_writer.row(fields);
        return m_opened && m_writer.ok();
    }
    bool finish(QString* error) override
    {
        QString why = m_opened ? m_file.errorString() : savefile::openError(m_file);
        if (m_opened && m_writer.flush() && savefile::commit(m_file, &why))
            return true;
        if (!m_writer.ok() && !m_writer.why().isEmpty())
            why = m_writer.why();
        *error = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), why);
        return false;
    }

private:
    QSaveFile m_file;
    bool m_opened;
    office::csv::Writer m_writer;
};

// Written to a file of its own beside the target, then copied over it as a
// whole at the end, so that a failed export leaves the old file alone. The
// rows wait in a temporary file of the library's in the same folder.
class XlsxSheet : public Sheet {
public:
    explicit XlsxSheet(const QString& path) : m_path(path)
    {
        const QFileInfo target(path);
        m_folder = QFile::encodeName(target.absolutePath());
        QTemporaryFile part(target.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
        part.setAutoRemove(false);
        if (!part.open()) {
            fail(QStringLiteral("cannot write a file beside %1: %2").arg(path, savefile::openError(part)));
            return;
        }
        m_part = part.fileName();
        m_partName = QFile::encodeName(m_part);
        part.close();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as they come
        options.tmpdir = m_folder.data();
        m_book = workbook_new_opt(m_partName.constData(), &options);
        if (m_book) {
            m_sheet = workbook_add_worksheet(m_book, "考生");
            m_heading = workbook_add_format(m_book);
            format_set_bold(m_heading);
        }
    }
    ~XlsxSheet() override
    {
        if (m_book)
            workbook_close(m_book);
        if (!m_part.isEmpty())
            QFile::remove(m_part);
    }
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    bool row(const QStringList& fields) override
    {
        if (!m_sheet)
            return fail(QStringLiteral("cannot create the workbook"));
        // Every value is written as text: an ID number is no number to a
        // spreadsheet, and a date of birth is whatever the applicant typed.
        for (qsizetype c = 0; c < fields.size(); ++c) {
            const QByteArray utf8 = fields.at(c).toUtf8();
            const lxw_error rc = worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(c), utf8.constData(),
                                                        m_row == 0 ? m_heading : nullptr);
            if (rc != LXW_NO_ERROR) {
                QString why = QStringLiteral("row %1, column %2: %3").arg(m_row + 1).arg(c + 1).arg(QString::fromUtf8(lxw_strerror(rc)));
                if (rc == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                    why += QStringLiteral(" (export to a .csv file, which holds texts of any length)");
                return fail(why);
            }
        }
        if (m_row == 0)
            worksheet_freeze_panes(m_sheet, 1, 1);
        ++m_row;
        return true;
    }
    bool finish(QString* error) override
    {
        // The library writes the rows to its temporary file without looking
        // at the result: a write that failed there (a full disk) would give
        // a workbook cut short.
        if (m_error.isEmpty() && m_sheet && m_sheet->optimize_tmpfile
            && (std::fflush(m_sheet->optimize_tmpfile) != 0 || std::ferror(m_sheet->optimize_tmpfile)))
            fail(QStringLiteral("cannot write %1: the rows could not be written to a temporary file in its folder")
                     .arg(m_path));
        if (!m_error.isEmpty()) {
            *error = m_error;
            return false;
        }
        const lxw_error rc = workbook_close(m_book);
        m_book = nullptr;
        if (rc != LXW_NO_ERROR) {
            *error = QStringLiteral("cannot write %1: %2").arg(m_path, QString::fromUtf8(lxw_strerror(rc)));
            return false;
        }
        // A packed workbook is a small part of the rows it holds.
        QFile part(m_part);
        if (!part.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(m_part, part.errorString());
            return false;
        }
        QString why;
        if (!savefile::write(m_path, part.readAll(), &why)) {
            *error = QStringLiteral("cannot write %1: %2").arg(m_path, why);
            return false;
        }
        return true;
    }

private:
    bool fail(const QString& text)
    {
        if (m_error.isEmpty())
            m_error = text;
        return false;
    }

    QString m_path;
    QByteArray m_folder;
    QString m_part;
    QByteArray m_partName;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_heading = nullptr;
    qint64 m_row = 0;
    QString m_error;
};

// Columns of 考生 that are not written as they stand: the password never,
// the photo as a file of its own, the review and the seat in words after the
// form's columns.
bool formColumn(const db::Field& f)
{
    static const QStringList apart{
        QStringLiteral("登录密码"), QStringLiteral("照片"), QStringLiteral("审核"), QStringLiteral("通过"),
        QStringLiteral("理由"), QStringLiteral("打印"), QStringLiteral("考场编号"), QStringLiteral("座位号"),
    };
    const int t = f.type();
    const bool binary = t == db::ado::Binary || t == db::ado::VarBinary || t == db::ado::LongVarBinary;
    return !binary && !apart.contains(f.name());
}

// Writes DIR/ID.bmp for every stored photo, one photo in memory at a time,
// into the folder dir the caller made. Returns the number written; *skipped
// lists the IDs that make no file name.
int writePhotos(Database& db, const QString& dir, QStringList* skipped, QString* error)
{
    db::Recordset ids = db.select(QStringLiteral("SELECT {身份证号码} FROM {考生} WHERE {照片} IS NOT NULL ORDER BY {身份证号码}"));
    int written = 0;
    for (; !ids.eof(); ids.moveNext()) {
        const QString id = office::text(ids.field(0));
        // The number is what the applicant typed: it must not reach another folder.
        const bool safe = !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'))
            && std::none_of(id.cbegin(), id.cend(), [](QChar c) { return c.unicode() < 32; });
        if (!safe) {
            *skipped << id;
            continue;
        }
        db::Recordset photo = db.select(QStringLiteral("SELECT {照片} FROM {考生} WHERE {身份证号码} = ?"), {office::textValue(id)});
        if (photo.eof() || photo.field(0).isNull())
            continue;
        const db::Field f = photo.field(0);
        const QString file = QDir(dir).filePath(id + QStringLiteral(".bmp"));
        QString why;
        if (!savefile::write(file, f.getChunk(f.actualSize()), &why)) {
            *error = QStringLiteral("cannot write %1: %2").arg(file, why);
            return -1;
        }
        ++written;
    }
    return written;
}

constexpr qint64 kPageRows = 2000;

// The next page of applicants after the ID number last (from the first
// without it), in the order of their ID numbers.
db::Recordset page(Database& db, const QString& columns, const std::optional<QString>& last)
{
    const QString from = QStringLiteral(" FROM {考生} a LEFT JOIN {考场} r ON r.{编号} = a.{考场编号}")
        + (last ? QStringLiteral(" WHERE a.{身份证号码} > ?") : QString()) + QStringLiteral(" ORDER BY a.{身份证号码}");
    const db::Params params = last ? db::Params{office::textValue(*last)} : db::Params{};
    if (db.engine() == db::Engine::SqlServer)
        return db.select(QStringLiteral("SELECT TOP %1 %2").arg(kPageRows).arg(columns) + from, params);
    return db.select(QStringLiteral("SELECT %1").arg(columns) + from + QStringLiteral(" LIMIT %1").arg(kPageRows), params);
}

int exportTo(Database& db, const QString& path, const std::optional<QString>& photos)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))
        return usageError(QStringLiteral("the file must end in .csv or .xlsx: %1").arg(path));
    // Before the list: a folder that cannot be made must not leave a list
    // written by a command that failed.
    if (photos && !QDir().mkpath(*photos))
        return office::fail(kCommand, QStringLiteral("cannot create the folder %1").arg(*photos), office::kFileFailed);
    std::unique_ptr<Sheet> sheet;
    if (suffix == QLatin1String("csv"))
        sheet = std::make_unique<CsvSheet>(path);
    else
        sheet = std::make_unique<XlsxSheet>(path);

    // On PostgreSQL the whole export, photos included, reads one state of
    // the table: pages read one after the other would miss an applicant whose
    // number a submission changed meanwhile, or take him twice. It holds no
    // lock that would keep the applicants waiting.
    std::optional<db::Transaction> snapshot;
    if (db.engine() == db::Engine::PostgreSQL) {
        snapshot.emplace(db.connection());
        db.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    }

    QStringList columns;
    {
        db::Recordset shape = db.select(QStringLiteral("SELECT * FROM {考生} WHERE 1 = 0"));
        for (int i = 0; i < shape.fieldCount(); ++i) {
            if (formColumn(shape.field(i)))
                columns << shape.field(i).name();
        }
    }
    QStringList selected;
    for (const QString& c : columns)
        selected << QStringLiteral("a.{%1}").arg(c);
    const int extra = int(columns.size());
    selected << QStringLiteral("a.{审核}") << QStringLiteral("a.{通过}") << QStringLiteral("a.{理由}")
             << QStringLiteral("r.{编号}") << QStringLiteral("r.{考场号}") << QStringLiteral("r.{地点}")
             << QStringLiteral("a.{座位号}") << QStringLiteral("a.{打印}");
    const int key = int(columns.indexOf(QStringLiteral("身份证号码")));
    if (key < 0)
        return office::fail(kCommand, QStringLiteral("考生 has no column 身份证号码"), office::kDatabaseFailed);

    QStringList heading = columns;
    heading << QStringLiteral("审核状态") << QStringLiteral("理由") << QStringLiteral("考场号") << QStringLiteral("考试地点")
            << QStringLiteral("座位号") << QStringLiteral("准考证号") << QStringLiteral("打印");
    bool ok = sheet->row(heading);
    qint64 rows = 0;
    QStringList values;
    // A page of applicants at a time, by ID number, so that memory stays
    // small however many there are.
    std::optional<QString> last;
    for (bool more = true; ok && more;) {
        db::Recordset rs = page(db, selected.join(QStringLiteral(", ")), last);
        more = rs.recordCount() == kPageRows;
        for (; ok && !rs.eof(); rs.moveNext()) {
            values.clear();
            for (int i = 0; i < extra; ++i)
                values << office::text(rs.field(i));
            last = values.at(key);
            const office::Review review = office::reviewOf(office::text(rs.field(extra)), office::text(rs.field(extra + 1)));
            values << office::reviewWord(review) << office::text(rs.field(extra + 2));
            // Room and seat as the ticket shows them: only in a room that exists.
            if (rs.field(extra + 3).isNull()) {
                values << QString() << QString() << QString() << QString();
            } else {
                const QString room = office::text(rs.field(extra + 4));
                const QString seat = office::text(rs.field(extra + 6));
                const std::optional<qint64> r = office::wholeNumber(room);
                const std::optional<qint64> s = office::wholeNumber(seat);
                values << room << office::text(rs.field(extra + 5)) << seat
                       << (r && s ? office::ticketNumber(*r, *s) : QString());
            }
            values << (office::text(rs.field(extra + 7)).toLower() == QLatin1String("true") ? QStringLiteral("是")
                                                                                              : QStringLiteral("否"));
            ok = sheet->row(values);
            ++rows;
        }
    }
    QString error;
    if (!sheet->finish(&error))
        return office::fail(kCommand, error, office::kFileFailed);
    office::say(QStringLiteral("%1 applicant(s) written to %2").arg(rows).arg(path));

    if (photos) {
        QStringList skipped;
        const int written = writePhotos(db, *photos, &skipped, &error);
        if (written < 0)
            return office::fail(kCommand, error, office::kFileFailed);
        office::say(QStringLiteral("%1 photo(s) written to %2").arg(written).arg(*photos));
        for (const QString& id : skipped)
            office::fail(kCommand, QStringLiteral("the photo of '%1' was not written: that ID number cannot be a file name").arg(id), 0);
    }
    return office::kDone;
}

} // namespace

int runApplicants(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("review state"), QStringLiteral("STATE"),
                                   QStringLiteral("all"));
    const QCommandLineOption post(QStringLiteral("post"), QStringLiteral("post applied for"), QStringLiteral("P"));
    const QCommandLineOption photos(QStringLiteral("photos"), QStringLiteral("folder for the photos"), QStringLiteral("DIR"));
    parser.addOptions({state, post, photos});
    if (!office::parse(parser, kCommand, kUsage, args))
        return office::kUsage;
    QStringList words = parser.positionalArguments();
    const QString action = words.isEmpty() ? QString() : words.takeFirst();
    if (action == QLatin1String("list")) {
        if (!words.isEmpty() || parser.isSet(photos))
            return usageError(QStringLiteral("applicants list takes only --state and --post"));
    } else if (action == QLatin1String("export")) {
        if (words.size() != 1 || parser.isSet(state) || parser.isSet(post))
            return usageError(QStringLiteral("applicants export takes one file and --photos DIR"));
    } else {
        return usageError(QStringLiteral("say list or export"));
    }
    Database db;
    if (!db.open(parser, kCommand))
        return db.failure();
    return office::runGuarded(kCommand, [&] {
        if (action == QLatin1String("list"))
            return list(db, parser.value(state), parser.isSet(post) ? std::optional<QString>(parser.value(post)) : std::nullopt);
        return exportTo(db, words.first(), parser.isSet(photos) ? std::optional<QString>(parser.value(photos)) : std::nullopt);
    });
}

} // namespace tools
