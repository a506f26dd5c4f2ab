#pragma once
// The ticket's own reading of a field as text: the empty text when the field
// is missing, null or cannot be read (no current row, say); flags as "True"
// and "False". It never fails and shows nothing.

#include "platform/db.h"

#include <QString>
#include <QVariant>

namespace ticket::detail {

inline QString fieldText(const db::Recordset& rs, const QString& name)
{
    try {
        if (rs.state() != 1 || rs.eof() || !rs.hasField(name))
            return {};
        const db::Field field = rs.field(name);
        if (field.isNull())
            return {};
        const QVariant v = field.value();
        if (!v.isValid() || v.isNull())
            return {};
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    } catch (...) {
        return {};
    }
}

} // namespace ticket::detail
