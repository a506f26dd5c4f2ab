#pragma once
// The client's command line: "--app-dir DIR" (the application folder), and
// "--help" and "--version", which are answered on standard output before
// anything else of the run happens.

#include <QStringList>

#include <optional>

namespace commandline {

// The exit status of a command line that is not understood.
inline constexpr int kExitUsage = 1;

// For --help or --version: prints the help or the version on standard
// output and gives the status 0. Nothing for any other command line. Works
// on the arguments as the process got them, Qt's own options (such as
// "-platform offscreen") still among them, and needs only a QCoreApplication.
std::optional<int> answerHelpOrVersion(const QStringList& arguments);

// Whether answerHelpOrVersion could answer this command line: false unless
// some argument names -h, -v, --help or --version (with one dash or two,
// with or without a value), so that most starts need no early
// QCoreApplication to find out.
bool mayAskForHelpOrVersion(int argc, const char* const* argv);

// Whether the command line is that of most starts: nothing but, at most, the
// application folder (--app-dir DIR or --app-dir=DIR, DIR neither empty nor
// beginning with a dash). Such a line holds no option of Qt's, asks for no
// help and cannot be refused, and names the same folder before and after the
// application takes Qt's options out, so the start-up may begin before the
// application exists.
bool isPlainStart(int argc, const char* const* argv);

// For a command line that is not understood (an unknown option, "--app-dir"
// without a value, a stray argument): says why on standard error and gives
// kExitUsage. Nothing when the run may go on. Works on the arguments left
// once the application has taken Qt's own options out.
std::optional<int> refuseMalformed(const QStringList& arguments);

} // namespace commandline
