/*
 * Gives the application its common appearance and keyboard behaviour, and offers helpers for
 * single windows and labels. apply() sets the font, the Chinese texts of Qt and the Enter key
 * filter for the whole process; the last two take effect once, however often they are called. The
 * other functions work on the widget passed in: white background, fixed centred window, and a font
 * size reduced until given texts fit.
 */
#include "app/lookandfeel.h"

#include "app/twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QTranslator>
#include <QWidget>

#include <cstdio>

namespace lookandfeel {

namespace {

// Enter on a focused push button clicks it. Qt clicks only buttons that are
// "auto default" inside a dialog; the windows of this system are no dialogs.
class EnterClicksButtons : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // The keypad's Enter carries KeypadModifier, so that flag is ignored; with Ctrl, Shift or
        // Alt held the key is left to its normal handling.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        // A held key clicks once, not once per repetition.
        if (!key->isAutoRepeat())
            button->click();
        // Repeats are swallowed too, so the button's own key handling cannot turn them into
        // clicks.
        return true;
    }
};

} // namespace

void apply(QApplication& app)
{
    QFont font(QString::fromLatin1(kFontFamily), kFontPointSize);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    installQtChinese(app);
    installEnterClicksButtons(app);
}

bool installQtChinese(QApplication& app)
{
    // The lambda runs on the first call only. Later calls return the stored result, a failed load
    // included, without trying again.
    static const bool installed = [&app] {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Lives as long as the process: the application keeps using it.
        // Qt's own dialogs write dates, sizes and names in the default
        // locale's words: Chinese, as their buttons, whatever the machine's.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        auto* translator = new QTranslator(&app);
        if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            std::fprintf(stderr,
                         "quenmoor: Qt's Chinese translation qtbase_zh_CN.qm is not in %s; "
                         "the standard buttons stay in English (Debian package qt6-translations-l10n)\n",
                         qUtf8Printable(folder));
            delete translator;
            return false;
        }
        return QCoreApplication::installTranslator(translator);
    }();
    return installed;
}

void installEnterClicksButtons(QApplication& app)
{
    static EnterClicksButtons* filter = nullptr;
    if (filter)
        return;
    // The application owns the filter, and installing it there lets it see the key events of every
    // widget.
    filter = new EnterClicksButtons(&app);
    app.installEventFilter(filter);
}

} // namespace lookandfeel

void lookandfeel::setWhite(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    // Without this a child widget, such as a page frame, would not paint its own background and
    // the palette colour would have no effect.
    w->setAutoFillBackground(true);
}

void lookandfeel::fixWhiteCentred(QWidget* window, int widthTwips, int heightTwips)
{
    setWhite(window);
    // The size is fixed first because centring uses it. Without a primary screen the window stays
    // where it is.
    window->setFixedSize(twips::size(widthTwips, heightTwips));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), window->size());
        r.moveCenter(screen->availableGeometry().center());
        window->move(r.topLeft());
    }
}

double lookandfeel::fittingPointSize(QFont font, const QRect& room, int flags, const QStringList& texts)
{
    constexpr double kSmallest = 6.0;
    const auto fits = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        for (const QString& text : texts) {
            if (!room.contains(metrics.boundingRect(room, flags, text)))
                return false;
        }
        return true;
    };
    double size = font.pointSizeF();
    if (size <= 0)
        return 0; // a face sized in pixels is left as it is
    while (size > kSmallest && !fits(font)) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    return size;
}

int lookandfeel::textFlags(const QLabel* label)
{
    // Measuring with the label's own alignment and wrapping makes the result match how the label
    // draws its text.
    return int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
}

// One size is chosen for all the texts, so the label can switch between them without changing its
// font. It must already have its final geometry.
void lookandfeel::fitFontToTexts(QLabel* label, const QStringList& texts)
{
    QFont font = label->font();
    const double size = fittingPointSize(font, label->contentsRect(), textFlags(label), texts);
    if (size <= 0)
        return;
    font.setPointSizeF(size);
    label->setFont(font);
}
