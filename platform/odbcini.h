#pragma once
// Where the process finds its ODBC data sources.

#include <QString>

namespace platform {

// When the application folder holds Model/odbc.ini and ODBCINI is empty or
// not set,
// the process takes its data sources from that file (the demo and the tests
// point the SQL Server connection at SQLite or PostgreSQL this way). Call
// before the first connection is opened. Returns true when the file is used.
bool useApplicationOdbcIni(const QString& nativeAppFolder);

// Gives the process an ODBCINI entry (empty, which the driver manager reads
// as unset) when it has none. The data sources set later then change that
// entry's value in place: adding a variable to the environment, or removing
// one, while another thread reads it can make that thread read freed memory
// or miss a variable. Call at the top of main, before any thread starts.
void reserveOdbcIniEntry();

// Readies what the ODBC drivers read from the environment. Call at the top of
// main, before any thread starts. It reserves ODBCINI (above) and has psqlODBC
// and libpq speak UTF-8 (PGCLIENTENCODING=UTF8), the text the data access
// layer sends and reads, whatever the locale's character set. Otherwise
// psqlODBC takes the locale's (GBK under zh_CN.GBK), and looks the locale up
// while Qt sets it on another thread.
void prepareOdbcEnvironment();

} // namespace platform
