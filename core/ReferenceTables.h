#pragma once

#include "FileIo.h"

#include <cstddef>
#include <filesystem>
#include <vector>

// The three fixed-layout statutory tables, read whole at start-up from the
// first folder that holds each file (beside the executable, then the
// installed data folder).
namespace paydesk {

struct ReferenceTableFile {
    const char* name; // file name, UTF-8
    std::size_t size; // exact size in bytes
};

inline constexpr ReferenceTableFile kSalaryTaxTable{"税額表(給与).dat", 16764};
inline constexpr ReferenceTableFile kBonusTaxTable{"税額表(賞与).dat", 1568};
inline constexpr ReferenceTableFile kHealthGradeTable{"健康保険料額表.dat", 972};
inline constexpr ReferenceTableFile kHealthRateList{"健康保険料率.dat", 0}; // text, any size

struct ReferenceTables {
    Bytes salaryTax;
    Bytes bonusTax;
    Bytes healthGrades;
    int loadedCount = 0; // tables read whole; the program needs all three
};

// A table whose file is in none of the folders is skipped. A file shorter
// than its table raises IoError.
ReferenceTables loadReferenceTables(const std::vector<std::filesystem::path>& dirs);

// The first of the folders that holds the file, or none.
std::filesystem::path findTableFile(const std::vector<std::filesystem::path>& dirs,
                                    const char* name);

} // namespace paydesk
