// The baseline of the start-up benchmark: a bare Qt Widgets program that
// shows a white window of the login window's size with one Chinese label in
// the face and size the login window uses, sized to its text as the login
// window's captions are. Measuring the label loads fontconfig's configuration,
// builds Qt's font list and opens the Simplified Chinese face, which every
// window with Chinese text pays for; no configuration file, no database.
// Like quenmoor with QUENMOOR_EXIT_WHEN_SHOWN=1, it prints "shown" and ends
// when its window is first exposed.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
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
    // The login window's face: app/lookandfeel.h.
    QFont font(QStringLiteral("Noto Sans CJK SC"), 9);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);

    QWidget window;
    window.resize(315, 153);
    QLabel label(QStringLiteral("身份证号码:"), &window);
    label.adjustSize();
    label.move(10, 35);

    ExitWhenShown exitWhenShown;
    window.winId();
    window.windowHandle()->installEventFilter(&exitWhenShown);
    window.show();
    return QApplication::exec();
}
