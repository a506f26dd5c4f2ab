#include "platform/connection_p.h"
#include "platform/tables_schema_p.h"

#include <QRegularExpression>

#include <optional>

namespace db {

struct RecordsetData {
    bool open = false;
    std::vector<odbc::Column> columns;
    odbc::Rows rows;
    size_t pos = 0;
    Connection* connection = nullptr;  // outlives the recordset (it is the run's one connection)
    // Counts opens and closes: a field made before the last of them no
    // longer names a column of these rows.
    quint64 generation = 0;
    QString source;                    // the statement the rows came from

    // What a column of the current row holds beside its fetched cell.
    struct ColumnState {
        std::optional<QVariant> change; // pending, written by update()
        qint64 chunkOffset = 0;         // where the next getChunk reads
        bool appendReplaces = true;     // the next appendChunk replaces the content (after a read or a move)
    };
    // By column, in one allocation.
    std::vector<ColumnState> current;
    // Whether anything above moved off its state of a fresh row.
    bool rowStateTouched = true;

    void resetRowState()
    {
        if (!rowStateTouched && current.size() == columns.size())
            return; // moving on through rows only read costs nothing
        current.assign(columns.size(), ColumnState{});
        rowStateTouched = false;
    }
    bool atEnd() const { return pos >= rows.size(); }
    // The column of a field made in generation g.
    const odbc::Column& column(int i, quint64 g) const
    {
        if (!open || g != generation || i < 0 || size_t(i) >= columns.size())
            throw Error(Error::Kind::Usage,
                        QStringLiteral("The field belongs to a recordset that has been closed or opened again since."));
        return columns[size_t(i)];
    }
    // Checks that column i of generation g has a value in the current row;
    // returns the pending change of it, or nullptr for the fetched value.
    const QVariant* currentRow(int i, quint64 g) const
    {
        column(i, g);
        if (atEnd())
            throw Error(Error::Kind::Usage, QStringLiteral("There is no current row: the recordset is at end of data."));
        if (const std::optional<QVariant>& change = current[size_t(i)].change)
            return &*change;
        if (rows.kind(pos, size_t(i)) == odbc::Rows::Kind::Unread)
            throw Error(Error::Kind::Usage,
                        QStringLiteral("The value of the field %1 was not read: the recordset was opened to write binary values only.")
                            .arg(columns[size_t(i)].name));
        return nullptr;
    }
    // The current row's value of column i as it was fetched or changed:
    // null, QString, or QByteArray for binary data.
    QVariant cell(int i, quint64 g) const
    {
        if (const QVariant* change = currentRow(i, g))
            return *change;
        return rows.variant(pos, size_t(i));
    }
};

namespace {

QString unquote(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2
        && ((name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))
            || (name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))
            || (name.front() == QLatin1Char('`') && name.back() == QLatin1Char('`'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// The table of "select ... from TABLE [where ...]" when the source reads one table.
QString singleTable(const QString& source)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s.+?\sfrom\s+(\[[^\]]+\]|"[^"]+"|`[^`]+`|[^\s,;()]+)\s*(?:$|where\s|order\s))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(source);
    return m.hasMatch() ? unquote(m.captured(1)) : QString();
}

bool isNumber(int ado)
{
    switch (ado) {
    case ado::TinyInt: case ado::SmallInt: case ado::Integer: case ado::BigInt:
    case ado::UnsignedTinyInt: case ado::UnsignedSmallInt: case ado::UnsignedInt: case ado::UnsignedBigInt:
    case ado::Single: case ado::Double: case ado::Currency: case ado::Decimal: case ado::Numeric:
        return true;
    default:
        return false;
    }
}

bool isDate(int ado)
{
    return ado == ado::Date || ado == ado::DBDate || ado == ado::DBTime || ado == ado::DBTimeStamp;
}

bool isBinary(int ado)
{
    return ado == ado::Binary || ado == ado::VarBinary || ado == ado::LongVarBinary;
}

// The value of a text as a column of type ado gives it.
QVariant typedText(const QString& t, int ado)
{
    if (ado == ado::Boolean) {
        const QString l = t.trimmed().toLower();
        if (l == QLatin1String("1") || l == QLatin1String("t") || l == QLatin1String("true"))
            return true;
        if (l == QLatin1String("0") || l == QLatin1String("f") || l == QLatin1String("false"))
            return false;
        return t;
    }
    bool ok = false;
    switch (ado) {
    case ado::TinyInt: case ado::SmallInt: case ado::Integer: case ado::BigInt:
    case ado::UnsignedTinyInt: case ado::UnsignedSmallInt: case ado::UnsignedInt: case ado::UnsignedBigInt: {
        const qlonglong v = t.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(t);
    }
    case ado::Single: case ado::Double: {
        const double v = t.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(t);
    }
    default:
        return t;
    }
}

QVariant typed(const QVariant& raw, int ado)
{
    if (raw.isNull() || raw.typeId() == QMetaType::QByteArray)
        return raw;
    return typedText(raw.toString(), ado);
}

bool isInteger(int ado)
{
    switch (ado) {
    case ado::TinyInt: case ado::SmallInt: case ado::Integer: case ado::BigInt:
    case ado::UnsignedTinyInt: case ado::UnsignedSmallInt: case ado::UnsignedInt: case ado::UnsignedBigInt:
        return true;
    default:
        return false;
    }
}

// The value of fetched text bytes as a column of type ado gives it: as
// typedText gives it for their QString, which a plain whole number of up to
// 18 digits skips.
QVariant typedBytes(QByteArrayView bytes, int ado)
{
    if (isInteger(ado) && !bytes.isEmpty() && bytes.size() <= 19) {
        qsizetype i = bytes[0] == '-' ? 1 : 0;
        const qsizetype digits = bytes.size() - i;
        if (digits >= 1 && digits <= 18) {
            qlonglong v = 0;
            for (; i < bytes.size(); ++i) {
                const char c = bytes[i];
                if (c < '0' || c > '9')
                    break;
                v = v * 10 + (c - '0');
            }
            if (i == bytes.size())
                return QVariant(bytes[0] == '-' ? -v : v);
        }
    }
    return typedText(odbc::textOfBytes(bytes), ado);
}

// A typed value's text as the client shows it: a flag as "True" or "False".
QString shownText(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// A fetched cell's text where the fetched bytes give it without a value in
// between: the empty text for null, the bytes' text where it is the value's
// own. For any other cell, returns the null text and leaves given false.
Q_ALWAYS_INLINE QString fetchedText(const odbc::Rows& rows, size_t r, size_t c, odbc::OwnText rule, bool& given)
{
    const odbc::Rows::Cell cell = rows.cell(r, c);
    given = true;
    if (cell.kind == odbc::Rows::Kind::Text && odbc::isOwnText(cell.text, rule)) [[likely]]
        return odbc::textOfBytes(cell.text);
    given = cell.kind == odbc::Rows::Kind::Null;
    return QString();
}

// A fetched cell as a column of type ado gives it.
QVariant typedCell(const odbc::Rows& rows, size_t r, size_t c, int ado)
{
    const odbc::Rows::Cell cell = rows.cell(r, c);
    if (cell.kind == odbc::Rows::Kind::Text)
        return typedBytes(cell.text, ado);
    if (cell.kind == odbc::Rows::Kind::Null)
        return {};
    return typed(rows.variant(r, c), ado);
}

// A parameter that carries value v into (or compares it with) a column of type ado.
Param paramFor(const QVariant& v, int ado)
{
    if (isBinary(ado))
        return v.isNull() ? Param::null(Param::Kind::Binary) : Param::binaryValue(v.toByteArray());
    if (isNumber(ado))
        return v.isNull() ? Param::null(Param::Kind::Number) : Param::numberValue(v.toString());
    if (isDate(ado))
        return v.isNull() ? Param::null(Param::Kind::Date) : Param::dateValue(v.toString());
    if (v.isNull()) {
        Param p = Param::null(Param::Kind::Text);
        p.columnType = ado;
        return p;
    }
    if (ado == ado::Boolean && v.typeId() == QMetaType::Bool)
        return Param::textValue(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"), ado);
    return Param::textValue(v.toString(), ado);
}

} // namespace

odbc::OwnText odbc::ownTextOf(int ado)
{
    if (ado == ado::Boolean || ado == ado::Single || ado == ado::Double)
        return OwnText::Never;
    return isInteger(ado) ? OwnText::IfPlainWhole : OwnText::Always;
}

namespace {

// Why a recordset has no cell at row, column (kept out of the readers' way).
Q_DECL_COLD_FUNCTION Q_NEVER_INLINE Error noCell(bool open, qint64 row, int column)
{
    if (!open)
        return Error(Error::Kind::Usage, QStringLiteral("The recordset is not open."));
    return Error(Error::Kind::Usage, QStringLiteral("The recordset has no cell at row %1, column %2.").arg(row).arg(column));
}

// A field's value's text as the client shows it, by way of the value.
Q_NEVER_INLINE QString shownTextOf(const Field& field)
{
    return shownText(field.value());
}

// Why a recordset has no field number index.
Q_DECL_COLD_FUNCTION Q_NEVER_INLINE Error noField(int index)
{
    return Error(Error::Kind::Usage, QStringLiteral("The recordset has no field number %1.").arg(index));
}

// The shown text of a cell whose fetched bytes are not its text: through
// the value (a flag, a floating number, a value kept as it is).
Q_NEVER_INLINE QString textThroughValue(const RecordsetData& x, size_t row, size_t column)
{
    const QVariant v = typedCell(x.rows, row, column, x.columns[column].adoType);
    return v.typeId() == QMetaType::QByteArray ? QString() : shownText(v);
}

} // namespace

Recordset::Recordset() : d(std::make_shared<RecordsetData>()) {}

void Recordset::renew()
{
    if (d.use_count() == 1)
        *d = RecordsetData();
    else
        d = std::make_shared<RecordsetData>();
}

int Recordset::state() const { return d->open ? 1 : 0; }

void Recordset::open(Connection& connection, const QString& source, const Params& params, BinaryValues binaryValues)
{
    odbc::Result r = connection.d->run(source, params, odbc::Reading::Rows,
                                       binaryValues == BinaryValues::Read ? odbc::BinaryValues::Read
                                                                          : odbc::BinaryValues::LeaveUnread);
    d->columns = std::move(r.columns);
    d->rows = std::move(r.rows);
    d->pos = 0;
    d->connection = &connection;
    d->source = source;
    d->open = true;
    ++d->generation;
    d->rowStateTouched = true;
    d->resetRowState();
}

void Recordset::openTablesSchema(Connection& connection)
{
    const Engine engine = connection.d->engine;
    odbc::Result r = connection.d->withConnection([engine](SQLHDBC h) {
        odbc::Result out;
        {
            SQLHSTMT raw = SQL_NULL_HSTMT;
            odbc::check(SQLAllocHandle(SQL_HANDLE_STMT, h, &raw), SQL_HANDLE_DBC, h, "Preparing a statement");
            odbc::Handle stmt(SQL_HANDLE_STMT, raw);
            odbc::check(SQLTablesA(raw, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, raw,
                        "Reading the tables schema");
            odbc::fetchAll(raw, out);
        }
        odbc::toOleDbTableTypes(engine, h, out);
        return out;
    });
    d->columns = std::move(r.columns);
    d->rows = std::move(r.rows);
    d->pos = 0;
    d->connection = &connection;
    d->source.clear();
    d->open = true;
    ++d->generation;
    d->rowStateTouched = true;
    d->resetRowState();
}

void Recordset::close() noexcept
{
    d->open = false;
    ++d->generation;
    d->rows.clear();
    d->columns.clear();
    d->pos = 0;
}

bool Recordset::eof() const { return !d->open || d->atEnd(); }

void Recordset::moveNext()
{
    if (!d->open || d->atEnd())
        throw Error(Error::Kind::Usage, QStringLiteral("Cannot move past the end of the recordset."));
    ++d->pos;
    d->resetRowState();
}

void Recordset::moveFirst()
{
    d->pos = 0;
    d->resetRowState();
}

qint64 Recordset::recordCount() const { return d->open ? qint64(d->rows.size()) : -1; }

QVariant Recordset::valueAt(qint64 row, int column) const
{
    if (!d->open || quint64(row) >= d->rows.size() || unsigned(column) >= d->columns.size())
        throw noCell(d->open, row, column);
    return typedCell(d->rows, size_t(row), size_t(column), d->columns[size_t(column)].adoType);
}

QString Recordset::textAt(qint64 row, int column) const
{
    const RecordsetData& x = *d;
    if (!x.open || quint64(row) >= x.rows.size() || unsigned(column) >= x.columns.size()) [[unlikely]]
        throw noCell(x.open, row, column);
    bool given;
    QString text = fetchedText(x.rows, size_t(row), size_t(column), x.columns[size_t(column)].ownText, given);
    if (!given) [[unlikely]]
        text = textThroughValue(x, size_t(row), size_t(column));
    return text;
}

int Recordset::fieldCount() const { return int(d->columns.size()); }

namespace {

// Whether a column is called name, in any letter case. Case-blind comparison
// folds each character to one of the same UTF-16 length, so names of other
// lengths differ without being compared.
bool isNamed(const odbc::Column& c, const QString& name)
{
    return c.name.size() == name.size() && c.name.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

bool Recordset::hasField(const QString& name) const
{
    for (const auto& c : d->columns) {
        if (isNamed(c, name))
            return true;
    }
    return false;
}

Field Recordset::field(int index) const
{
    if (unsigned(index) >= d->columns.size()) [[unlikely]]
        throw noField(index);
    return Field(d, index, d->generation);
}

Field Recordset::field(const QString& name) const
{
    for (size_t i = 0; i < d->columns.size(); ++i) {
        if (isNamed(d->columns[i], name))
            return Field(d, int(i), d->generation);
    }
    throw Error(Error::Kind::Usage, QStringLiteral("The recordset has no field named %1.").arg(name));
}

void Recordset::update()
{
    if (!d->open || d->atEnd())
        throw Error(Error::Kind::Usage, QStringLiteral("There is no current row to update."));
    bool anyChange = false;
    for (const auto& c : d->current)
        anyChange = anyChange || c.change.has_value();
    if (!anyChange)
        return;
    const QString table = singleTable(d->source);
    if (table.isEmpty())
        throw Error(Error::Kind::Usage, QStringLiteral("This recordset cannot be updated: it does not read exactly one table."));

    Connection& conn = *d->connection;
    // The table's key, from the driver's catalogue the first time.
    auto known = conn.d->primaryKeys.constFind(table);
    if (known == conn.d->primaryKeys.cend()) {
        odbc::Result keys = conn.d->withConnection([&](SQLHDBC h) {
            SQLHSTMT raw = SQL_NULL_HSTMT;
            odbc::check(SQLAllocHandle(SQL_HANDLE_STMT, h, &raw), SQL_HANDLE_DBC, h, "Preparing a statement");
            odbc::Handle stmt(SQL_HANDLE_STMT, raw);
            odbc::setQueryTimeout(raw, conn.d->queryTimeout);
            QByteArray t = table.toUtf8();
            odbc::check(SQLPrimaryKeysA(raw, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.data()), SQLSMALLINT(t.size())),
                        SQL_HANDLE_STMT, raw, "Reading the table's primary key");
            odbc::Result out;
            odbc::fetchAll(raw, out);
            return out;
        });
        QStringList found;
        for (size_t r = 0; r < keys.rows.size() && keys.rows.width() > 3; ++r) {
            const QVariant column = keys.rows.variant(r, 3);
            if (!column.isNull())
                found << column.toString();
        }
        known = conn.d->primaryKeys.insert(table, found);
    }
    const QStringList keyColumns = *known;
    if (keyColumns.isEmpty())
        throw Error(Error::Kind::Usage,
                    QStringLiteral("This recordset cannot be updated: table %1 has no primary key.").arg(table));
    // The row is found by its whole key: without a key column the update
    // would reach every row that shares the others.
    for (const QString& key : keyColumns) {
        if (!hasField(key))
            throw Error(Error::Kind::Usage,
                        QStringLiteral("This recordset cannot be updated: it does not read the key column %1 of table %2.")
                            .arg(key, table));
    }

    QStringList sets;
    QStringList where;
    Params params;
    Params whereParams;
    auto addCondition = [&](size_t i) {
        const QString col = conn.quoteIdentifier(d->columns[i].name);
        const QVariant old = d->rows.variant(d->pos, i);
        if (old.metaType() == QMetaType::fromType<odbc::UnreadValue>())
            throw Error(Error::Kind::Usage,
                        QStringLiteral("This recordset cannot be updated: the key %1 is a binary value left unread.")
                            .arg(d->columns[i].name));
        if (old.isNull()) {
            where << col + QStringLiteral(" IS NULL");
        } else {
            where << col + QStringLiteral(" = ?");
            whereParams << paramFor(typed(old, d->columns[i].adoType), d->columns[i].adoType);
        }
    };
    for (size_t i = 0; i < d->columns.size(); ++i) {
        const bool isKey = keyColumns.contains(d->columns[i].name, Qt::CaseInsensitive);
        if (const std::optional<QVariant>& change = d->current[i].change) {
            sets << conn.quoteIdentifier(d->columns[i].name) + QStringLiteral(" = ?");
            params << paramFor(*change, d->columns[i].adoType);
            // A changed column that someone else changed meanwhile makes the
            // update fail; long binary values are not compared.
            if (!isKey && !d->columns[i].binary)
                addCondition(i);
        }
        if (isKey)
            addCondition(i);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(conn.quoteIdentifier(table), sets.join(QStringLiteral(", ")),
                                 where.join(QStringLiteral(" AND ")));
    params << whereParams;
    odbc::Result r = conn.d->run(sql, params, odbc::Reading::Nothing);
    if (r.rowsAffected == 0)
        throw Error(Error::Kind::Driver,
                    QStringLiteral("The row could not be updated: it was changed or removed since it was read."));
    for (size_t i = 0; i < d->columns.size(); ++i) {
        if (const std::optional<QVariant>& change = d->current[i].change)
            d->rows.set(d->pos, i, *change);
    }
    d->rowStateTouched = true;
    d->resetRowState();
}

Field::Field(const std::shared_ptr<RecordsetData>& data, int index, quint64 generation)
    : d(data), m_index(index), m_generation(generation)
{
}

QString Field::name() const { return d->column(m_index, m_generation).name; }
int Field::type() const { return d->column(m_index, m_generation).adoType; }
qint64 Field::definedSize() const { return qint64(d->column(m_index, m_generation).size); }

qint64 Field::actualSize() const
{
    const QVariant v = d->cell(m_index, m_generation);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().size();
    // In the bytes getChunk gives: a text's UTF-8.
    return v.toString().toUtf8().size();
}

bool Field::isNull() const
{
    if (const QVariant* change = d->currentRow(m_index, m_generation))
        return change->isNull();
    return d->rows.kind(d->pos, size_t(m_index)) == odbc::Rows::Kind::Null;
}

QVariant Field::value() const
{
    const odbc::Column& column = d->column(m_index, m_generation);
    if (!d->atEnd() && !d->current[size_t(m_index)].change) {
        // The common case at once: a fetched text.
        const odbc::Rows::Cell cell = d->rows.cell(d->pos, size_t(m_index));
        if (cell.kind == odbc::Rows::Kind::Text)
            return typedBytes(cell.text, column.adoType);
    }
    if (const QVariant* change = d->currentRow(m_index, m_generation))
        return typed(*change, column.adoType);
    return typedCell(d->rows, d->pos, size_t(m_index), column.adoType);
}

QString Field::text() const
{
    // The common case at once: a fetched cell of a field still current, not
    // changed since. Anything else goes the way value() goes, with its errors.
    const RecordsetData& x = *d;
    const size_t i = size_t(m_index);
    bool given = false;
    QString text;
    if (x.open && m_generation == x.generation && i < x.columns.size() && !x.atEnd() && !x.current[i].change) [[likely]]
        text = fetchedText(x.rows, x.pos, i, x.columns[i].ownText, given);
    if (!given) [[unlikely]]
        text = shownTextOf(*this);
    return text;
}

QByteArray Field::getChunk(qint64 size) const
{
    const QVariant v = d->cell(m_index, m_generation);
    d->current[size_t(m_index)].appendReplaces = true;
    d->rowStateTouched = true;
    if (v.isNull() || size <= 0)
        return {};
    const QByteArray all = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    qint64& offset = d->current[size_t(m_index)].chunkOffset;
    const QByteArray piece = all.mid(offset, size);
    offset += piece.size();
    return piece;
}

void Field::appendChunk(const QByteArray& bytes)
{
    d->column(m_index, m_generation);
    const size_t i = size_t(m_index);
    if (d->atEnd())
        throw Error(Error::Kind::Usage, QStringLiteral("There is no current row: the recordset is at end of data."));
    RecordsetData::ColumnState& state = d->current[i];
    std::optional<QVariant>& pending = state.change;
    d->rowStateTouched = true;
    if (state.appendReplaces || !pending || pending->typeId() != QMetaType::QByteArray) {
        pending = QVariant(bytes);
        state.appendReplaces = false;
        return;
    }
    // The value grows where it is: a file stored 2048 bytes at a time must not
    // be copied whole at every chunk.
    static_cast<QByteArray*>(pending->data())->append(bytes);
}

void Field::setValue(const QVariant& v)
{
    d->column(m_index, m_generation);
    if (d->atEnd())
        throw Error(Error::Kind::Usage, QStringLiteral("There is no current row: the recordset is at end of data."));
    d->current[size_t(m_index)].change = v;
    d->rowStateTouched = true;
}

} // namespace db
