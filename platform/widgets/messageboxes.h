#pragma once
// The Qt implementation of the message-box seam: a modal QMessageBox over the
// active window, with the icon and buttons asked for and the title and text
// exactly as given.

#include "platform/messagebox.h"

namespace platform::widgets {

class QtMessageBoxes : public MessageBoxes {
public:
    MessageAnswer show(const QString& text, const QString& title, MessageIcon icon,
                       MessageButtons buttons) override;
};

// Installs one process-wide QtMessageBoxes as the seam (idempotent). Needs a
// QApplication.
void installMessageBoxes();

} // namespace platform::widgets
