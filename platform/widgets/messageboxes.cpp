/*
 * Turns a message request into a modal QMessageBox and its result into a MessageAnswer; show()
 * blocks until the user has closed the box.
 */
#include "platform/widgets/messageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace platform::widgets {

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    // Reached for None, and for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

} // namespace

MessageAnswer QtMessageBoxes::show(const QString& text, const QString& title, MessageIcon icon,
                                   MessageButtons buttons)
{
    QMessageBox box(qtIcon(icon), title, text,
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                     : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // A description may quote a stored or typed value: shown as written,
    // never read as markup.
    box.setTextFormat(Qt::PlainText);
    // Enter pressed at once therefore answers Yes in a Yes/No box.
    box.setDefaultButton(buttons == MessageButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
    const int pressed = box.exec();
    // With a single button there is nothing to tell apart, so closing the window also answers Ok.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // Closing a Yes/No box without choosing counts as No.
    return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void installMessageBoxes()
{
    // Static because the seam is given only its address: the object must outlive this call.
    static QtMessageBoxes boxes;
    setMessageBoxes(&boxes);
}

} // namespace platform::widgets
