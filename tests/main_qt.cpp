#include "ProgramEntry.h"
#include "support/ApplicationErrors.h"

#include <gtest/gtest.h>

namespace paydesk::test {

ScriptedMessages& applicationErrors() {
    static ScriptedMessages errors;
    return errors;
}

} // namespace paydesk::test

// Widget tests share one application object on the offscreen platform: the
// program's own, so that errors are caught where the program catches them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    paydesk::PaydeskApplication app(argc, argv, paydesk::test::applicationErrors());
    return RUN_ALL_TESTS();
}
