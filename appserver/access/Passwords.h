// Operators' passwords, kept as salted Argon2id hashes (libsodium) in SENHAOPER.
#pragma once

#include <QString>

#include "appserver/access/AccessOptions.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver::passwords {

// The hash in its own text form ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"), with a new salt.
QString hash(const QString& password, const PasswordCost& cost);
// Whether `password` is the one `storedHash` was made of; false for a malformed hash. The
// cost is the hash's own.
bool verify(const QString& storedHash, const QString& password);
// Spends the time a verify at `cost` takes, for a sign-in of an operator without a password,
// so that the answer's time does not tell which operators exist.
void verifyNothing(const PasswordCost& cost);

// Sets the operator's password; throws Refusal when there is no such operator or the password
// is too short or too long, DatabaseFailure when storing fails.
void store(Sql& sql, const QString& operatorCode, const QString& password, const PasswordCost& cost,
           qint64 nowSeconds);

inline constexpr int kMinimumLength = 8;
// Sign-in reads no longer password, so none is stored.
inline constexpr int kMaximumLength = 1024;

}  // namespace rqm::appserver::passwords
