#pragma once
// The start-up of the run, the load step of the login window: read the
// configuration file "\Model\Config.ini" below the application folder,
// decipher its four lines under ConfigKey, open the one connection of the run,
// read the examination parameters and make sure "\Model\Temp" exists.

#include <QString>

#include <functional>
#include <memory>

class VBDbOper;
namespace platform {
class MessageBoxes;
}

namespace startup {

enum class Outcome {
    Ready,                // the login window may show
    MissingConfiguration, // "未找到配置文件！" was shown; the run must end
    ConnectionFailed,     // "数据库连接失败！" was shown; the run must end
};

// Runs the start-up for the application folder (system form, no trailing
// backslash) on dbOper, showing its two stop boxes through boxes. When the
// configuration file gives no four lines, standard error also says why (not
// there, not readable by this account, a folder, the wrong number of lines).
// On Ready the examination parameters are set; on a stop nothing after the
// box has run.
//
// The connection is opened and the parameters are read before the temporary
// folder is made. Given whileConnecting, those two steps run on a thread of
// their own while whileConnecting runs on the calling thread (the client
// builds its login window meanwhile); it must not use dbOper. The box, the
// temporary folder and setting the parameters then follow on the calling
// thread, once both are done, exactly as without it. whileConnecting does not
// run when the configuration file gives no four lines.
Outcome run(const QString& appFolder, platform::MessageBoxes& boxes, VBDbOper& dbOper,
            const std::function<void()>& whileConnecting = {});

// run in two halves, for a client that begins its start-up before the
// window system is up. The first reads the configuration file and, when it
// gives four lines, deciphers them and begins to open the connection and read
// the parameters: on a thread of its own when onThread, else in finish(). It
// shows nothing, sets the data source folder as run does, and needs no
// application object. finish() is the rest of run: whileConnecting (on the
// calling thread, while the connection opens), the stop boxes, the temporary
// folder and the parameters, with run's outcomes. run is Start(appFolder,
// dbOper, false).finish(boxes, whileConnecting). A Start that is not finished
// waits for its thread when destroyed.
class Start {
public:
    Start(const QString& appFolder, VBDbOper& dbOper, bool onThread);
    ~Start();
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    Outcome finish(platform::MessageBoxes& boxes, const std::function<void()>& whileConnecting = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The process exit status for an outcome: 0 for Ready, and a distinct
// non-zero status for each stop.
int exitStatus(Outcome outcome);

inline constexpr int kExitMissingConfiguration = 2;
inline constexpr int kExitConnectionFailed = 3;

} // namespace startup
