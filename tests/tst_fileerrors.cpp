// File errors that used to pass in silence: each reaches the caller with the
// file's name, so that the operator is told instead of seeing an empty list
// or a template that is still there.
#include "EmployeeEditing.h"
#include "FileIo.h"
#include "PeriodSetup.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

TEST(FileErrors, AYearlyFileListingThatCannotBeReadIsReported) {
    TempDir dir;
    std::ofstream(dir / "not-a-folder") << "x";
    for (const std::filesystem::path& folder : {dir / "missing", dir / "not-a-folder"}) {
        try {
            listYearlyFiles(folder);
            ADD_FAILURE() << folder << " listed as empty";
        } catch (const IoError& e) {
            EXPECT_EQ(e.path(), folder);
        }
    }
    EXPECT_TRUE(listYearlyFiles(dir.path()).empty()) << "an empty folder is simply empty";
}

TEST(FileErrors, ATemplateThatCannotBeRemovedIsReported) {
    TempDir dir;
    removeTemplate(dir.path()); // none there: nothing to do
    std::filesystem::create_directories(dir / "社員情報.dat" / "inside");
    EXPECT_THROW(removeTemplate(dir.path()), IoError);
}
