#include "Password.h"

#include <sodium.h>
#include <stdexcept>

namespace paydesk {
namespace {

constexpr std::string_view kHashPrefix = "pwhash:";

void initSodium() {
    if (::sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

std::string hashPassword(std::string_view password) {
    if (password.empty())
        return {};
    initSodium();
    // The interactive limits keep the start-up check well under a second.
    char out[crypto_pwhash_STRBYTES];
    if (::crypto_pwhash_str(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing the password");
    return std::string(kHashPrefix) + out;
}

bool isHashedPassword(std::string_view stored) {
    return stored.starts_with(kHashPrefix);
}

bool passwordMatches(std::string_view stored, std::string_view typed) {
    if (stored.empty())
        return false;
    if (!isHashedPassword(stored))
        return decodePassword(stored) == typed;
    initSodium();
    const std::string hash(stored.substr(kHashPrefix.size()));
    return ::crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

std::string encodePassword(std::string_view password) {
    std::string out(password);
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) - 16);
    return out;
}

std::string decodePassword(std::string_view stored) {
    std::string out(stored);
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) + 16);
    return out;
}

} // namespace paydesk
