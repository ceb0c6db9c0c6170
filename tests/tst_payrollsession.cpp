// The month's workflow without a window: open, recalculate, save, the change
// check and the save question, and what a failing file does to them.
#include "Codec.h"
#include "FileIo.h"
#include "PayrollSession.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;
using Emp = EmployeeRecord;

namespace {

class Session : public ::testing::Test {
protected:
    Session() : session(SettingsStore(dir.path() / "Tesmar" / "Paydesk3")) {
        std::filesystem::create_directories(session.settings.dataFolder());
        session.tableDirs = {executableDir()};
        session.tables = loadReferenceTables(session.tableDirs);
        session.dataFolder = session.settings.dataFolder();
        session.currentYearFile = session.dataFolder / "令和8年給与･賞与.dat";
        createYearlyFile(session.currentYearFile);

        // March with one monthly-paid employee, stored once.
        PeriodBlock b;
        b.basicInfo().setCompanyName(toCp932("テスト商事"));
        EmployeeRecord e = b.employee(1);
        e.set(Emp::Text::RecordId, "260101_090000");
        e.set(Emp::Text::Name, toCp932("山田太郎"));
        e.set(Emp::Byte::PayForm, 1);
        e.set(Emp::Byte::Status, 1);
        e.set(Emp::Int::BasicPay, 300000);
        e.set(Emp::Int::AbsenceDayDeduction, 10000);
        FileHeader h;
        savePeriod(session.currentYearFile, h, 3, b);
        session.openStored(session.currentYearFile, 3, ProfileFile());
    }

    std::string fileBytes() const { return *readWholeFile(session.currentYearFile); }

    TempDir dir;
    PayrollSession session;
    ScriptedMessages messages;
};

TEST_F(Session, AWholeMonth) {
    EXPECT_EQ(session.currentPeriod, 3);
    EXPECT_TRUE(session.header.saved(3));
    EXPECT_EQ(session.layout.kind(), PayslipLayout::Kind::Salary);

    // Stored without a calculation, the month differs once recalculated.
    EXPECT_TRUE(session.dataChanged(messages));
    EXPECT_EQ(session.period.payment(1).get(Payment::BasicPay), 300000);

    // Saving, then nothing is pending and no question is asked.
    session.save(messages);
    EXPECT_FALSE(session.dataChanged(messages));
    EXPECT_TRUE(session.askToSaveChanges(messages));
    EXPECT_TRUE(messages.shown.empty());

    // A day of absence: asked, cancelled, asked again and saved.
    session.period.attendance(1).set(Attendance::AbsentDays, 1);
    messages.answer(MessageAnswer::Cancel);
    EXPECT_FALSE(session.askToSaveChanges(messages));
    messages.answer(MessageAnswer::Yes);
    EXPECT_TRUE(session.askToSaveChanges(messages));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{kSaveQuestion, kSaveQuestion}));
    EXPECT_EQ(messages.beeps, 2);
    PeriodBlock stored;
    loadPeriod(session.currentYearFile, 3, stored);
    EXPECT_EQ(stored.payment(1).get(Payment::AbsenceDeduction), -10000);

    // Declining to save leaves the file alone.
    session.period.attendance(1).set(Attendance::AbsentDays, 2);
    const std::string before = fileBytes();
    messages.answer(MessageAnswer::No);
    EXPECT_TRUE(session.askToSaveChanges(messages));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(Session, AFailedSaveKeepsThePeriodOpenAndTheFileAsItWas) {
    session.save(messages);
    session.period.attendance(1).set(Attendance::AbsentDays, 1);
    const std::string before = fileBytes();
    const FileHeader header = session.header;
    {
        FileSizeLimit full(100000); // the yearly file is 1.4 MB
        messages.answer(MessageAnswer::Yes);
        EXPECT_FALSE(session.askToSaveChanges(messages));
    }
    ASSERT_EQ(messages.shown.size(), 2U);
    EXPECT_EQ(messages.shown[1].kind, MessageKind::Error);
    const std::string& text = messages.shown[1].text;
    EXPECT_EQ(text.rfind("保存できませんでした。\r", 0), 0U) << text;
    EXPECT_NE(text.find("令和8年給与･賞与.dat"), std::string::npos) << text;
    EXPECT_NE(text.find("ファイルが大き過ぎます。"), std::string::npos) << text;
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(session.header.bytes(), header.bytes());
    EXPECT_DOUBLE_EQ(session.period.attendance(1).get(Attendance::AbsentDays), 1) << "the month is kept";

    // Once the disk has room again, the same question saves it.
    messages.answer(MessageAnswer::Yes);
    EXPECT_TRUE(session.askToSaveChanges(messages));
    PeriodBlock stored;
    loadPeriod(session.currentYearFile, 3, stored);
    EXPECT_DOUBLE_EQ(stored.attendance(1).get(Attendance::AbsentDays), 1);
}

