#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A profile (INI) file as the settings file uses it: "[section]" headers and
// "key=value" lines, text in code page 932 bytes that pass through unchanged.
// Section and key names match without regard to ASCII case; the first match
// wins. Values are trimmed, and a value enclosed in a pair of double (or
// single) quotes loses the quotes on reading, so that names with leading or
// trailing blanks survive. Lines the program does not touch are kept as they
// are when the file is written back.
namespace paydesk {

class ProfileFile {
public:
    ProfileFile() = default;

    // The file's current contents; an absent file is an empty profile.
    static ProfileFile load(const std::filesystem::path& path);
    static ProfileFile parse(std::string_view bytes);

    // Writes the profile back atomically (see writeFileAtomically).
    void save(const std::filesystem::path& path) const;
    std::string bytes() const;

    // Raw value of a key; none when the key or its section is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Typed readers: a missing key, or a value that is not of the type, gives
    // the default.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    int readInteger(std::string_view section, std::string_view key, int def) const;
    bool readBoolean(std::string_view section, std::string_view key, bool def) const;
    double readDecimal(std::string_view section, std::string_view key, double def) const;

    // Sets a key, adding the key or the section at its end when missing.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Written enclosed in double quotes, for item names.
    void writeQuoted(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBoolean(std::string_view section, std::string_view key, bool value);
    // Written as "%.2f".
    void writeDecimal(std::string_view section, std::string_view key, double value);

private:
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(std::size_t sectionLine, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string eol_ = "\r\n";
};

// Parses a whole decimal Int32 ("12", "-3", "+7"); none for anything else.
std::optional<int> parseInt32(std::string_view text);

} // namespace paydesk
