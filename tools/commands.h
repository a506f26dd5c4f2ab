#pragma once
// The commands of quenmoor-admin. Each takes the arguments after its name and
// returns the process exit status: 0 on success, non-zero with a message on
// stderr otherwise.

#include <QStringList>

namespace tools {

int runInitDb(const QStringList& args);
int runDemo(const QStringList& args);
int runEncipher(const QStringList& args);
int runDecipher(const QStringList& args);
int runWriteConfig(const QStringList& args);
int runTicketMark(const QStringList& args);
int runTicketPreview(const QStringList& args);

} // namespace tools
