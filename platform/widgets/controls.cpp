#include "platform/widgets/controls.h"

#include "platform/widgets/textbox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace platform::widgets {

namespace {
const char* const kTagProperty = "Tag";
}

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
        line->setText(text);
        return true;
    }
    if (auto* box = qobject_cast<TextBox*>(m_widget)) {
        box->setText(text);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(m_widget)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
            return true;
        }
        // A list-only list takes only the text of one of its entries, matched exactly.
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i) == text) {
                combo->setCurrentIndex(i);
                return true;
            }
        }
        return false;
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

void WidgetControl::addItem(const QString& entry)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_widget)) {
        const bool first = combo->count() == 0;
        combo->addItem(entry);
        // A list-only list starts with no selection, as the form expects.
        if (first && !combo->isEditable())
            combo->setCurrentIndex(-1);
    }
}

int WidgetControl::listCount() const
{
    if (auto* combo = qobject_cast<QComboBox*>(m_widget))
        return combo->count();
    return 0;
}

void ControlGroup::add(int index, QWidget* widget)
{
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
