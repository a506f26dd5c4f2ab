#pragma once
// The system's user accounts and groups, by name or number, for giving a
// file to the account that is to read it.

#include <QString>

namespace platform {

// A file's owner and group as the system numbers them; -1 leaves that part
// as it is.
struct FileOwner {
    int user = -1;
    int group = -1;
};

// "USER" or "USER:GROUP", each a name or a number, as the system knows them.
// A USER alone leaves the group unchanged. False, with *error saying which
// part is unknown, for anything else.
bool lookUpOwner(const QString& ownerText, FileOwner* owner, QString* error);

// The name of the account the process runs as (its number when it has no
// name).
QString currentAccountName();

} // namespace platform
