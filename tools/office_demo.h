#pragma once
// The demo's sample applicants, one in each state the client shows.

#include <QString>

namespace office {

// The password of every sample applicant.
QString demoPassword();

// Adds the sample applicants that are missing: one not reviewed, one rejected
// with a reason, one accepted with room 1 and seat 5 and a photo. False with
// *error when the database refuses.
bool addDemoApplicants(const QString& connectionString, QString* error);

} // namespace office
