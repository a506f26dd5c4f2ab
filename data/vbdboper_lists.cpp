// List fillers of VBDbOper: a drop-down list (or the second list kind) filled
// from an array, from the distinct values of a column, or from the column
// names of a table. They share one pattern: empty the list when asked, put the
// lead text first, add the entries but the one equal to the lead text, and
// show the lead text at the end.
//
// The query runs first; when it fails the list is still emptied and given the
// lead text, and the failure ends the method where the rows would be read.

#include "data/toolkit_p.h"

#include "platform/controls.h"
#include "platform/listbox.h"

#include <optional>

namespace {

// The elements of an array argument; nullopt when it is no array.
std::optional<QVariantList> arrayOf(const QVariant& myArr)
{
    switch (myArr.typeId()) {
    case QMetaType::QVariantList:
        return myArr.toList();
    case QMetaType::QStringList: {
        QVariantList out;
        for (const QString& s : myArr.toStringList())
            out.append(s);
        return out;
    }
    default:
        return std::nullopt;
    }
}

// The rows of a filler's query, or the failure that stops the filler once it
// comes to read them.
struct FillerRows {
    std::optional<db::Recordset> rs;
    toolkit::Failure failure;

    // Copies share the rows and the current row, as object variables do.
    db::Recordset get() const
    {
        if (!rs)
            throw failure;
        return *rs;
    }
};

// sql is made once the connection is open, when names can be quoted.
template <typename MakeSql>
FillerRows fillerRows(VBDbOper& self, bool Prompt, MakeSql makeSql, const db::Params& params = {})
{
    FillerRows rows;
    if (!toolkit::connect(self, Prompt)) {
        rows.failure = toolkit::Failure{QString(), true};
        return rows;
    }
    try {
        rows.rs = toolkit::select(self, makeSql(), params);
    } catch (const toolkit::Failure& f) {
        rows.failure = f;
    }
    return rows;
}

FillerRows distinctValues(VBDbOper& self, const QString& TableName, const QString& Filed,
                          const BoundCondition& whereStr, bool Prompt)
{
    return fillerRows(
        self, Prompt,
        [&] {
            return QStringLiteral("select distinct %1 from %2").arg(self.QuoteName(Filed), self.QuoteName(TableName))
                + toolkit::whereClause(whereStr);
        },
        whereStr.isBlank() ? db::Params() : whereStr.params);
}

// Every column of the table, none of its rows: only the names are used.
FillerRows columnsOf(VBDbOper& self, const QString& TableName, bool Prompt)
{
    return fillerRows(self, Prompt,
                      [&] { return QStringLiteral("select * from %1 where 1=0").arg(self.QuoteName(TableName)); });
}

// The rows are read in place, in the order delivered, without moving the
// recordset row by row.
QVariant firstColumn(const db::Recordset& rs, qint64 row)
{
    try {
        return rs.valueAt(row, 0);
    } catch (const db::Error& e) {
        throw toolkit::Failure{e.description()};
    }
}

QStringList columnNames(const db::Recordset& rs)
{
    QStringList out;
    for (int i = 0; i < rs.fieldCount(); ++i)
        out << rs.field(i).name();
    return out;
}

void report(const toolkit::Failure& f, bool Prompt)
{
    if (Prompt && !f.shown)
        VBDbOper::ShowError(f.description);
}

// An ordinary list cannot take a null as an entry.
void addEntry(platform::Control& list, const QVariant& value, const QString& column)
{
    if (value.isNull())
        throw toolkit::Failure{toolkit::nullDescription(column)};
    list.addItem(toolkit::valueText(value));
}

// Whether a value is left out for equalling the lead text. With a lead text a
// null value equals nothing and is not added either.
bool leftOut(const QVariant& value, const QString& myText)
{
    if (myText.isEmpty())
        return false;
    return value.isNull() || toolkit::valueText(value) == myText;
}

} // namespace

void VBDbOper::ComboAddArr(platform::Control& myCombo, const QVariant& myArr, bool Clear, const QString& myText,
                           bool Prompt)
{
    if (Clear)
        myCombo.clearList();
    const std::optional<QVariantList> items = arrayOf(myArr);
    if (!items || items->isEmpty())
        return;
    try {
        if (!myText.isEmpty())
            myCombo.addItem(myText);
        for (const QVariant& v : *items) {
            if (!leftOut(v, myText))
                addEntry(myCombo, v, QStringLiteral("myArr"));
        }
        if (!myText.isEmpty())
            myCombo.setText(myText);
    } catch (const toolkit::Failure& f) {
        report(f, Prompt);
    }
}

void VBDbOper::ABComboAddArr(platform::CBList& myCombo, const QVariant& myArr, bool Clear, const QString& myText,
                             bool Prompt)
{
    try {
        if (Clear)
            myCombo.CBClear();
        if (!myText.isEmpty())
            myCombo.CBAddItem(myText);
        const std::optional<QVariantList> items = arrayOf(myArr);
        if (!items)
            throw toolkit::Failure{QStringLiteral("The values to list are not an array.")};
        for (const QVariant& v : *items) {
            if (!leftOut(v, myText))
                myCombo.CBAddItem(v);
        }
        if (!myText.isEmpty())
            myCombo.setText(myText);
    } catch (const toolkit::Failure& f) {
        report(f, Prompt);
    }
}

