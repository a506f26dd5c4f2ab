/*
 * Lets form code read and write Qt widgets through one control interface, and gathers such
 * adapters into indexed groups. Each WidgetControl call casts its guarded pointer afresh to find
 * the widget's kind, so a deleted widget falls through to the neutral answer: empty text, index
 * -1, count 0 or false. Drop-down writes share one concern: Qt alters the selection and the edit
 * line by itself, so the code sets the index first and the text afterwards.
 */
#include "platform/widgets/controls.h"

#include "platform/widgets/textbox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace platform::widgets {

namespace {

const char* const kTagProperty = "Tag";

// Exact, case-sensitive search in which the first of several equal entries wins; -1 when none
// matches. With entries "A" and "a", the text "a" gives 1.
int entryIndex(const QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text)
            return i;
    }
    return -1;
}

// QLineEdit cuts a text down to its length limit (32767 unless set); a value
// cut on showing would be saved cut on gathering.
void setWholeText(QLineEdit* line, const QString& text)
{
    // The limit must grow before the text is set, or QLineEdit would already have cut it. A text
    // of 40000 characters raises a limit of 32767 to 40000, and the limit stays there afterwards.
    if (line->maxLength() < text.size())
        line->setMaxLength(static_cast<int>(text.size()));
    line->setText(text);
}

} // namespace

void setTag(QWidget* widget, const QString& tagText)
{
    widget->setProperty(kTagProperty, tagText);
}

QString tag(const QWidget* widget)
{
    return widget ? widget->property(kTagProperty).toString() : QString();
}

WidgetControl::WidgetControl(QWidget* widget) : m_widget(widget) {}

platform::Control::Kind WidgetControl::kind() const
{
    if (qobject_cast<QLineEdit*>(m_widget) || qobject_cast<TextBox*>(m_widget))
        return Kind::TextBox;
    if (qobject_cast<QComboBox*>(m_widget))
        return Kind::DropDown;
    return Kind::Other;
}

QString WidgetControl::tag() const
{
    // The qualifier is needed: inside the class, plain tag would find this member and not the free
    // function.
    return widgets::tag(m_widget);
}

QString WidgetControl::text() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_widget))
        return line->text();
    if (auto* box = qobject_cast<TextBox*>(m_widget))
        return box->text();
    if (auto* combo = qobject_cast<QComboBox*>(m_widget)) {
        if (combo->isEditable())
            return combo->currentText();
        return combo->currentIndex() < 0 ? QString() : combo->itemText(combo->currentIndex());
    }
    return {};
}

bool WidgetControl::setText(const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_widget)) {
        setWholeText(line, text);
        return true;
    }
    if (auto* box = qobject_cast<TextBox*>(m_widget)) {
        box->setText(text);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(m_widget)) {
        // An entry's text, matched exactly, selects that entry.
        const int entry = entryIndex(combo, text);
        if (entry >= 0) {
            combo->setCurrentIndex(entry);
            return true;
        }
        // A list-only list refuses any other text; an editable one shows it
        // with no entry selected.
        if (!combo->isEditable())
            return false;
        // Deselecting comes before the text because setCurrentIndex also rewrites the edit line of
        // an editable drop-down and would wipe a text set earlier.
        combo->setCurrentIndex(-1);
        if (QLineEdit* edit = combo->lineEdit())
            setWholeText(edit, text);
        else
            combo->setEditText(text);
        return true;
    }
    return false;
}

int WidgetControl::listIndex() const
{
    if (auto* combo = qobject_cast<QComboBox*>(m_widget))
        return combo->currentIndex();
    return -1;
}

void WidgetControl::setListIndex(int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_widget)) {
        // An index outside the list deselects. With 3 entries, 2 selects the last one, while 3 and
        // -1 both become -1.
        combo->setCurrentIndex(index < 0 || index >= combo->count() ? -1 : index);
        if (combo->isEditable() && index < 0)
            combo->setEditText(QString());
    }
}

void WidgetControl::clearList()
{
    if (auto* combo = qobject_cast<QComboBox*>(m_widget))
        combo->clear();
}

void addDropDownEntry(QComboBox& combo, const QString& entry)
{
    const bool first = combo.count() == 0;
    // Read before addItem, since Qt's choice of the first entry replaces the text in the edit
    // line. Later entries leave the selection alone, so only the first needs undoing.
    const QString shown = combo.currentText();
    combo.addItem(entry);
    if (first) {
        combo.setCurrentIndex(-1);
        if (combo.isEditable())
            combo.setEditText(shown);
    }
}

void WidgetControl::addItem(const QString& entry)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_widget))
        addDropDownEntry(*combo, entry);
}

int WidgetControl::listCount() const
{
    if (auto* combo = qobject_cast<QComboBox*>(m_widget))
        return combo->count();
    return 0;
}

void ControlGroup::add(int index, QWidget* widget)
{
    if (widget && !m_name.isEmpty())
        widget->setObjectName(QStringLiteral("%1(%2)").arg(m_name).arg(index));
    // A null widget still takes up its index and is counted, though item() then answers nullptr
    // just as for a gap. Replacing an index destroys its former adapter, not the widget.
    m_members[index] = std::make_unique<WidgetControl>(widget);
}

QWidget* ControlGroup::item(int index) const
{
    const auto it = m_members.find(index);
    return it == m_members.end() ? nullptr : it->second->widget();
}

QList<int> ControlGroup::indexes() const
{
    QList<int> out;
    for (const auto& [index, member] : m_members)
        out.append(index);
    return out;
}

int ControlGroup::Count() const
{
    return static_cast<int>(m_members.size());
}

QList<platform::Control*> ControlGroup::members() const
{
    QList<platform::Control*> out;
    for (const auto& [index, member] : m_members)
        out.append(member.get());
    return out;
}

} // namespace platform::widgets
