#include "ReferenceTables.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::TempDir;

namespace {
void writeSized(const std::filesystem::path& path, std::size_t size, char fill) {
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}
} // namespace

TEST(ReferenceTables, CountsEachTableFoundInTheFirstFolderThatHasIt) {
    TempDir exeDir, installed;
    writeSized(exeDir / kSalaryTaxTable.name, kSalaryTaxTable.size, 'a');
    writeSized(installed / kSalaryTaxTable.name, kSalaryTaxTable.size, 'b');
    writeSized(installed / kBonusTaxTable.name, kBonusTaxTable.size, 'c');

    ReferenceTables t = loadReferenceTables({exeDir.path(), installed.path()});
    EXPECT_EQ(t.loadedCount, 2);
    EXPECT_EQ(t.salaryTax, Bytes(kSalaryTaxTable.size, 'a'));
    EXPECT_EQ(t.bonusTax.size(), kBonusTaxTable.size);
    EXPECT_TRUE(t.healthGrades.empty());

    writeSized(exeDir / kHealthGradeTable.name, kHealthGradeTable.size, 'd');
    EXPECT_EQ(loadReferenceTables({exeDir.path(), installed.path()}).loadedCount, 3);
}

TEST(ReferenceTables, AShortTableFileIsAReadError) {
    TempDir dir;
    writeSized(dir / kHealthGradeTable.name, kHealthGradeTable.size - 1, 0);
    EXPECT_THROW(loadReferenceTables({dir.path()}), IoError);
}
