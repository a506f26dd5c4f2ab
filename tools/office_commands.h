#pragma once
// The personnel office's commands of quenmoor-admin: the examination's phase
// and parameters, the dictionary, the review, rooms and seats, the applicants'
// lists and passwords. Each takes the words after its name and returns the
// exit status (office.h lists them).

#include <QStringList>

namespace tools {

int runPhase(const QStringList& args);
int runParam(const QStringList& args);
int runDict(const QStringList& args);
int runApplicants(const QStringList& args);
int runReview(const QStringList& args);
int runRooms(const QStringList& args);
int runPassword(const QStringList& args);
int runSeats(const QStringList& args);

} // namespace tools
