#pragma once
// FieldToText: a recordset field's value as text, for showing and comparing
// database values. The empty text when the field is missing, when its value is
// null, or when reading it fails for any reason (no current row, say); flags
// read as "True" and "False". It never fails and shows nothing.

#include "platform/db.h"

#include <QString>
#include <QVariant>

namespace fieldtext {

// A field's value as text by the same rules: empty for null or unreadable.
inline QString textOf(const db::Field& field)
{
    try {
        return field.text();
    } catch (...) {
        return {};
    }
}

inline QString FieldToText(const db::Recordset& rs, const QString& name)
{
    try {
        if (rs.state() != 1 || !rs.hasField(name))
            return {};
        return textOf(rs.field(name));
    } catch (...) {
        return {};
    }
}

} // namespace fieldtext
