#include "app/frmmain.h"

#include "app/twips.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quenmoor"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(twips::size(8985, 7230));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

frmMain::~frmMain() = default;

void frmMain::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
}

void frmMain::showEvent(QShowEvent* event)
{
    // A window shown without an explicit load still runs its load step first.
    Load();
    QWidget::showEvent(event);
}
