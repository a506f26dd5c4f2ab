// Statement generation of VBDbOper: a record (table, column names, value
// texts) becomes a typed INSERT, UPDATE or duplicate test. Each column's type
// comes from the database, its type word decides how the value text is bound,
// and every value travels as a bound parameter; the statement text holds only
// names, statement words and placeholders.

#include "data/vbdboper.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include <exception>

namespace {

// A failure of the operation itself (as opposed to one of the statement it
// runs), carrying the description shown when Prompt is true.
struct OperationFailure {
    QString description;
};

enum class TypeWord { Number, Text, Date, Bool, Other };

TypeWord typeWordOf(const VBDbOper& self, int typeCode)
{
    const QString word = self.ReturnDataType(typeCode, 2).toString();
    if (word == u"数字")
        return TypeWord::Number;
    if (word == u"文本")
        return TypeWord::Text;
    if (word == u"日期")
        return TypeWord::Date;
    if (word == u"Bool")
        return TypeWord::Bool;
    // "adBinary", "adGUID", "adError" and codes without a word.
    return TypeWord::Other;
}

// A table or column name where the statement writes it without brackets.
// PostgreSQL folds unquoted names to lower case, so there a name is quoted to
// keep meaning the column it names; the other engines take it unchanged.
QString plainName(VBDbOper& self, const QString& name)
{
    if (self.Connection().engine() == db::Engine::PostgreSQL)
        return self.QuoteName(name);
    return name;
}

// The ADO type code of a column of the schema recordset.
int columnTypeOf(const db::Recordset* schema, const QString& TableName, const QString& column)
{
    if (!schema)
        throw OperationFailure{QStringLiteral("The columns of table %1 could not be read.").arg(TableName)};
    try {
        return schema->field(column).type();
    } catch (const db::Error& e) {
        throw OperationFailure{e.description()};
    }
}

const QString& valueAt(const QStringList& Field, const QStringList& value, qsizetype i)
{
    if (i >= value.size())
        throw OperationFailure{QStringLiteral("The value list has %1 entries but the field list has %2.")
                                   .arg(value.size())
                                   .arg(Field.size())};
    return value[i];
}

db::Param nullFor(db::Param::Kind kind, int typeCode)
{
    db::Param p = db::Param::null(kind);
    p.columnType = typeCode;
    return p;
}

db::Param numberFor(const QString& text, int typeCode)
{
    if (text.isEmpty())
        return nullFor(db::Param::Kind::Number, typeCode);
    db::Param p = db::Param::numberValue(text);
    p.columnType = typeCode;
    return p;
}

db::Param dateFor(const QString& text, int typeCode)
{
    db::Param p = db::Param::dateValue(text);
    p.columnType = typeCode;
    return p;
}

// A non-empty text for a date column. The server engines convert the text
// into the column's type as they convert a quoted literal; SQLite would keep
// any text as it stands, so there it is bound as a date-time value, which
// refuses a text that is no date and stores every date in one form (the form
// the duplicate test compares with).
db::Param dateTextFor(db::Engine engine, const QString& text, int typeCode)
{
    if (engine == db::Engine::SQLite) {
        // A time of day is no date-time; SQLite keeps a time column's text
        // as it stands, so a valid time is handed over as that text.
        static const QRegularExpression timeOfDay(
            QStringLiteral(R"(^([01]\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d{1,9})?)?$)"));
        if (typeCode == db::ado::DBTime && timeOfDay.match(text).hasMatch())
            return db::Param::textValue(text, typeCode);
        return dateFor(text, typeCode);
    }
    return db::Param::textValue(text, typeCode);
}

// Every INSERT value: the empty text is null, anything else is handed over
// as it stands and the column's type (carried along) decides the conversion.
db::Param insertValue(db::Engine engine, TypeWord word, const QString& text, int typeCode)
{
    if (word == TypeWord::Number)
        return numberFor(text, typeCode);
    if (text.isEmpty())
        return nullFor(db::Param::Kind::Text, typeCode);
    if (word == TypeWord::Date)
        return dateTextFor(engine, text, typeCode);
    return db::Param::textValue(text, typeCode);
}

// UPDATE values: text and flag columns keep the empty text, number and date
// columns take null for it; other columns are not assigned at all.
std::optional<db::Param> updateValue(db::Engine engine, TypeWord word, const QString& text, int typeCode)
{
    switch (word) {
    case TypeWord::Number:
        return numberFor(text, typeCode);
    case TypeWord::Text:
    case TypeWord::Bool:
        return db::Param::textValue(text, typeCode);
    case TypeWord::Date:
        if (text.isEmpty())
            return nullFor(db::Param::Kind::Text, typeCode);
        return dateTextFor(engine, text, typeCode);
    case TypeWord::Other:
        break;
    }
    return std::nullopt;
}

// Values of the duplicate test: only number, text and date columns are
// compared. A null compares equal to nothing, so an empty number or date
// value makes a match impossible.
std::optional<db::Param> comparisonValue(TypeWord word, const QString& text, int typeCode)
{
    switch (word) {
    case TypeWord::Number:
        return numberFor(text, typeCode);
    case TypeWord::Text:
        return db::Param::textValue(text, typeCode);
    case TypeWord::Date:
        if (text.isEmpty())
            return nullFor(db::Param::Kind::Date, typeCode);
        return dateFor(text, typeCode);
    case TypeWord::Bool:
    case TypeWord::Other:
        break;
    }
    return std::nullopt;
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

void report(bool Prompt, const QString& description)
{
    if (Prompt)
        VBDbOper::ShowError(description);
}

// Whether the duplicate test's query s finds a row. As QueryR, a connection
// that is not open is opened again first; any failure is the test giving no
// result.
bool anyRow(VBDbOper& self, const QString& s, const db::Params& params, const QString& TableName)
{
    const auto noResult = [&] {
        return OperationFailure{QStringLiteral("The duplicate test on table %1 gave no result.").arg(TableName)};
    };
    if (!self.OpenDataBase(QString(), false, false))
        throw noResult();
    try {
        return self.Connection().hasRows(s, params);
    } catch (const db::Error&) {
        throw noResult();
    }
}

QString unexpected(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void VBDbOper::ForgetSchemas() { m_connection.forgetSchemas(); }

const db::Recordset* VBDbOper::SchemaOf(const QString& TableName, std::optional<db::Recordset>* rs)
{
    if (rs && *rs)
        return (*rs)->state() == 1 ? &**rs : nullptr;
    // The connection must be open before the table name can be written as
    // the connected engine reads it; QueryR would otherwise open it itself.
    if (m_connection.state() != 1 && !OpenDataBase(QString(), false))
        return nullptr;
    auto current = [this] {
        if (m_schemasGeneration != m_connection.schemaGeneration()) {
            m_schemas.clear();
            m_schemasGeneration = m_connection.schemaGeneration();
        }
    };
    current();
    auto kept = m_schemas.find(TableName);
    // A caller given the kept recordset may have closed it.
    if (kept == m_schemas.end() || kept->state() != 1) {
        std::optional<db::Recordset> read =
            QueryR(QStringLiteral("select * from %1 where 1=0").arg(plainName(*this, TableName)), false);
        if (!read || read->state() != 1)
            return nullptr;
        // The query itself may have opened the connection again.
        current();
        kept = m_schemas.insert(TableName, *read);
    }
    if (!rs)
        return &*kept;
    *rs = *kept;
    return &**rs;
}

bool VBDbOper::EditInsert(const QString& TableName, const QStringList& Field, const QStringList& value,
                          std::optional<db::Recordset>* rs, bool Prompt)
{
    try {
        const db::Recordset* schema = SchemaOf(TableName, rs);
        if (Field.isEmpty() || value.isEmpty())
            return false;

        QStringList columns;
        db::Params params;
        for (qsizetype i = 0; i < Field.size(); ++i) {
            const int type = columnTypeOf(schema, TableName, Field[i]);
            const QString& text = valueAt(Field, value, i);
            columns << QuoteName(Field[i]);
            params << insertValue(m_connection.engine(), typeWordOf(*this, type), text, type);
        }
        const QString s = QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(QuoteName(TableName), columns.join(QStringLiteral(", ")),
                                   placeholders(columns.size()));
        return Query(s, nullptr, Prompt, params);
    } catch (const OperationFailure& f) {
        report(Prompt, f.description);
    } catch (const std::exception& e) {
        report(Prompt, unexpected(e));
    }
    return false;
}

bool VBDbOper::EditUpdate(const QString& TableName, const QStringList& Field, const QStringList& value,
                          const BoundCondition& debarMeCondition, std::optional<db::Recordset>* rs,
                          bool Prompt)
{
    try {
        const db::Recordset* schema = SchemaOf(TableName, rs);
        if (Field.isEmpty() || value.isEmpty())
            return false;

        QStringList assignments;
        db::Params params;
        for (qsizetype i = 0; i < Field.size(); ++i) {
            const int type = columnTypeOf(schema, TableName, Field[i]);
            const QString& text = valueAt(Field, value, i);
            if (std::optional<db::Param> p = updateValue(m_connection.engine(), typeWordOf(*this, type), text, type)) {
                assignments << QuoteName(Field[i]) + QStringLiteral(" = ?");
                params << *p;
            }
        }
        if (assignments.isEmpty())
            throw OperationFailure{QStringLiteral("No column of table %1 is left to assign.").arg(TableName)};

        QString s = QStringLiteral("update %1 set %2").arg(QuoteName(TableName), assignments.join(QStringLiteral(", ")));
        if (!debarMeCondition.isBlank()) {
            s += QStringLiteral(" where ") + debarMeCondition.text;
            params << debarMeCondition.params;
        }
        // The UPDATE itself never shows its failure: the caller only learns of
        // it by the result.
        return Query(s, nullptr, false, params);
    } catch (const OperationFailure& f) {
        report(Prompt, f.description);
    } catch (const std::exception& e) {
        report(Prompt, unexpected(e));
    }
    return false;
}

bool VBDbOper::EqualRecord(const QString& TableName, const QStringList& Field, const QStringList& value,
                           const QStringList& CantnEqualFeilds, const BoundCondition& debarMeCondition,
                           std::optional<db::Recordset>* rs, bool Prompt)
{
    try {
        const db::Recordset* schema = SchemaOf(TableName, rs);
        if (CantnEqualFeilds.isEmpty())
            return false;

        QStringList comparisons;
        db::Params params;
        for (const QString& name : CantnEqualFeilds) {
            // Only the first entry of Field with that name counts.
            const qsizetype i = Field.indexOf(name);
            if (i < 0)
                continue;
            const int type = columnTypeOf(schema, TableName, Field[i]);
            const QString& text = valueAt(Field, value, i);
            if (std::optional<db::Param> p = comparisonValue(typeWordOf(*this, type), text, type)) {
                comparisons << plainName(*this, Field[i]) + QStringLiteral(" = ?");
                params << *p;
            }
        }
        if (comparisons.isEmpty())
            throw OperationFailure{
                QStringLiteral("None of the columns to compare can be compared in table %1.").arg(TableName)};

        // Whether a row exists is all the test asks: the query names no
        // column to describe and the first row found answers it.
        QString s = QLatin1String("select 1 from ") % plainName(*this, TableName) % QLatin1String(" where ")
            % comparisons.join(QLatin1String(" and "));
        if (!debarMeCondition.isBlank()) {
            // In parentheses, so that a condition holding "or" cannot undo the comparisons.
            s += QLatin1String(" and (") % debarMeCondition.text % QLatin1Char(')');
            params << debarMeCondition.params;
        }
        return anyRow(*this, s, params, TableName);
    } catch (const OperationFailure& f) {
        report(Prompt, f.description);
    } catch (const std::exception& e) {
        report(Prompt, unexpected(e));
    }
    return false;
}
