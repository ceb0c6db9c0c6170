#pragma once

#include <string>
#include <string_view>

// The start-up password as the settings file keeps it (Option/ListFile):
// every byte lowered by 16, written between double quotes.
namespace paydesk {

std::string encodePassword(std::string_view password);
std::string decodePassword(std::string_view stored);

} // namespace paydesk
