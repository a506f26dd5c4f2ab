// quenmoor: the applicant's client. The run starts in the login window's load
// step; the login window shows only when the start-up completes.
//
// Exit statuses:
//   0  the run ended normally (the last window was closed), or --help or
//      --version was answered
//   1  the command line is not understood (the reason on standard error)
//   2  the configuration file is missing, cannot be read or does not hold
//      four lines (after the box "未找到配置文件！"; the reason also goes to
//      standard error)
//   3  the database connection could not be opened (after "数据库连接失败！")
//
// Options and environment:
//   --help, --version                 printed on standard output; nothing
//                                     else runs
//   --app-dir DIR, QUENMOOR_APP_DIR   the application folder (default: the
//                                     executable's folder)
//   QUENMOOR_CONFIG_KEY               the key of the configuration file
//   QUENMOOR_MESSAGE_BOXES=stderr     message boxes are written to standard
//                                     error and answered at once (headless runs)
//   QUENMOOR_EXIT_WHEN_SHOWN=1        prints "shown" on standard output and ends
//                                     the run as soon as the login window is
//                                     on screen (start-up time measurements)

#include "app/commandline.h"
#include "app/frmlogin.h"
#include "app/lookandfeel.h"
#include "app/startup.h"
#include "data/vbdboper.h"
#include "platform/fontwarmup.h"
#include "platform/messagebox.h"
#include "platform/odbcini.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/messageboxes.h"
#include "platform/widgets/printerloader.h"
#include "util/appfolder.h"

#include <QApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QScopeGuard>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Ends the run when the window it watches is first exposed on screen.
class ExitWhenShown : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The drivers' environment is settled before other threads read it.
    platform::prepareOdbcEnvironment();

    // Most starts name nothing but the folder: the configuration file is then
    // read and the connection begun before anything else, on a thread of its
    // own, while Qt starts and the login window is built. (Before any other
    // thread runs: reading the folder's data sources sets the environment.)
    std::optional<startup::Start> begun;
    if (commandline::isPlainStart(argc, argv)) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        appfolder::initialise(arguments);
        begun.emplace(appfolder::path(), VBDbOper::instance(), true);
    }
    // Fontconfig gets ready while Qt starts; the login window waits for it.
    platform::FontWarmUp fonts;
    if (commandline::mayAskForHelpOrVersion(argc, argv)) {
        // Answered before the QApplication exists, so that they need no
        // display and start nothing.
        const QCoreApplication answering(argc, argv);
        if (const std::optional<int> status = commandline::answerHelpOrVersion(QCoreApplication::arguments())) {
            fonts.release();
            return *status;
        }
    }
    QApplication app(argc, argv);
    // Fontconfig must not be torn down with Qt's font database while the
    // warm-up still loads it, whichever way the run ends.
    const auto fontsDone = qScopeGuard([&fonts] { fonts.wait(); });
    if (const std::optional<int> status = commandline::refuseMalformed(QApplication::arguments()))
        return *status;
    lookandfeel::apply(app);
    appfolder::initialise(QApplication::arguments());
    if (qEnvironmentVariable("QUENMOOR_MESSAGE_BOXES") != QLatin1String("stderr"))
        platform::widgets::installMessageBoxes();
    platform::widgets::installFileDialogs();
    platform::widgets::installPrinterFromModule(platform::widgets::printingModulePath());

    // The login window is built while the connection opens; it touches no
    // database until it is shown.
    std::optional<startup::Start> late;
    startup::Start& start = begun ? *begun : late.emplace(appfolder::path(), VBDbOper::instance(), true);
    std::unique_ptr<frmLogin> login;
    const startup::Outcome outcome = start.finish(platform::messageBoxes(), [&login, &fonts] {
        fonts.wait();
        login = std::make_unique<frmLogin>();
    });
    // Nothing of the run goes on after a stop box: no window is shown.
    if (outcome != startup::Outcome::Ready)
        return startup::exitStatus(outcome);

    ExitWhenShown exitWhenShown;
    if (qEnvironmentVariableIntValue("QUENMOOR_EXIT_WHEN_SHOWN") == 1) {
        login->winId();
        login->windowHandle()->installEventFilter(&exitWhenShown);
    }
    login->show();
    // A window without a frame is not activated by every window manager (nor
    // without one); the applicant types into it at once.
    login->activateWindow();
    login->raise();
    return QApplication::exec();
}
