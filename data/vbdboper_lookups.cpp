// Look-ups of VBDbOper: one value from the first row that matches, by a typed
// key or by a condition.

#include "data/toolkit_p.h"

namespace toolkit {

QString valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

QString nullDescription(const QString& column)
{
    return QStringLiteral("Invalid use of Null: column %1 holds no value in this row.").arg(column);
}

bool connect(VBDbOper& self, bool Prompt) { return self.OpenDataBase(QString(), Prompt, false); }

db::Recordset select(VBDbOper& self, const QString& sql, const db::Params& params)
{
    db::Recordset rs;
    try {
        rs.open(self.Connection(), sql, params);
    } catch (const db::Error& e) {
        throw Failure{e.description()};
    }
    return rs;
}

QString whereClause(const BoundCondition& condition)
{
    return condition.isBlank() ? QString() : QStringLiteral(" where ") + condition.text;
}

} // namespace toolkit

namespace {

// The text of the only column of the first row; empty when there is no row.
QString firstValue(const db::Recordset& rs, const QString& column)
{
    if (rs.eof())
        return {};
    try {
        const QVariant v = rs.field(0).value();
        if (v.isNull())
            throw toolkit::Failure{toolkit::nullDescription(column)};
        return toolkit::valueText(v);
    } catch (const db::Error& e) {
        throw toolkit::Failure{e.description()};
    }
}

} // namespace

QString VBDbOper::PurposeValues(const QString& TableName, const QString& FieldY, const QString& ValuesY,
                                const QString& FieldMD, bool Prompt)
{
    try {
        if (!toolkit::connect(*this, Prompt))
            return {};
        const QString table = QuoteName(TableName);
        const QString key = QuoteName(FieldY);
        // The key column's type, from a query that matches no row.
        const db::Recordset shape =
            toolkit::select(*this, QStringLiteral("select %1 from %2 where 1=0").arg(key, table));
        const int code = shape.field(0).type();
        const QString word = ReturnDataType(code, 2).toString();
        db::Param value;
        if (word == u"文本")
            value = db::Param::textValue(ValuesY, code);
        else if (word == u"数字")
            value = db::Param::numberValue(ValuesY);
        else if (word == u"日期")
            value = db::Param::dateValue(ValuesY);
        else
            return {}; // flags, binary and other keys are not looked up
        const db::Recordset rs = toolkit::select(
            *this, QStringLiteral("select %1 from %2 where %3 = ?").arg(QuoteName(FieldMD), table, key), {value});
        return firstValue(rs, FieldMD);
    } catch (const toolkit::Failure& f) {
        if (Prompt && !f.shown)
            ShowError(f.description);
        return {};
    } catch (const db::Error& e) {
        if (Prompt)
            ShowError(e.description());
        return {};
    }
}

QString VBDbOper::PurposeValues2(const QString& TableName, const BoundCondition& whereStr, const QString& FieldMD,
                                 bool Prompt)
{
    try {
        if (!toolkit::connect(*this, Prompt))
            return {};
        const QString sql = QStringLiteral("select %1 from %2").arg(QuoteName(FieldMD), QuoteName(TableName))
            + toolkit::whereClause(whereStr);
        const db::Recordset rs = toolkit::select(*this, sql, whereStr.isBlank() ? db::Params() : whereStr.params);
        return firstValue(rs, FieldMD);
    } catch (const toolkit::Failure& f) {
        if (Prompt && !f.shown)
            ShowError(f.description);
        return {};
    }
}
