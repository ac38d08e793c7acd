#pragma once
// How a user's password is kept in UserSec.UserPassword. Passwords compare without
// regard to letter case and to leading or trailing blanks, so what is kept is a salted,
// slow one-way hash (yescrypt, "$y$...") of the trimmed, upper-cased password. An empty
// value means the user has no password. The older scrambled form (80 characters, the
// password shifted by a key, with random filler) is still read, so that its user can
// log in once and have it replaced by the hash.

#include <QString>

#include <optional>
#include <stdexcept>

// The password boxes take at most this many characters.
inline constexpr int PasswordMaxLength = 64;

// The hashing library could not make a hash (no random source, no memory).
class PasswordHashError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Trimmed and upper-cased: the form in which two passwords are the same.
QString NormalisedPassword(const QString &password);

// The stored form of `password`: its hash with a new random salt, or empty for a
// password that is empty once normalised. PasswordHashError when no hash can be made.
QString StoredPassword(const QString &password);

// True when `typed` is the password `stored` keeps (an empty stored value keeps the
// empty password). A stored value that is neither a hash nor a readable older form
// matches nothing.
bool PasswordMatches(const QString &stored, const QString &typed);

// The password kept in the older scrambled form; nothing when `stored` is not one
// (wrong length, a key or length out of range, filler outside its characters).
std::optional<QString> UnscrambledPassword(const QString &stored);
