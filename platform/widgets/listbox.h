#pragma once
// The second list kind over a Qt list widget or drop-down.

#include "platform/listbox.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QListWidget;

namespace platform::widgets {

// Adapts a QListWidget or a QComboBox (list-only or editable). It refers to
// the widget without owning it; a widget deleted meanwhile makes every call
// do nothing. A null value becomes an entry with the empty text. The text of
// an editable drop-down is free: setText puts any text in its edit line.
class CBListAdapter : public platform::CBList {
public:
    explicit CBListAdapter(QListWidget* list);
    explicit CBListAdapter(QComboBox* combo);

    void CBClear() override;
    void CBAddItem(const QVariant& value) override;
    QString text() const override;
    bool setText(const QString& text) override;

    // The entries as the widget shows them.
    QStringList entries() const;

private:
    QPointer<QListWidget> m_list;
    QPointer<QComboBox> m_combo;
};

} // namespace platform::widgets
