// ticket-preview: an applicant's admission ticket drawn for the office,
// without a window: the same ticket the client prints, as a PNG picture of
// the panel or as the printed page in a PDF file.
#include "tools/commands.h"

#include "data/vbdboper.h"
#include "platform/printer.h"
#include "ticket/assignment.h"
#include "ticket/form.h"
#include "ticket/render.h"
#include "util/savefile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>


namespace tools {
namespace {

constexpr int kUsageError = 2;
constexpr int kNoDatabase = 3;
constexpr int kQueryFailed = 4;
constexpr int kNoRoom = 5;
constexpr int kWriteFailed = 6;
constexpr double kDefaultDpi = 96.0;

int fail(const QString& text, int status)
{
    QTextStream(stderr) << "quenmoor-admin ticket-preview: " << text << '\n';
    return status;
}

int usage(const QString& text)
{
    return fail(text + QStringLiteral("\nusage: quenmoor-admin ticket-preview --odbc \"CONNECTION STRING\" --id NUMBER "
                                      "--out FILE.pdf|FILE.png [--dpi DPI]\n"
                                      "('quenmoor-admin ticket-preview --help' tells more)"),
                kUsageError);
}

// The ID number as the applicant's row holds it, found as the login finds it
// (its letter in either case, trailing blanks left out); nothing when no row
// holds it. A failed look-up gives the number as typed, so that the message
// is the one of the look-up of the room.
std::optional<QString> storedNumber(VBDbOper& db, const QString& typed)
{
    const QString number = db.QuoteName(QStringLiteral("身份证号码"));
    db::Recordset rs;
    if (!db.Query(QStringLiteral("select ") + number + QStringLiteral(" from ") + db.QuoteName(QStringLiteral("考生"))
                      + QStringLiteral(" where ") + db::sameTextCondition(db.Connection().engine(), number),
                  &rs, false, {db::Param::textValue(typed)}))
        return typed;
    try {
        if (rs.eof())
            return std::nullopt;
        return rs.field(0).value().toString();
    } catch (const db::Error&) {
        return typed;
    }
}

// "-" stands for the one line of standard input, which keeps a password out
// of the process list. False, with the reason, when there is no such line.
bool connectionString(const QString& given, QString* connection, QString* why)
{
    if (given != QLatin1String("-")) {
        *connection = given;
        return true;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read standard input");
        return false;
    }
    QString text;
    if (!fromUtf8(in.readAll(), &text)) {
        *why = QStringLiteral("standard input is not UTF-8 text");
        return false;
    }
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.trimmed().isEmpty()) {
        *why = QStringLiteral("standard input must hold the connection string on one line");
        return false;
    }
    *connection = text;
    return true;
}

// The stored photo of the applicant (a picture file, byte for byte); a null
// image when there is none or it cannot be read as a picture.
QImage storedPhoto(VBDbOper& db, const QString& id)
{
    const QString photo = QStringLiteral("照片");
    const QString sql = QStringLiteral("select ") + db.QuoteName(photo) + QStringLiteral(" from ")
        + db.QuoteName(QStringLiteral("考生")) + QStringLiteral(" where ")
        + db.QuoteName(QStringLiteral("身份证号码")) + QStringLiteral(" = ?");
    db::Recordset rs;
    if (!db.Query(sql, &rs, false, {db::Param::textValue(id)}))
        return {};
    try {
        if (rs.eof() || rs.field(photo).isNull())
            return {};
        const db::Field field = rs.field(photo);
        return QImage::fromData(field.getChunk(field.actualSize()));
    } catch (const db::Error&) {
        return {};
    }
}

bool writePng(const QImage& image, const QString& path, QString* error)
{
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG")) {
        *error = QStringLiteral("the picture cannot be made");
        return false;
    }
    return savefile::write(path, png.data(), error);
}

