#pragma once
// The second list kind the list fillers serve: a list that is emptied with
// CBClear and takes its entries as values through CBAddItem, turning each
// into its own text. The Qt implementation lives in platform/widgets/listbox.h.

#include <QString>
#include <QVariant>

namespace platform {

class CBList {
public:
    virtual ~CBList() = default;

    // Removes every entry.
    virtual void CBClear() = 0;
    // Appends an entry for a value: flags as "True" and "False", anything else
    // as its text. A null value (a column without a value) becomes an entry
    // with the empty text, so that the list still offers the rows that have none.
    virtual void CBAddItem(const QVariant& value) = 0;

    // The text of the selected entry (empty when none is selected).
    virtual QString text() const = 0;
    // Selects the first entry whose text is exactly text; false, the
    // selection unchanged, when there is none.
    virtual bool setText(const QString& text) = 0;
};

} // namespace platform
