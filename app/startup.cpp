#include "app/startup.h"

#include "app/examparams.h"
#include "data/fieldtext.h"
#include "data/vbdboper.h"
#include "platform/accounts.h"
#include "platform/messagebox.h"
#include "platform/odbcini.h"
#include "util/configkey.h"
#include "util/report.h"
#include "util/vbencrypt.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include <exception>
#include <future>
#include <memory>

namespace startup {

namespace {

const QString kTitle = QStringLiteral("提示");

// The value of 参数.值 for one 名称, from the first row returned. False when
// the look-up cannot run; *value is then left as it was.
bool readParameter(VBDbOper& dbOper, const QString& name, QString* value)
{
    const QString sql = QStringLiteral("select ") + dbOper.QuoteName(QStringLiteral("值"))
        + QStringLiteral(" from ") + dbOper.QuoteName(QStringLiteral("参数")) + QStringLiteral(" where ")
        + dbOper.QuoteName(QStringLiteral("名称")) + QStringLiteral("=?");
    db::Recordset rs;
    if (!dbOper.Query(sql, &rs, false, {db::Param::textValue(name)}))
        return false;
    *value = fieldtext::FieldToText(rs, QStringLiteral("值"));
    return true;
}

// The connection opened on the four deciphered lines, and the examination
// parameters read over it. Shows no box, so that it may run on a thread of
// its own.
struct Connected {
    bool opened = false;
    QString why; // when not opened: the driver's description
    QString date;
    QString time;
    QString phase;
};

Connected connectAndReadParameters(VBDbOper& dbOper, const QStringList& plain)
{
    Connected c;
    c.opened = dbOper.OpenDataBaseSqlServer(plain[0], plain[1], plain[2], plain[3], false);
    if (!c.opened) {
        c.why = dbOper.LastError();
        return c;
    }
    readParameter(dbOper, QStringLiteral("考试日期"), &c.date);
    readParameter(dbOper, QStringLiteral("考试时间"), &c.time);
    // A phase look-up that cannot run leaves the phase empty, which closes
    // both submission and printing; an empty or missing value means "报名".
    if (readParameter(dbOper, QStringLiteral("考试状态"), &c.phase) && c.phase.isEmpty())
        c.phase = QStringLiteral("报名");
    return c;
}

// Why the configuration file gave no four lines, in words for whoever set the
// deployment up: a file that is there but that this account may not read
// must not pass for a missing one.
QString configurationProblem(const QString& file, qsizetype lines)
{
    const QFileInfo info(winpath::toNative(file));
    const QString path = info.absoluteFilePath();
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not the configuration file").arg(path);
    if (!info.exists()) {
        // A folder above that this account may not look into hides the file.
        for (QFileInfo above(info.absolutePath()); !above.isRoot(); above = QFileInfo(above.absolutePath())) {
            if (!above.exists())
                continue;
            if (above.isDir() && !above.isExecutable())
                return QStringLiteral("the account %1 may not look into %2, which holds %3")
                    .arg(platform::currentAccountName(), above.absoluteFilePath(), path);
            break;
        }
        return QStringLiteral("%1 does not exist").arg(path);
    }
    if (!info.isReadable())
        return QStringLiteral("%1 is there, but the account %2 may not read it (its owner is %3); "
                              "quenmoor-admin write-config --owner gives the file to the account that runs the client")
            .arg(path, platform::currentAccountName(), info.owner().isEmpty() ? QString::number(info.ownerId())
                                                                              : info.owner());
    if (!info.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    // Lines end with CR LF (a lone CR counts too); a file written with LF
    // alone is one line here.
    QFile content(path);
    if (content.open(QIODevice::ReadOnly)) {
        const QByteArray text = content.read(1 << 20);
        if (text.contains('\n') && !text.contains('\r'))
            return QStringLiteral("%1 holds %2 lines, not 4: its lines end with LF alone, and they must end with CR LF")
                .arg(path)
                .arg(lines);
    }
    return QStringLiteral("%1 holds %2 lines, not 4").arg(path).arg(lines);
}

} // namespace

struct Start::Private {
    QString appFolder;
    QString configProblem;         // why the file gave no four lines; empty when it did
    std::future<Connected> connecting; // when the connection opens on a thread
    std::function<Connected()> connect; // when it opens in finish()
};

Start::Start(const QString& appFolder, VBDbOper& dbOper, bool onThread) : d(std::make_unique<Private>())
{
    d->appFolder = appFolder;
    const QString configFile = appFolder + QStringLiteral("\\Model\\Config.ini");
    const QStringList lines = VBFile::instance().InputText(configFile);
    if (lines.size() != 4) {
        d->configProblem = configurationProblem(configFile, lines.size());
        return;
    }

    // From here on a failing step is dropped and the next one runs: a line
    // that cannot be deciphered stays empty, and the connection then fails.
    const QString key = configKey();
    QStringList plain;
    for (const QString& line : lines) {
        QString value;
        try {
            value = VBEncrypt::instance().UnEncrypt(line, key);
        } catch (const std::exception&) {
        }
        plain.append(value);
    }

    QString nativeFolder = winpath::toNative(appFolder);
    if (nativeFolder.isEmpty())
        nativeFolder = QStringLiteral("/");
    platform::useApplicationOdbcIni(nativeFolder);
    d->connect = [&dbOper, plain] { return connectAndReadParameters(dbOper, plain); };
    if (onThread)
        d->connecting = std::async(std::launch::async, d->connect);
}

// An unfinished start still waits for its thread (std::future's own
// destructor does).
Start::~Start() = default;

Outcome Start::finish(platform::MessageBoxes& boxes, const std::function<void()>& whileConnecting)
{
    examparams::set({}, {}, {});
    // The toolkit's own failures (CreateDir's, say) go to the message boxes.
    report::setReporter([](const QString& text) {
        platform::showMessage(text, {}, platform::MessageIcon::None, platform::MessageButtons::Ok);
    });

    if (!d->configProblem.isEmpty()) {
        std::fprintf(stderr, "quenmoor: %s\n", qUtf8Printable(d->configProblem));
        std::fflush(stderr);
        boxes.show(QStringLiteral("未找到配置文件！"), kTitle, platform::MessageIcon::Information,
                   platform::MessageButtons::Ok);
        return Outcome::MissingConfiguration;
    }

    // With work to do meanwhile, the connection opens on a thread if it does
    // not already. Leaving early (whileConnecting throwing) still waits for
    // the thread, when this start goes.
    if (whileConnecting && !d->connecting.valid())
        d->connecting = std::async(std::launch::async, d->connect);
    if (whileConnecting)
        whileConnecting();
    const Connected connected = d->connecting.valid() ? d->connecting.get() : d->connect();
    if (!connected.opened) {
        // The box says no more; whoever set the client up reads why here.
        if (!connected.why.isEmpty())
            std::fprintf(stderr, "quenmoor: the database connection could not be opened: %s\n",
                         qUtf8Printable(connected.why));
        boxes.show(QStringLiteral("数据库连接失败！"), kTitle, platform::MessageIcon::Information,
                   platform::MessageButtons::Ok);
        return Outcome::ConnectionFailed;
    }

    // A failure here has been reported by CreateDir itself; the run goes on.
    QString temp = d->appFolder + QStringLiteral("\\Model\\Temp");
    VBFile::instance().CreateDir(temp);

    examparams::set(connected.date, connected.time, connected.phase);
    return Outcome::Ready;
}

Outcome run(const QString& appFolder, platform::MessageBoxes& boxes, VBDbOper& dbOper,
            const std::function<void()>& whileConnecting)
{
    Start start(appFolder, dbOper, false);
    return start.finish(boxes, whileConnecting);
}

int exitStatus(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ready:
        return 0;
    case Outcome::MissingConfiguration:
        return kExitMissingConfiguration;
    case Outcome::ConnectionFailed:
        return kExitConnectionFailed;
    }
    return 1;
}

} // namespace startup
