/*
 * Fills and reads a list widget or a drop-down through one interface. Each constructor sets one of
 * the two guarded pointers, and every method acts on whichever is still alive. Values become plain
 * text on being added, so later lookups compare texts and not the original values.
 */
#include "platform/widgets/listbox.h"

#include "platform/widgets/controls.h"

#include <QComboBox>
#include <QListWidget>

namespace platform::widgets {

namespace {

QString entryText(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Handled apart because QVariant would write a bool in lower case, as "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

} // namespace

CBListAdapter::CBListAdapter(QListWidget* list) : m_list(list) {}

CBListAdapter::CBListAdapter(QComboBox* combo) : m_combo(combo) {}

void CBListAdapter::CBClear()
{
    if (m_list)
        m_list->clear();
    if (m_combo)
        m_combo->clear();
}

void CBListAdapter::CBAddItem(const QVariant& value)
{
    const QString text = entryText(value);
    if (m_list)
        m_list->addItem(text);
    if (m_combo)
        addDropDownEntry(*m_combo, text);
}

QString CBListAdapter::text() const
{
    if (m_list) {
        const QListWidgetItem* item = m_list->currentItem();
        // The current item of a list widget need not be selected, so both are checked before its
        // text counts as chosen.
        return item && item->isSelected() ? item->text() : QString();
    }
    if (m_combo)
        return m_combo->isEditable() ? m_combo->currentText()
                                     : (m_combo->currentIndex() < 0 ? QString() : m_combo->currentText());
    return {};
}

bool CBListAdapter::setText(const QString& text)
{
    if (m_list) {
        for (int i = 0; i < m_list->count(); ++i) {
            // Exact comparison, first match wins. Without a match the selection stays as it was.
            if (m_list->item(i)->text() == text) {
                m_list->setCurrentRow(i);
                return true;
            }
        }
        return false;
    }
    if (m_combo) {
        // The edit line takes the text without a search, so this succeeds even for a text that is
        // no entry.
        if (m_combo->isEditable()) {
            m_combo->setEditText(text);
            return true;
        }
        const int i = m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i < 0)
            return false;
        m_combo->setCurrentIndex(i);
        return true;
    }
    return false;
}

QStringList CBListAdapter::entries() const
{
    QStringList out;
    if (m_list) {
        for (int i = 0; i < m_list->count(); ++i)
            out << m_list->item(i)->text();
    }
    if (m_combo) {
        for (int i = 0; i < m_combo->count(); ++i)
            out << m_combo->itemText(i);
    }
    return out;
}

} // namespace platform::widgets