void VBDbOper::ComboAddValues(platform::Control& myCombo, const QString& TableName, const QString& Filed,
                              const BoundCondition& whereStr, bool Clear, const QString& myText, bool Prompt)
{
    const FillerRows rows = distinctValues(*this, TableName, Filed, whereStr, Prompt);
    try {
        if (Clear)
            myCombo.clearList();
        if (!myText.isEmpty())
            myCombo.addItem(myText);
        const db::Recordset rs = rows.get();
        for (qint64 row = 0; row < rs.recordCount(); ++row) {
            const QVariant v = firstColumn(rs, row);
            if (!v.isNull() && (myText.isEmpty() || toolkit::valueText(v) != myText))
                myCombo.addItem(toolkit::valueText(v));
        }
        if (!myText.isEmpty())
            myCombo.setText(myText);
    } catch (const toolkit::Failure& f) {
        report(f, Prompt);
    }
}

void VBDbOper::ABComboAddValues(platform::CBList& myCombo, const QString& TableName, const QString& Filed,
                                const BoundCondition& whereStr, bool Clear, const QString& myText, bool Prompt)
{
    const FillerRows rows = distinctValues(*this, TableName, Filed, whereStr, Prompt);
    try {
        if (Clear)
            myCombo.CBClear();
        if (!myText.isEmpty())
            myCombo.CBAddItem(myText);
        const db::Recordset rs = rows.get();
        for (qint64 row = 0; row < rs.recordCount(); ++row) {
            // No null test of its own: without a lead text a null goes to the
            // list as it comes (the list shows it as an empty entry).
            const QVariant v = firstColumn(rs, row);
            if (!leftOut(v, myText))
                myCombo.CBAddItem(v);
        }
        if (!myText.isEmpty())
            myCombo.setText(myText);
    } catch (const toolkit::Failure& f) {
        report(f, Prompt);
    }
}

void VBDbOper::ComboAddFields(platform::Control& myCombo, const QString& TableName, bool Clear, const QString& myText,
                              bool Prompt)
{
    const FillerRows rows = columnsOf(*this, TableName, Prompt);
    try {
        if (Clear)
            myCombo.clearList();
        if (!myText.isEmpty())
            myCombo.addItem(myText);
        for (const QString& name : columnNames(rows.get())) {
            if (myText.isEmpty() || name != myText)
                myCombo.addItem(name);
        }
        if (!myText.isEmpty())
            myCombo.setText(myText);
    } catch (const toolkit::Failure& f) {
        report(f, Prompt);
    }
}

void VBDbOper::ABComboAddFields(platform::CBList& myCombo, const QString& TableName, bool Clear,
                                const QString& myText, bool Prompt)
{
    const FillerRows rows = columnsOf(*this, TableName, Prompt);
    try {
        if (Clear)
            myCombo.CBClear();
        if (!myText.isEmpty())
            myCombo.CBAddItem(myText);
        for (const QString& name : columnNames(rows.get())) {
            if (myText.isEmpty() || name != myText)
                myCombo.CBAddItem(name);
        }
        if (!myText.isEmpty())
            myCombo.setText(myText);
    } catch (const toolkit::Failure& f) {
        report(f, Prompt);
    }
}

QStringList VBDbOper::ComboAddValues2(platform::Control* myCombo, const QString& TableName, const QString& Filed,
                                      const BoundCondition& whereStr, bool Clear, const QString& RetrunFiled,
                                      bool AddCombo)
{
    const bool noCondition = whereStr.isBlank() || whereStr.text == u"无";
    const FillerRows rows = fillerRows(
        *this, false,
        [&] {
            QString columns = QuoteName(Filed);
            if (!RetrunFiled.isEmpty())
                columns += QLatin1Char(',') + QuoteName(RetrunFiled);
            QString sql = QStringLiteral("select distinct %1 from %2").arg(columns, QuoteName(TableName));
            if (!noCondition)
                sql += QStringLiteral(" where ") + whereStr.text;
            return sql;
        },
        noCondition ? db::Params() : whereStr.params);
    if (myCombo && Clear)
        myCombo->clearList();
    if (!rows.rs)
        return {};
    const db::Recordset& rs = *rows.rs;
    QStringList returned;
    for (qint64 row = 0; row < rs.recordCount(); ++row) {
        const QVariant listed = rs.valueAt(row, 0);
        if (listed.isNull())
            continue;
        if (myCombo && AddCombo)
            myCombo->addItem(toolkit::valueText(listed));
        if (!RetrunFiled.isEmpty()) {
            const QVariant other = rs.valueAt(row, 1);
            if (other.isNull())
                throw db::Error(db::Error::Kind::Conversion, toolkit::nullDescription(RetrunFiled));
            returned << toolkit::valueText(other);
        }
    }
    return returned;
}
