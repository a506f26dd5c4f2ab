#pragma once
// What the grid fillers need of the two grid kinds, without knowing the
// windowing toolkit. The Qt implementations live in platform/widgets/grids.h.
//
// Both grids show a bound recordset by reading its rows where they lie: a
// grid bound to many rows copies none of them. A column of type 205 (long
// binary) is never shown; other binary values show as the empty text.

#include "platform/db.h"

#include <QString>

namespace platform {

// The flexible grid. Rows and columns count from 0; row 0 is the fixed header
// row and column 0 the fixed column left of the data. Bound to a recordset,
// row 0 holds the column names and row r the recordset's row r - 1.
class FlexGrid {
public:
    virtual ~FlexGrid() = default;

    // Binds the rows of an open recordset (Rows becomes its record count + 1,
    // Cols its shown columns + 1). Throws db::Error, the grid unchanged, when
    // the recordset is not open.
    virtual void setRecordset(const db::Recordset& rs) = 0;

    // The first data row in view (1 when the grid is not scrolled). Setting it
    // scrolls as far towards that row as the grid can.
    virtual int TopRow() const = 0;
    virtual void setTopRow(int row) = 0;

    // Setting the counts keeps the cells that remain and adds empty ones;
    // neither goes below 1 (the fixed row and column).
    virtual int Rows() const = 0;
    virtual void setRows(int rows) = 0;
    virtual int Cols() const = 0;
    virtual void setCols(int cols) = 0;

    // A cell's text; outside the grid the empty text, and writing there is ignored.
    virtual QString TextMatrix(int row, int col) const = 0;
    virtual void setTextMatrix(int row, int col, const QString& text) = 0;

    virtual QString Tag() const = 0;
    virtual void setTag(const QString& tag) = 0;
};

// The data grid: shows a bound recordset under its caption.
class DataGrid {
public:
    virtual ~DataGrid() = default;

    // Throws db::Error, the grid unchanged, when the recordset is not open.
    virtual void setDataSource(const db::Recordset& rs) = 0;

    virtual QString Caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
};

} // namespace platform