TEST_F(Session, AReadErrorInTheChangeCheckKeepsThePeriodOpen) {
    std::filesystem::resize_file(session.currentYearFile, 1000);
    EXPECT_FALSE(session.askToSaveChanges(messages));
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].text.rfind(std::string(kReadFailed) + "\r", 0), 0U) << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("令和8年給与･賞与.dat"), std::string::npos);
    EXPECT_EQ(session.period.payment(1).get(Payment::BasicPay), 300000) << "the month is kept";
}

TEST_F(Session, OpeningAMissingPeriodFileChangesNothing) {
    const PeriodBlock open = session.period;
    EXPECT_THROW(session.openStored(dir / "無い.dat", 4, ProfileFile()), IoError);
    EXPECT_EQ(session.currentPeriod, 3);
    EXPECT_FALSE(periodDataDiffers(session.period, open));
}

TEST_F(Session, PreparingAPeriodFromADamagedFileKeepsTheOpenOne) {
    session.period.attendance(1).set(Attendance::AbsentDays, 1);
    const PeriodBlock open = session.period;
    // The header is whole, March's block is not.
    std::filesystem::resize_file(session.currentYearFile, periodOffset(3) + 1000);
    EXPECT_THROW(session.preparePeriod(4), IoError);
    EXPECT_EQ(session.currentPeriod, 3);
    EXPECT_FALSE(periodDataDiffers(session.period, open));
}

TEST_F(Session, PreparingANewMonthCarriesTheRosterOver) {
    const PreparedPeriod prepared = session.preparePeriod(4);
    EXPECT_FALSE(prepared.wasSaved);
    EXPECT_EQ(session.currentPeriod, 4);
    EXPECT_EQ(fromCp932(session.period.employee(1).get(Emp::Text::Name)), "山田太郎");
}

TEST(FileErrorText, NamesTheOperationTheFileAndTheReasonInJapanese) {
    const IoError e("/data/令和8年給与･賞与.dat", "", ENOSPC);
    EXPECT_EQ(fileErrorText("保存できませんでした。", e),
              "保存できませんでした。\r/data/令和8年給与･賞与.dat\rディスクの空き容量が足りません。(エラー番号 28)");
    const IoError given("/t/税額表(給与).dat", "表データファイルが短過ぎます。", EIO);
    EXPECT_EQ(std::string(given.what()), "/t/税額表(給与).dat\r表データファイルが短過ぎます。");
    // Every reason is Japanese, also for a number without words of its own.
    for (int code : {EACCES, ENOENT, EROFS, EISDIR, EFBIG, 9999})
        EXPECT_EQ(systemReason(code).find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << code;
}

} // namespace

TEST_F(Session, APeriodPaidInAYearWithoutItsTaxTablesIsCalculatedWithTheLatest) {
    EXPECT_EQ(session.taxTableNotice(), "");

    // December paid in January 2027, for which no tables are installed.
    session.openStored(session.currentYearFile, 3, ProfileFile());
    session.currentPeriod = 12;
    session.period.basicInfo().set(BasicInfo::Int::Payday, 25);
    session.period.basicInfo().set(BasicInfo::Int::PaydayNextMonth, 1);
    const std::string notice = "令和9年分の税額表がありません。\r令和8年分の税額表で計算します。";
    EXPECT_EQ(session.taxTableNotice(), notice);
    session.recalculateAll(messages);
    EXPECT_TRUE(messages.texts().empty()); // said when the period opens, not at each calculation
    // The tax is that of the 令和8年分 table.
    const std::int32_t afterSocial = session.period.deduction(1).get(Deduction::AfterSocialInsurance);
    EXPECT_EQ(session.period.deduction(1).get(Deduction::IncomeTax),
              session.tables.salaryTax->tax(afterSocial, 0, 0, [](double v) { return static_cast<std::int32_t>(v); }));
    EXPECT_GT(session.period.deduction(1).get(Deduction::IncomeTax), 0);

    session.period.basicInfo().set(BasicInfo::Int::PaydayNextMonth, 0);
    EXPECT_EQ(session.taxTableNotice(), "");
}
