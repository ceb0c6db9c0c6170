#pragma once

// A strict reader of the JSON a command prints, for tests: objects keep
// their key order, so that a test can check that order too. Anything that
// is not JSON throws.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace paydesk::test {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    std::int64_t number = 0; // whole numbers only: the commands print yen
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    const Json& operator[](std::string_view key) const {
        for (const auto& [k, v] : members)
            if (k == key)
                return v;
        throw std::out_of_range("no key " + std::string(key));
    }
    const Json& operator[](std::size_t i) const { return items.at(i); }
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (const auto& m : members)
            k.push_back(m.first);
        return k;
    }

    static Json parse(std::string_view s) {
        std::size_t at = 0;
        Json v = value(s, at);
        blanks(s, at);
        if (at != s.size())
            throw std::runtime_error("text after the JSON value");
        return v;
    }

private:
    static void blanks(std::string_view s, std::size_t& at) {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t'))
            ++at;
    }
    static void expect(std::string_view s, std::size_t& at, char c) {
        blanks(s, at);
        if (at >= s.size() || s[at] != c)
            throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(at));
        ++at;
    }
    static std::string string(std::string_view s, std::size_t& at) {
        expect(s, at, '"');
        std::string out;
        while (at < s.size() && s[at] != '"') {
            const char c = s[at++];
            if (static_cast<unsigned char>(c) < 0x20)
                throw std::runtime_error("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= s.size())
                break;
            const char e = s[at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                if (at + 4 > s.size())
                    throw std::runtime_error("short \\u escape");
                const unsigned code =
                    static_cast<unsigned>(std::stoul(std::string(s.substr(at, 4)), nullptr, 16));
                at += 4;
                if (code >= 0x80)
                    throw std::runtime_error("only ASCII \\u escapes are expected");
                out += static_cast<char>(code);
                break;
            }
            default:
                throw std::runtime_error("bad escape");
            }
        }
        if (at >= s.size())
            throw std::runtime_error("unterminated string");
        ++at;
        return out;
    }
    static Json value(std::string_view s, std::size_t& at) {
        blanks(s, at);
        if (at >= s.size())
            throw std::runtime_error("missing value");
        Json v;
        const char c = s[at];
        if (c == '{') {
            v.kind = Kind::Object;
            ++at;
            blanks(s, at);
            if (at < s.size() && s[at] == '}') {
                ++at;
                return v;
            }
            for (;;) {
                std::string key = string(s, at);
                expect(s, at, ':');
                v.members.emplace_back(std::move(key), value(s, at));
                blanks(s, at);
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                expect(s, at, '}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Kind::Array;
            ++at;
            blanks(s, at);
            if (at < s.size() && s[at] == ']') {
                ++at;
                return v;
            }
            for (;;) {
                v.items.push_back(value(s, at));
                blanks(s, at);
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                expect(s, at, ']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Kind::String;
            v.text = string(s, at);
            return v;
        }
        for (const auto& [word, kind, flag] :
             {std::tuple{"true", Kind::Bool, true}, std::tuple{"false", Kind::Bool, false},
              std::tuple{"null", Kind::Null, false}}) {
            if (s.substr(at, std::string_view(word).size()) == word) {
                at += std::string_view(word).size();
                v.kind = kind;
                v.boolean = flag;
                return v;
            }
        }
        const std::size_t start = at;
        if (s[at] == '-')
            ++at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at;
        if (at == start || (at == start + 1 && s[start] == '-'))
            throw std::runtime_error("bad value at " + std::to_string(start));
        v.kind = Kind::Number;
        v.number = std::stoll(std::string(s.substr(start, at - start)));
        return v;
    }
};

} // namespace paydesk::test
