#pragma once
// Private to VBDbOper: how Query and QueryR tell a command from a query.

#include <QStringView>

namespace commandtext {

// Whether a statement whose first ten characters are firstTen changes the
// database and returns no rows: they hold one of the words INSERT, UPDATE,
// DELETE, INTO, ALTER, BACKUP, KILL, RESTORE, DROP or CREATE, in any letter
// case (compared as a case-blind search compares: the Kelvin sign reads as a
// 'k').
bool isCommand(QStringView firstTen);

// Whether s begins with "select" in any letter case, as a case-blind
// comparison tells it.
bool startsWithSelect(QStringView s);

} // namespace commandtext
