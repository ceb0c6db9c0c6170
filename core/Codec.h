#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one place where text changes encoding. Everything the records and the
// settings file hold is code page 932 (Shift_JIS) bytes; the screens and the
// file system speak UTF-8.
namespace paydesk {

// UTF-8 -> code page 932. A character that code page 932 cannot hold becomes
// "?" so that a record never receives a partial byte sequence.
std::string toCp932(std::string_view utf8);

// Code page 932 -> UTF-8. A malformed byte becomes U+FFFD.
std::string fromCp932(std::string_view cp932);

// True for the first byte of a double-byte character (0x81..0x9F, 0xE0..0xFC).
constexpr bool isLeadByte(unsigned char b) {
    return (b > 128 && b < 160) || (b > 223 && b < 253);
}

// Length in bytes of the longest prefix of a code page 932 text that fits in
// maxBytes without splitting a double-byte character.
std::size_t byteLimitedLength(std::string_view cp932, std::size_t maxBytes);

// The text cut to that prefix.
std::string cutToByteLimit(std::string_view cp932, std::size_t maxBytes);

// Shorthand for the Japanese literals of the sources: sj("給与") is their
// code page 932 form.
inline std::string sj(std::string_view utf8) { return toCp932(utf8); }

// The text with A..Z lowered and every other byte as it stands: file names
// compared without regard to letter case, as the earlier versions did.
inline std::string lowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace paydesk
