#pragma once

#include <string>
#include <string_view>

// The start-up password as the settings file keeps it (Option/ListFile),
// written between double quotes. It guards starting the program only; the
// files themselves are guarded by their permissions.
//
// Stored form: "pwhash:" followed by a salted Argon2id hash (libsodium's
// crypto_pwhash_str), so that reading the settings file does not give the
// password away. Earlier versions stored every byte lowered by 16; such a
// value never starts with "p" (that would be the byte 0x80, which no typed
// text of code page 932 starts with), so the two forms cannot be mistaken.
// An old value is still accepted and is replaced by a hash at the next
// successful entry.
namespace paydesk {

// The stored form of a password (code page 932 bytes); empty for none.
std::string hashPassword(std::string_view password);

// Whether the stored value is a hash rather than the old form.
bool isHashedPassword(std::string_view stored);

// Whether the typed text is the password of a stored value of either form.
// An empty stored value means no password and matches nothing.
bool passwordMatches(std::string_view stored, std::string_view typed);

// The old form: every byte lowered (raised) by 16.
std::string encodePassword(std::string_view password);
std::string decodePassword(std::string_view stored);

} // namespace paydesk
