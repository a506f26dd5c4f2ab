#include "app/lookandfeel.h"

#include "app/twips.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace lookandfeel {

void apply(QApplication& app)
{
    QFont font(QString::fromLatin1(kFontFamily), kFontPointSize);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
}

} // namespace lookandfeel

void lookandfeel::setWhite(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void lookandfeel::fixWhiteCentred(QWidget* window, int widthTwips, int heightTwips)
{
    setWhite(window);
    window->setFixedSize(twips::size(widthTwips, heightTwips));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), window->size());
        r.moveCenter(screen->availableGeometry().center());
        window->move(r.topLeft());
    }
}
