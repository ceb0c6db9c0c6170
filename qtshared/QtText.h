#pragma once

#include "Codec.h"

#include <QString>
#include <string>
#include <string_view>

// Record and settings text (code page 932) at the screen boundary.
namespace paydesk {

inline QString fromSjis(std::string_view cp932) {
    return QString::fromStdString(fromCp932(cp932));
}

inline std::string toSjis(const QString& text) { return toCp932(text.toStdString()); }

inline QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace paydesk
