#pragma once
// VBSQL: the record builder. It holds one record under construction (the data
// access object it is meant for, a table, an update condition, a debar-me
// condition and ordered column/value pairs, all as texts) and hands it to
// VBDbOper's statement generation as an INSERT, an UPDATE or a duplicate test.
// The query operations neither consume nor reset the record. QueryDelete
// stands apart and asks before it deletes.
//
// Error model: statement failures are reported by VBDbOper (one "错误信息" box,
// the builder always passing Prompt true) and come back as false. AddRecord
// throws std::overflow_error past 32,768 pairs.

#include "data/vbdboper.h"
#include "platform/controls.h"

#include <QString>
#include <QStringList>

class VBSQL {
public:
    VBSQL() = default;
    VBSQL(const VBSQL&) = delete;
    VBSQL& operator=(const VBSQL&) = delete;

    // The shared builder of the process, made on first use.
    static VBSQL& instance();

    // Starts an empty record for pTableName on pVBDbOper (not owned; it must
    // outlive the record).
    void NewRecords(VBDbOper& pVBDbOper, const QString& pTableName, const BoundCondition& pCondition = {},
                    const BoundCondition& pDebarMeCondition = {});
    // Appends one pair. The index is a signed 16-bit value: past index 32,767
    // it throws std::overflow_error and the record is unchanged.
    void AddRecord(const QString& pField, const QString& pValue);

    // Each is false before the first NewRecords (there is no data access object).
    bool QueryInsert();
    bool QueryUpdate();
    // True when a row, other than those the debar-me condition leaves out,
    // holds the record's values in every listed column.
    bool EqualRecord(const QStringList& CantnEqualFeilds);

    // Deletes the rows of pTableName that satisfy pWhere (every row when it is
    // blank), after a Yes to the question when Prompt is true. Does not touch
    // the record.
    bool QueryDelete(VBDbOper& pVBDbOper, const QString& pTableName, const BoundCondition& pWhere = {},
                     bool Prompt = true);

    // ---- Control binding ----
    // Text boxes and drop-down lists stand for the column their Tag names;
    // every other kind of control is passed over. Values move as texts: a
    // column's value is shown in the form that the typed statements take back
    // for the same column (dates yyyy-MM-dd, with the time only when it is not
    // midnight; numbers without grouping in their shortest exact form; flags
    // "True" and "False"), and the empty text for null.
    //
    // Each walk visits the list in order, a group (an element with a member
    // count above 0) member by member in index order; a failure at one control
    // is dropped and the walk goes on. Nothing is reported to the user.
    void SetControlsValue(const db::Recordset& rs, const platform::ControlList& Controls);
    void ClearControlsValue(const platform::ControlList& Controls);
    void AddRecord_Controls(const platform::ControlList& Controls);
    // Called on their own, these report a failure by result: false when the
    // field named by the tag could not be looked up (the control keeps what it
    // showed), or, for AddRecord_Control, when the pair could not be added.
    // A recordset without a current row empties the control and counts as
    // success, as does a control of a kind that is not bound.
    bool SetControlValue(const db::Recordset& rs, platform::Control& Control);
    void ClearControlValue(platform::Control& Control);
    bool AddRecord_Control(platform::Control& Control);

    const QStringList& Fields() const { return mField; }
    const QStringList& Values() const { return mValue; }
    qint16 LastIndex() const { return mLastIndex; }
    QString TableName() const { return mTableName; }
    const BoundCondition& Condition() const { return mCondition; }
    const BoundCondition& DebarMeCondition() const { return mDebarMeCondition; }

private:
    // The field's value as text: empty for no field, null, or a value that
    // cannot be read (no current row, say). Never fails.
    static QString FieldToText(const db::Field* field);
    // Sets a drop-down's text; a list-only one that refuses it selects no entry.
    static void SetComboText(platform::Control& myCombo, const QString& text);

    VBDbOper* mVBDbOper = nullptr;
    QString mTableName;
    QStringList mField;
    QStringList mValue;
    qint16 mLastIndex = -1;
    BoundCondition mCondition;
    BoundCondition mDebarMeCondition;
};
