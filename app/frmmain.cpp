#include "app/frmmain.h"

#include "app/lookandfeel.h"

frmMain::frmMain(QWidget* parent)
    // A fixed window with a title and only a close button. Not a Qt::Tool
    // window: on Linux a tool window does not keep the run going once the
    // login window has closed, and may be missing from the task bar.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quenmoor"));
    lookandfeel::fixWhiteCentred(this, 8985, 7230);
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
