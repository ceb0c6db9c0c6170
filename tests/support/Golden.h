#pragma once

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#ifndef PAYDESK_GOLDEN_DIR
#error "PAYDESK_GOLDEN_DIR must name the folder of the golden listings"
#endif

namespace paydesk::test {

// Compares a recording's listing with the committed one, line by line;
// PAYDESK_UPDATE_GOLDEN=1 rewrites it.
inline void expectGoldenListing(const std::string& listing, const std::string& name) {
    const std::string path = std::string(PAYDESK_GOLDEN_DIR) + "/" + name;
    if (std::getenv("PAYDESK_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << listing;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    ASSERT_FALSE(golden.str().empty()) << path;
    std::istringstream a(listing);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(golden, lb));
        if (!moreA && !moreB)
            break;
        ASSERT_EQ(la, lb) << name << " line " << line;
    }
}

} // namespace paydesk::test
