#pragma once
// Account passwords are kept as salted Argon2id hashes (libsodium's
// crypto_pwhash_str at the interactive limits), never as typed. Rows written
// by the personnel office's own tools may still hold a password as plain
// text: such a value is compared as text, exactly and case-sensitively, and
// the caller replaces it by its hash once the applicant has matched it.

#include <QString>

namespace passwords {

// The hash of a password (UTF-8), in libsodium's self-describing text form
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash". Empty when hashing fails
// (out of memory).
QString hash(const QString& password);

// True when stored is a hash this module can verify (as opposed to a plain
// password written by other tools).
bool isHash(const QString& stored);

// Whether typed matches stored: through the hash when stored is a hash, else
// by exact, case-sensitive comparison of the texts. CannotTell when the hash
// could not be computed (the memory it needs was not to be had): a right
// password must not be taken for a wrong one.
enum class Check { Matches, Differs, CannotTell };
Check check(const QString& typed, const QString& stored);

// True when check() says Matches.
bool matches(const QString& typed, const QString& stored);

} // namespace passwords
