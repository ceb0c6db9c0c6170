#pragma once

#include <cstdio>
#include <string>

namespace paydesk::test {

// What a shell command prints on its standard output (pdftotext, pdffonts).
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            out.append(buf, n);
        ::pclose(pipe);
    }
    return out;
}

// Text with its blanks, half- and full-width, taken out: pdftotext spaces
// the fixed-pitch characters as it likes.
inline std::string withoutBlanks(std::string s) {
    const std::string wide = "\u3000";
    for (std::size_t at; (at = s.find(wide)) != std::string::npos;)
        s.erase(at, wide.size());
    std::string out;
    for (char ch : s)
        if (ch != ' ')
            out += ch;
    return out;
}

} // namespace paydesk::test
