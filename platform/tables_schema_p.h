#pragma once
// Private to the data access layer: the tables schema rowset in the words of
// OLE DB's tables rowset, whichever driver produced it.

#include "platform/statement_p.h"

namespace db::odbc {

// Rewrites the TABLE_TYPE of each row of an SQLTables result so that "TABLE"
// and "VIEW" name only the user's own tables and views, and drops on
// PostgreSQL the rows of schemas outside the session's search path (dbc is
// asked for it). throws Error
void toOleDbTableTypes(Engine engine, SQLHDBC dbc, Result& tables);

} // namespace db::odbc
