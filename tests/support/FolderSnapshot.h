#pragma once

#include "FileIo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace paydesk::test {

// Every file of a folder and its bytes.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readWholeFile(entry.path()).value_or("");
    return files;
}

// Compares file contents without printing megabytes when they differ.
inline ::testing::AssertionResult sameBytes(const std::string& a, const std::string& b) {
    if (a == b)
        return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return ::testing::AssertionFailure()
           << "sizes " << a.size() << " and " << b.size() << ", first difference at byte " << i;
}

inline ::testing::AssertionResult sameFiles(const std::map<std::string, std::string>& a,
                                            const std::map<std::string, std::string>& b) {
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        if (other == b.end())
            return ::testing::AssertionFailure() << name << " only in the first";
        if (auto same = sameBytes(bytes, other->second); !same)
            return ::testing::AssertionFailure() << name << ": " << same.message();
    }
    for (const auto& [name, bytes] : b)
        if (!a.count(name))
            return ::testing::AssertionFailure() << name << " only in the second";
    return ::testing::AssertionSuccess();
}

} // namespace paydesk::test
