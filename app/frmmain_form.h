#pragma once
// The application window's form as data: one row per control, in the order of
// the form's own description (and of the tab order), with its form name, kind,
// caption, place in twips and Tag. build() walks it once, at the screen's DPI,
// to make the widgets, fill the control groups in index order and give every
// control its form name as objectName ("Text1(5)", "Combo1(3)", "Command6")
// and, where a caption stands beside it, an accessible name from the caption.

#include "platform/widgets/controls.h"

#include <QList>
#include <QString>
#include <QtGlobal>


class QLabel;
class QPushButton;
class QWidget;
class TicketPanel;
namespace platform::widgets {
class ImageBox;
class PictureBox;
} // namespace platform::widgets

namespace frmmainform {

enum class Kind {
    Frame,        // a page: white, without caption
    TextBox,      // one-line text box of any length; with a caption, a caption label beside it
    NoteBox,      // several-line text box with a vertical scroll bar
    DropDown,     // list-only drop-down; with a caption, a caption label beside it
    Heading,      // bold column heading of the history grids: the column's place, aligned as given
    BoldCaption,  // bold caption with its left edge at the place given, sized to its text
    Button,
    ImageBox,     // picture stretched to the box, thin border
    Status,       // red status line, sized to its text
    TicketPanel,  // the admission ticket panel, below the visible area (its size is its own)
    PictureBox,   // a picture box with a persistent image
};

struct Control {
    Kind kind;
    const char* name;        // form name of the control or of its group
    int index;               // member index in the group; -1 for a single control
    int page;                // 0 to 4: on Frame1(page); -1: on the window itself
    int left, top, width, height; // twips; for labels sized to their text only left (or right) and top count
    const char16_t* text;    // caption of labels and buttons; for a field, the caption
                             // label beside it (right edge at 2520, sized to its text)
    const char16_t* tag;     // the column a text box or drop-down stands for
    Qt::Alignment align;     // text alignment of headings and grid cells
    const char16_t* label;   // accessible name of a field: its caption or its grid column and row
};

// The widgets of one built form. The widgets belong to the window; the groups
// refer to them.
struct Widgets {
    platform::widgets::ControlGroup Frame1;
    platform::widgets::ControlGroup Label1;
    platform::widgets::ControlGroup Text1;
    platform::widgets::ControlGroup Combo1;
    platform::widgets::ImageBox* Image1 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command7 = nullptr;
    QLabel* Label6 = nullptr;
    TicketPanel* Picture6 = nullptr;                 // the ticket, filled and printed by 打印准考证
    platform::widgets::PictureBox* Picture7 = nullptr; // the print buffer
};

// The object name of a control: "Text1(5)" for a group member, "Command6" for
// a single control.
QString formName(const Control& c);

// Builds the form's widgets on window at dpi (the screen's logical DPI), sets
// the tab order, and shows Frame1(0) in front.
void build(QWidget* window, Widgets& out, double dpi);

// The window's size in twips.
inline constexpr int kWidthTwips = 8985;
inline constexpr int kHeightTwips = 7230;

// Sets the status line's text; the label follows its text's size. A text
// wider than the window wraps, and the window grows to show all of it.
void setStatus(QLabel* status, const QString& text);

} // namespace frmmainform
