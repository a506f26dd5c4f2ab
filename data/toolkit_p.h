#pragma once
// Private to VBDbOper: what its look-ups, list fillers and grids share.

#include "data/vbdboper.h"

#include <QString>
#include <QVariant>

namespace toolkit {

// A failure inside a toolkit operation. shown: already reported to the user
// (by OpenDataBase), so the operation adds no box of its own.
struct Failure {
    QString description;
    bool shown = false;
};

// A value as a list entry or a looked-up text: flags as "True" and "False",
// anything else as its text. A null value has no text; callers decide.
QString valueText(const QVariant& value);

// The failure of turning a null value into a text.
QString nullDescription(const QString& column);

// Makes sure the connection is open, as Query does first: OpenDataBase with an
// empty string, the caller's Prompt and LinkAgain false, which shows its own
// box. Until it is open the engine is unknown, and names cannot be quoted.
bool connect(VBDbOper& self, bool Prompt);

// The rows of one of the toolkit's own select statements, opened on the open
// connection as Query opens them, except that a failure keeps its description
// for the operation to report once. throws Failure
db::Recordset select(VBDbOper& self, const QString& sql, const db::Params& params = {});

// The where clause of a condition: empty for a blank one.
QString whereClause(const BoundCondition& condition);

} // namespace toolkit
