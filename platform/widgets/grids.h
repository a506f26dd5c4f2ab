#pragma once
// The two grid kinds over Qt's item views. Bound to a recordset they read the
// cells the view asks for straight from the recordset's rows, so a result of
// 100,000 rows shows its first screen at once and is never copied.
//
// The flexible grid maps its fixed row and column onto the view's headers:
// row 0 is the horizontal header (the column names), column 0 the vertical
// header (empty unless written). Cells written by setTextMatrix lie over the
// bound rows without copying them.

#include "platform/grids.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>
#include <QWidget>

#include <vector>

class QLabel;

namespace platform::widgets {

// The columns of a recordset that a grid shows (all but those of type 205)
// and the text of their cells.
class ShownColumns {
public:
    ShownColumns() = default;
    explicit ShownColumns(const db::Recordset& rs);

    int count() const { return int(m_fields.size()); }
    qint64 rows() const { return m_rows; }
    QString name(int column) const;
    // The empty text outside the recordset, for nulls and for binary values.
    QString text(qint64 row, int column) const;

private:
    db::Recordset m_rs;
    std::vector<int> m_fields;
    std::vector<QString> m_names;
    qint64 m_rows = 0;
};

// The cells of a flexible grid, in grid coordinates.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FlexGridModel(QObject* parent = nullptr);

    void bind(const db::Recordset& rs);
    int gridRows() const { return m_rows; }
    int gridCols() const { return m_cols; }
    void setGridRows(int rows);
    void setGridCols(int cols);
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

    ShownColumns m_bound;
    QHash<quint64, QString> m_written;
    int m_rows = 2;
    int m_cols = 2;
};

class FlexGrid : public QTableView, public platform::FlexGrid {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    void setRecordset(const db::Recordset& rs) override;
    int TopRow() const override;
    void setTopRow(int row) override;
    int Rows() const override { return m_model->gridRows(); }
    void setRows(int rows) override { m_model->setGridRows(rows); }
    int Cols() const override { return m_model->gridCols(); }
    void setCols(int cols) override { m_model->setGridCols(cols); }
    QString TextMatrix(int row, int col) const override { return m_model->cell(row, col); }
    void setTextMatrix(int row, int col, const QString& text) override { m_model->setCell(row, col, text); }
    QString Tag() const override { return m_tag; }
    void setTag(const QString& tag) override { m_tag = tag; }

private:
    FlexGridModel* m_model;
    QString m_tag;
};

// The rows of a recordset as a table: its shown columns, headed by their names.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    void bind(const db::Recordset& rs);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ShownColumns m_shown;
};

// The data grid: a caption line above the table of its bound recordset.
class DataGrid : public QWidget, public platform::DataGrid {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(const db::Recordset& rs) override;
    QString Caption() const override;
    void setCaption(const QString& caption) override;

    QTableView* view() const { return m_view; }
    RecordsetModel* model() const { return m_model; }

private:
    QLabel* m_caption;
    QTableView* m_view;
    RecordsetModel* m_model;
};

} // namespace platform::widgets
