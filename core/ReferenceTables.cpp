#include "ReferenceTables.h"

#include <cerrno>
#include <optional>

namespace paydesk {

std::filesystem::path findTableFile(const std::vector<std::filesystem::path>& dirs,
                                    const char* name) {
    for (const auto& dir : dirs) {
        std::filesystem::path candidate = dir / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

namespace {

bool loadTable(const std::vector<std::filesystem::path>& dirs, const ReferenceTableFile& table,
               Bytes& out) {
    std::filesystem::path path = findTableFile(dirs, table.name);
    if (path.empty())
        return false;
    std::optional<std::string> data = readWholeFile(path);
    if (!data)
        return false;
    if (data->size() < table.size)
        throw IoError(path, "table file too short", EIO);
    out.assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(table.size));
    return true;
}

} // namespace

ReferenceTables loadReferenceTables(const std::vector<std::filesystem::path>& dirs) {
    ReferenceTables tables;
    for (auto [file, bytes] : {std::pair{&kSalaryTaxTable, &tables.salaryTax},
                               std::pair{&kBonusTaxTable, &tables.bonusTax},
                               std::pair{&kHealthGradeTable, &tables.healthGrades}}) {
        if (loadTable(dirs, *file, *bytes))
            ++tables.loadedCount;
    }
    return tables;
}

} // namespace paydesk
