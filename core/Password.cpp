#include "Password.h"

namespace paydesk {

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