// The page as the client prints it: the panel at 150, 0 twips from the
// printable area's corner, at its own size.
bool writePdf(const QImage& image, double dpi, const QString& path, QString* error)
{
    const QByteArray page = platform::pdfDocument(
        image, QRectF(150, 0, image.width() * 1440.0 / dpi, image.height() * 1440.0 / dpi));
    if (page.isEmpty()) {
        *error = QStringLiteral("the page cannot be drawn");
        return false;
    }
    return savefile::write(path, page, error);
}

} // namespace

int runTicketPreview(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption odbc(QStringLiteral("odbc"), QString(), QStringLiteral("CONNECTION STRING"));
    const QCommandLineOption idOption(QStringLiteral("id"), QString(), QStringLiteral("NUMBER"));
    const QCommandLineOption outOption(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QString(), QStringLiteral("DPI"));
    parser.addOptions({odbc, idOption, outOption, dpiOption});
    if (!parser.parse(QStringList{QStringLiteral("quenmoor-admin")} + args))
        return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    const QString typed = parser.value(idOption);
    const QString out = parser.value(outOption);
    if (parser.value(odbc).trimmed().isEmpty() || typed.isEmpty() || out.isEmpty())
        return usage(QStringLiteral("--odbc, --id and --out are needed"));
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("png"))
        return usage(QStringLiteral("--out must name a .pdf or a .png file"));
    double dpi = kDefaultDpi;
    if (parser.isSet(dpiOption)) {
        bool ok = false;
        dpi = parser.value(dpiOption).toDouble(&ok);
        // Below 87 DPI the mark's 1200-twip box is smaller than the mark,
        // whose cells are 6 pixels whatever the DPI: it would be cut short.
        if (!ok || dpi < 87 || dpi > 1200)
            return usage(QStringLiteral("--dpi must be a number from 87 to 1200 (below 87 the mark does not fit its box)"));
    }

    QString connection;
    QString why;
    if (!connectionString(parser.value(odbc), &connection, &why))
        return usage(why);

    VBDbOper db;
    // Prompted, so that the database's own description reaches stderr.
    if (!db.OpenDataBase(db::existingDatabaseOnly(connection), true))
        return fail(QStringLiteral("cannot open the database"), kNoDatabase);

    const std::optional<QString> stored = storedNumber(db, typed);
    if (!stored)
        return fail(QStringLiteral("no applicant has the ID number %1").arg(typed), kNoRoom);
    const QString& id = *stored;
    ticket::Assignment row;
    switch (ticket::readAssignment(db, id, &row)) {
    case ticket::Lookup::Failed:
        return fail(QStringLiteral("the room assignment cannot be read"), kQueryFailed);
    case ticket::Lookup::NoRoom:
        return fail(QStringLiteral("no room is assigned to %1 (还没有考场安排)").arg(id), kNoRoom);
    case ticket::Lookup::Found:
        break;
    }
    QHash<QString, QString> parameters;
    if (!ticket::readParameters(db, &parameters))
        return fail(QStringLiteral("the parameters table 参数 cannot be read"), kQueryFailed);

    ticket::Content content;
    const QList<std::pair<QString, QString>> texts
        = ticket::labelTexts(row, parameters.value(QStringLiteral("考试日期")), parameters.value(QStringLiteral("考试时间")));
    for (const auto& [tag, text] : texts)
        content.captions.insert(tag, text);
    content.markText = content.captions.value(QStringLiteral("准考证号"));
    content.photo = storedPhoto(db, id);
    content.form = ticket::formTextsOf(parameters);
    const QImage image = ticket::render(content, dpi);

    QString error;
    const bool written = suffix == QLatin1String("png") ? writePng(image, out, &error) : writePdf(image, dpi, out, &error);
    if (!written)
        return fail(QStringLiteral("cannot write %1: %2").arg(out, error), kWriteFailed);
    QTextStream(stdout) << "Ticket " << content.markText << " of " << id << " written to " << out << "\n";
    return 0;
}

} // namespace tools
