#pragma once
// What control binding and the list fillers need of a form's controls,
// without knowing the windowing toolkit: a control with its Tag (the column it
// stands for), its text and, for drop-down lists, the entries and the selected
// one; and control groups, the indexed control arrays of a form. The Qt
// implementations live in platform/widgets/controls.h.

#include <QList>
#include <QString>

#include <variant>

namespace platform {

class Control {
public:
    enum class Kind {
        TextBox,   // one-line or several-line text box
        DropDown,  // drop-down list, list-only or editable
        Other,     // labels, image and picture boxes, buttons, frames: never bound
    };

    virtual ~Control() = default;

    virtual Kind kind() const = 0;
    // The column name, exactly as set (empty when the control has none).
    virtual QString tag() const = 0;

    // A text box's text; a drop-down's text (for a list-only drop-down the
    // text of the selected entry, empty when none is selected). Empty for
    // other kinds.
    virtual QString text() const = 0;
    // Sets the text. A list-only drop-down refuses a text that none of its
    // entries equals: it returns false and keeps its state. Other kinds
    // ignore the call and return false.
    virtual bool setText(const QString& text) = 0;

    // Drop-down lists only: the selected entry's index, -1 for none; setting
    // -1 selects no entry. Other kinds give -1 and ignore the call.
    virtual int listIndex() const = 0;
    virtual void setListIndex(int index) = 0;
    // Drop-down lists only: removes every entry; appends one entry.
    virtual void clearList() = 0;
    virtual void addItem(const QString& entry) = 0;
    virtual int listCount() const = 0;
};

// An indexed control array. Indexes may have gaps; members come in index order.
class ControlGroup {
public:
    virtual ~ControlGroup() = default;
    virtual int Count() const = 0;
    // The members in index order.
    virtual QList<Control*> members() const = 0;
};

// One element of a control list: a single control, or a whole group.
using ControlElement = std::variant<Control*, ControlGroup*>;
using ControlList = QList<ControlElement>;

} // namespace platform
