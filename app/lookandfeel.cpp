#include "app/lookandfeel.h"

#include <QApplication>
#include <QFont>

namespace lookandfeel {

void apply(QApplication& app)
{
    QFont font(QString::fromLatin1(kFontFamily), kFontPointSize);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
}

} // namespace lookandfeel
