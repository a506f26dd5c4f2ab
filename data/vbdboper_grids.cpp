// Grid fillers of VBDbOper: a query's result shown in a flexible grid or in a
// data grid.

#include "data/vbdboper.h"

#include "platform/grids.h"

namespace {

void requireRows(const db::Recordset& rs)
{
    // A command runs through Query too, but leaves nothing to show.
    if (rs.state() != 1)
        throw db::Error(db::Error::Kind::Usage, QStringLiteral("The statement gave no recordset to show."));
}

} // namespace

void VBDbOper::MSHFlexGridShow(platform::FlexGrid& myMSHFlexGrid, const QString& SQL, db::Recordset* myRs,
                               bool Prompt, const db::Params& Params)
{
    db::Recordset own;
    db::Recordset& rs = myRs ? *myRs : own;
    if (!Query(SQL, &rs, Prompt, Params))
        return;
    try {
        requireRows(rs);
        if (rs.recordCount() > 0) {
            // A new result keeps the grid where the user had scrolled it.
            const int top = myMSHFlexGrid.TopRow();
            myMSHFlexGrid.setRecordset(rs);
            myMSHFlexGrid.setTopRow(top);
            myMSHFlexGrid.setTag(QStringLiteral("1"));
            return;
        }
        // No rows: the header of column names over one empty row. Long binary
        // columns are never shown.
        QStringList names;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const db::Field f = rs.field(i);
            if (f.type() != db::ado::LongVarBinary)
                names << f.name();
        }
        myMSHFlexGrid.setRows(2);
        myMSHFlexGrid.setCols(int(names.size()) + 1);
        for (int c = 1; c <= int(names.size()); ++c) {
            myMSHFlexGrid.setTextMatrix(0, c, names[c - 1]);
            myMSHFlexGrid.setTextMatrix(1, c, QString());
        }
        myMSHFlexGrid.setTag(QStringLiteral("0"));
    } catch (const db::Error& e) {
        if (Prompt)
            ShowError(e.description());
    }
}

void VBDbOper::DataGridShow(platform::DataGrid& myDataGrid, const QString& SQL, db::Recordset* myRs, bool Prompt,
                            const db::Params& Params)
{
    db::Recordset own;
    db::Recordset& rs = myRs ? *myRs : own;
    if (!Query(SQL, &rs, Prompt, Params))
        return;
    try {
        requireRows(rs);
        myDataGrid.setDataSource(rs);
        myDataGrid.setCaption(QStringLiteral("共") + QString::number(rs.recordCount()) + QStringLiteral("条记录。"));
    } catch (const db::Error& e) {
        if (Prompt)
            ShowError(e.description());
    }
}
