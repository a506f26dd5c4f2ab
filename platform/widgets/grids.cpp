/*
 * Shows recordsets in two table views whose models fetch each cell on demand through ShownColumns,
 * which maps shown columns to recordset fields. The flexible grid counts its header row and column
 * as row 0 and column 0, so its model converts between grid coordinates and view indexes that are
 * one lower. Texts written to the flexible grid are kept in a hash that is consulted before the
 * bound data. The data grid has no such layer and uses view indexes directly. Binding replaces the
 * whole content of a model within a model reset.
 */
#include "platform/widgets/grids.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::widgets {

namespace {

// Runs before either model is touched, so a refused recordset leaves the grid showing what it
// showed before.
void requireOpen(const db::Recordset& rs)
{
    if (rs.state() != 1)
        throw db::Error(db::Error::Kind::Usage, QStringLiteral("The grid cannot show a recordset that is not open."));
}

} // namespace

// A negative record count is taken as no rows.
ShownColumns::ShownColumns(const db::Recordset& rs) : m_rs(rs), m_rows(std::max<qint64>(0, rs.recordCount()))
{
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const db::Field f = rs.field(i);
        if (f.type() == db::ado::LongVarBinary)
            continue;
        // The position in m_fields is the shown column, the value the field number in the
        // recordset. If field 1 of three is left out, m_fields is {0, 2} and shown column 1 reads
        // field 2. m_names runs parallel to it.
        m_fields.push_back(i);
        m_names.push_back(f.name());
    }
}

QString ShownColumns::name(int column) const
{
    return column >= 0 && column < count() ? m_names[size_t(column)] : QString();
}

QString ShownColumns::text(qint64 row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= count())
        return {};
    try {
        return m_rs.textAt(row, m_fields[size_t(column)]);
    } catch (const db::Error&) {
        // The recordset was closed under the grid: its rows are gone.
        return {};
    }
}

// ---- flexible grid ----

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void FlexGridModel::bind(const db::Recordset& rs)
{
    // Built before the reset begins, so an exception while reading the fields neither changes the
    // model nor leaves a reset open.
    ShownColumns shown(rs);
    beginResetModel();
    m_bound = std::move(shown);
    m_written.clear();
    // One row more than the data, for the header row. The cap at INT_MAX - 1 keeps the added 1
    // from overflowing.
    m_rows = int(std::min<qint64>(m_bound.rows(), INT_MAX - 1)) + 1;
    m_cols = m_bound.count() + 1;
    endResetModel();
}

void FlexGridModel::setGridRows(int rows)
{
    rows = std::max(rows, 1);
    if (rows == m_rows)
        return;
    if (rows > m_rows) {
        // Qt wants the first and last new view row, each one below its grid row. Growing from 3 to
        // 5 grid rows announces view rows 2 to 3.
        beginInsertRows({}, m_rows - 1, rows - 2);
        m_rows = rows;
        endInsertRows();
        return;
    }
    beginRemoveRows({}, rows - 1, m_rows - 2);
    m_rows = rows;
    // The upper half of the key is the row. Texts in removed rows are dropped, so growing the grid
    // again does not bring them back.
    m_written.removeIf([rows](const auto& it) { return int(it.key() >> 32) >= rows; });
    endRemoveRows();
}

void FlexGridModel::setGridCols(int cols)
{
    cols = std::max(cols, 1);
    if (cols == m_cols)
        return;
    if (cols > m_cols) {
        beginInsertColumns({}, m_cols - 1, cols - 2);
        m_cols = cols;
        endInsertColumns();
        return;
    }
    beginRemoveColumns({}, cols - 1, m_cols - 2);
    m_cols = cols;
    // The lower half of the key is the column.
    m_written.removeIf([cols](const auto& it) { return int(it.key() & 0xffffffffu) >= cols; });
    endRemoveColumns();
}

// Looks up a cell in order of precedence: written text, the empty column 0, the column names in
// row 0, then the bound data. A written empty text therefore hides the bound value beneath it.
QString FlexGridModel::cell(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return {};
    const auto it = m_written.constFind(key(row, col));
    if (it != m_written.constEnd())
        return *it;
    if (col == 0)
        return {};
    if (row == 0)
        return m_bound.name(col - 1);
    return m_bound.text(row - 1, col - 1);
}

void FlexGridModel::setCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return;
    m_written.insert(key(row, col), text);
    // Row 0 and column 0 are headers to the view and need the header signal, other cells
    // dataChanged. The corner (0, 0) belongs to neither header, so its text is stored without a
    // signal.
    if (row == 0 && col > 0) {
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col == 0 && row > 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else if (row > 0) {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
}

int FlexGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows - 1; }

int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols - 1; }

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cell(index.row() + 1, index.column() + 1);
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? cell(0, section + 1) : cell(section + 1, 0);
}

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m_model(new FlexGridModel(this))
{
    setModel(m_model);
    // The scroll bar then counts rows, so its value is the first row in view.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row header is empty unless written to, so a minimum width keeps the strip visible.
    verticalHeader()->setMinimumWidth(12);
}

void FlexGrid::setRecordset(const db::Recordset& rs)
{
    requireOpen(rs);
    m_model->bind(rs);
}

// Scroll value 0 is view row 0, which is grid row 1.
int FlexGrid::TopRow() const { return verticalScrollBar()->value() + 1; }

void FlexGrid::setTopRow(int row)
{
    // A new model lays itself out later; the scroll range must be known now.
    executeDelayedItemsLayout();
    updateGeometries();
    // Row 10 sets the value 9, and rows below 1 count as 1. The scroll bar limits the value to its
    // range, so near the end TopRow() can answer a smaller row than was asked for.
    verticalScrollBar()->setValue(std::max(row, 1) - 1);
}

// ---- data grid ----

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::bind(const db::Recordset& rs)
{
    ShownColumns shown(rs);
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // Qt counts rows in int, so a larger recordset is cut off at INT_MAX.
    return parent.isValid() ? 0 : int(std::min<qint64>(m_shown.rows(), INT_MAX));
}

int RecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown.count(); }

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_shown.text(index.row(), index.column());
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The empty text replaces the row numbers that the base class would supply.
    return orientation == Qt::Horizontal ? QVariant(m_shown.name(section)) : QVariant(QString());
}

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_view(new QTableView(this)), m_model(new RecordsetModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setMinimumWidth(12);
}

void DataGrid::setDataSource(const db::Recordset& rs)
{
    requireOpen(rs);
    m_model->bind(rs);
}

QString DataGrid::Caption() const { return m_caption->text(); }

void DataGrid::setCaption(const QString& caption) { m_caption->setText(caption); }

} // namespace platform::widgets
