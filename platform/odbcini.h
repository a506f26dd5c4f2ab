#pragma once
// Where the process finds its ODBC data sources.

#include <QString>

namespace platform {

// When the application folder holds Model/odbc.ini and ODBCINI is not set,
// the process takes its data sources from that file (the demo and the tests
// point the SQL Server connection at SQLite or PostgreSQL this way). Call
// before the first connection is opened. Returns true when the file is used.
bool useApplicationOdbcIni(const QString& nativeAppFolder);

} // namespace platform
