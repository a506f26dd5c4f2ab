#include "app/startup.h"

#include "app/examparams.h"
#include "app/fieldtext.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "platform/odbcini.h"
#include "util/configkey.h"
#include "util/report.h"
#include "util/vbencrypt.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <QStringList>

#include <exception>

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

} // namespace

Outcome run(const QString& appFolder, platform::MessageBoxes& boxes, VBDbOper& dbOper)
{
    examparams::set({}, {}, {});
    // The toolkit's own failures (CreateDir's, say) go to the message boxes.
    report::setReporter([](const QString& text) {
        platform::showMessage(text, {}, platform::MessageIcon::None, platform::MessageButtons::Ok);
    });

    const QStringList lines = VBFile::instance().InputText(appFolder + QStringLiteral("\\Model\\Config.ini"));
    if (lines.size() != 4) {
        boxes.show(QStringLiteral("未找到配置文件！"), kTitle, platform::MessageIcon::Information,
                   platform::MessageButtons::Ok);
        return Outcome::MissingConfiguration;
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
    if (!dbOper.OpenDataBaseSqlServer(plain[0], plain[1], plain[2], plain[3], false)) {
        boxes.show(QStringLiteral("数据库连接失败！"), kTitle, platform::MessageIcon::Information,
                   platform::MessageButtons::Ok);
        return Outcome::ConnectionFailed;
    }

    // A failure here has been reported by CreateDir itself; the run goes on.
    QString temp = appFolder + QStringLiteral("\\Model\\Temp");
    VBFile::instance().CreateDir(temp);

    QString date;
    QString time;
    QString phase;
    readParameter(dbOper, QStringLiteral("考试日期"), &date);
    readParameter(dbOper, QStringLiteral("考试时间"), &time);
    // A phase look-up that cannot run leaves the phase empty, which closes
    // both submission and printing; an empty or missing value means "报名".
    if (readParameter(dbOper, QStringLiteral("考试状态"), &phase) && phase.isEmpty())
        phase = QStringLiteral("报名");
    examparams::set(date, time, phase);
    return Outcome::Ready;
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
