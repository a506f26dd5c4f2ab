// The baseline of the start-up benchmark: a bare Qt Widgets program that
// shows one empty window of the login window's size and, like quenmoor with
// QUENMOOR_EXIT_WHEN_SHOWN=1, prints "shown" and ends when it is first exposed.
// Built by bench/startup_bench.sh (it is not part of the CMake build).
#include <QApplication>
#include <QExposeEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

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
    QApplication app(argc, argv);
    QWidget window;
    window.resize(315, 153);
    ExitWhenShown exitWhenShown;
    window.winId();
    window.windowHandle()->installEventFilter(&exitWhenShown);
    window.show();
    return QApplication::exec();
}
