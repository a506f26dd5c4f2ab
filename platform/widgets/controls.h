#pragma once
// Form controls for the binding: a control's Tag kept with the widget, an
// adapter that lets the binding read and write a Qt widget, and control groups
// (the indexed control arrays of a form) over widgets.
//
// Bound kinds: QLineEdit and the several-line TextBox are text boxes; QComboBox
// is a drop-down list, list-only unless it is editable. Every other widget is
// of kind Other and is passed over by the binding.
//
// A text set through the adapter is kept whole: a one-line box whose length
// limit is shorter than the text is widened to it, so a value shown and
// gathered back is the value that was shown.

#include "platform/controls.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QComboBox;

namespace platform::widgets {

// The Tag is kept as the widget's dynamic property "Tag".
void setTag(QWidget* widget, const QString& tag);
QString tag(const QWidget* widget);

// Appends an entry as the list fillers add one. Qt chooses the first entry
// added to an empty drop-down; here none is chosen, and an editable
// drop-down keeps the text it showed.
void addDropDownEntry(QComboBox& combo, const QString& entry);

// The binding's view of one widget. Holds a guarded pointer: a widget deleted
// meanwhile reads as an untagged control of kind Other.
class WidgetControl : public platform::Control {
public:
    explicit WidgetControl(QWidget* widget);

    QWidget* widget() const { return m_widget; }

    Kind kind() const override;
    QString tag() const override;
    QString text() const override;
    bool setText(const QString& text) override;
    int listIndex() const override;
    void setListIndex(int index) override;
    void clearList() override;
    void addItem(const QString& entry) override;
    int listCount() const override;

private:
    QPointer<QWidget> m_widget;
};

// A control array of widgets, members kept by index (gaps allowed) and
// enumerated in index order. The widgets belong to their parent widgets; the
// group only refers to them. The controls that members() hands out stay valid
// until that index is replaced or the group goes.
class ControlGroup : public platform::ControlGroup {
public:
    ControlGroup() = default;
    // A group with the form name of its array (Text1): every member added gets
    // its form name, such as Text1(5), as objectName.
    explicit ControlGroup(const QString& name) : m_name(name) {}
    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;

    QString name() const { return m_name; }

    // Adds (or replaces) the member of that index.
    void add(int index, QWidget* widget);
    // The member of that index, or nullptr.
    QWidget* item(int index) const;
    template <class T> T* at(int index) const { return qobject_cast<T*>(item(index)); }
    // The indexes in use, ascending.
    QList<int> indexes() const;

    int Count() const override;
    QList<platform::Control*> members() const override;

private:
    QString m_name;
    std::map<int, std::unique_ptr<WidgetControl>> m_members;
};

} // namespace platform::widgets
