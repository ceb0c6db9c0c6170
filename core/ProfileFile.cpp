#include "ProfileFile.h"

#include "Codec.h"
#include "FileIo.h"

#include <charconv>
#include <cmath>

namespace paydesk {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive for ASCII letters only; the second byte of a double-byte
// character is compared as it is, since it may fall in the letter range.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyValue> keyValue(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyValue{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

// A line break inside a value would split the line and corrupt the file.
std::string oneLine(std::string_view value) {
    std::string s(value);
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

} // namespace

std::optional<int> parseInt32(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

ProfileFile ProfileFile::load(const std::filesystem::path& path) {
    std::optional<std::string> data = readWholeFile(path);
    return data ? parse(*data) : ProfileFile{};
}

ProfileFile ProfileFile::parse(std::string_view bytes) {
    ProfileFile p;
    if (bytes.find("\r\n") == std::string_view::npos && bytes.find('\n') != std::string_view::npos)
        p.eol_ = "\n";
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t nl = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, nl == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : nl - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        p.lines_.emplace_back(line);
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return p;
}

std::string ProfileFile::bytes() const {
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += eol_;
    }
    return out;
}

void ProfileFile::save(const std::filesystem::path& path) const {
    writeFileAtomically(path, bytes());
}

std::optional<std::size_t> ProfileFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = sectionName(lines_[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileFile::findKey(std::size_t sectionLine,
                                                std::string_view key) const {
    for (std::size_t i = sectionLine + 1; i < lines_.size(); ++i) {
        if (sectionName(lines_[i]))
            break;
        auto kv = keyValue(lines_[i]);
        if (kv && sameName(kv->key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileFile::value(std::string_view section,
                                              std::string_view key) const {
    auto s = findSection(section);
    if (!s)
        return std::nullopt;
    auto k = findKey(*s, key);
    if (!k)
        return std::nullopt;
    std::string_view v = keyValue(lines_[*k])->value;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
    auto v = value(section, key);
    return v ? *v : std::string(def);
}

int ProfileFile::readInteger(std::string_view section, std::string_view key, int def) const {
    auto v = value(section, key);
    if (!v)
        return def;
    return parseInt32(*v).value_or(def);
}

bool ProfileFile::readBoolean(std::string_view section, std::string_view key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double ProfileFile::readDecimal(std::string_view section, std::string_view key,
                                double def) const {
    auto v = value(section, key);
    if (!v)
        return def;
    std::string_view t = trim(*v);
    if (t.empty())
        return def;
    // from_chars for double is locale-independent, unlike strtod.
    double d = 0;
    auto [ptr, ec] = std::from_chars(t.data() + (t.front() == '+' ? 1 : 0), t.data() + t.size(), d);
    // "nan" and "inf" parse too, but are no value of any key.
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(d))
        return def;
    return d;
}

void ProfileFile::setValue(std::string_view section, std::string_view key,
                           std::string_view value) {
    std::string line = std::string(key) + "=" + oneLine(value);
    auto s = findSection(section);
    if (!s) {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(line);
        return;
    }
    if (auto k = findKey(*s, key)) {
        lines_[*k] = line;
        return;
    }
    // After the section's last non-blank line, so a blank separator stays.
    std::size_t insertAt = *s + 1;
    for (std::size_t i = *s + 1; i < lines_.size() && !sectionName(lines_[i]); ++i) {
        if (!trim(lines_[i]).empty())
            insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
}

void ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    setValue(section, key, value);
}

void ProfileFile::writeQuoted(std::string_view section, std::string_view key,
                              std::string_view value) {
    setValue(section, key, "\"" + std::string(value) + "\"");
}

void ProfileFile::writeInteger(std::string_view section, std::string_view key, int value) {
    setValue(section, key, std::to_string(value));
}

void ProfileFile::writeBoolean(std::string_view section, std::string_view key, bool value) {
    setValue(section, key, value ? "1" : "0");
}

void ProfileFile::writeDecimal(std::string_view section, std::string_view key, double value) {
    // to_chars keeps the point a point whatever locale the screens set.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    setValue(section, key, ec == std::errc() ? std::string_view(buf, end - buf) : "0.00");
}

} // namespace paydesk
