#pragma once
// mDefinition: the application's shared routines.

class QWidget;

namespace platform::widgets {
class PictureBox;
}

namespace mDefinition {

// Renders source with everything on it into buffer's persistent image, the
// buffer resized to the source's size and cleared first, and prints that
// image on the default printer: one portrait page, the image at 150, 0 twips
// at its own size. A failure shows "打印机连接失败:" with the print system's
// description (title "提示", information icon) and then offers to save the
// same page as a PDF file instead; the routine returns normally either way.
void PrintPanel(QWidget& source, platform::widgets::PictureBox& buffer);

} // namespace mDefinition
