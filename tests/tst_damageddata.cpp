// Damaged input is refused where it is read, with a message that says where
// the damage is, and never reaches a conversion that would misbehave.
#include "FileIo.h"
#include "InputHelpers.h"
#include "ProfileFile.h"
#include "ReferenceTables.h"
#include "YearlyDataFile.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace paydesk;
using paydesk::test::TempDir;
using Emp = EmployeeRecord;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A saved period with one employee in slot 7 that the damage is done to.
class DamagedPeriod : public ::testing::Test {
protected:
    DamagedPeriod() {
        createYearlyFile(file);
        good.basicInfo().setCompanyName("Corp");
        Emp e = good.employee(7);
        e.set(Emp::Text::RecordId, "260101_000007");
        e.set(Emp::Text::Name, "Yamada");
        e.set(Emp::Byte::PayForm, 1);
        e.set(Emp::Byte::Status, 1);
        good.attendance(7).set(Attendance::WorkedDays, 20);
        FileHeader h;
        savePeriod(file, h, 4, good);
    }

    // Stores the block with the damage done to it, bypassing every check.
    void storeDamaged(const std::function<void(PeriodBlock&)>& damage) {
        PeriodBlock b = good;
        damage(b);
        std::string bytes = *readWholeFile(file);
        std::memcpy(bytes.data() + periodOffset(4), b.bytes().data(), kBlockSize);
        writeFileAtomically(file, bytes);
    }

    TempDir dir;
    std::filesystem::path file = dir / "令和8年給与･賞与.dat";
    PeriodBlock good;
};

} // namespace

TEST_F(DamagedPeriod, EachDamagedFieldIsRefusedByNameAndOpensNowhere) {
    struct Case {
        const char* field;
        std::function<void(PeriodBlock&)> damage;
        std::string message; // after the file name
    };
    const Case cases[] = {
        {"pay form", [](PeriodBlock& b) { b.employee(7).set(Emp::Byte::PayForm, 9); },
         "期間 4 の社員 7 の「給与形態」が正しくありません(値 9)。データが壊れています。"},
        {"status", [](PeriodBlock& b) { b.employee(7).set(Emp::Byte::Status, 200); },
         "期間 4 の社員 7 の「在籍区分」が正しくありません(値 200)。データが壊れています。"},
        {"tax column", [](PeriodBlock& b) { b.employee(7).set(Emp::Byte::TaxColumn, 2); },
         "期間 4 の社員 7 の「税額表の区分」が正しくありません(値 2)。データが壊れています。"},
        {"text length", [](PeriodBlock& b) { b.employee(7).setByteAt(27, 200); },
         "期間 4 の社員 7 の「氏名」が正しくありません(値 200)。データが壊れています。"},
        {"company name length", [](PeriodBlock& b) { b.basicInfo().setByteAt(0, 45); },
         "期間 4 の基本情報の「会社名」が正しくありません(値 45)。データが壊れています。"},
        {"NaN hours", [](PeriodBlock& b) { b.attendance(7).set(Attendance::OvertimeHours, kNaN); },
         "期間 4 の社員 7 の「普通残業時間」が正しくありません(値 nan)。データが壊れています。"},
        {"infinite days", [](PeriodBlock& b) { b.attendance(7).set(Attendance::WorkedDays, kInf); },
         "期間 4 の社員 7 の「出勤日数」が正しくありません(値 inf)。データが壊れています。"},
        {"far negative days",
         [](PeriodBlock& b) { b.attendance(7).set(Attendance::AbsentDays, -1e6); },
         "期間 4 の社員 7 の「欠勤日数」が正しくありません(値 -1e+06)。データが壊れています。"},
        {"huge hours", [](PeriodBlock& b) { b.attendance(7).set(Attendance::LateHours, 1e300); },
         "期間 4 の社員 7 の「遅刻早退時間」が正しくありません(値 1e+300)。データが壊れています。"},
        {"scheduled days",
         [](PeriodBlock& b) { b.basicInfo().set(BasicInfo::Int::ScheduledDays, -1349723243); },
         "期間 4 の基本情報の「所定労働日数」が正しくありません(値 "
         "-1349723243)。データが壊れています。"},
        {"payday", [](PeriodBlock& b) { b.basicInfo().set(BasicInfo::Int::Payday, 32); },
         "期間 4 の基本情報の「支給日」が正しくありません(値 32)。データが壊れています。"},
        {"NaN rate", [](PeriodBlock& b) { b.basicInfo().set(BasicInfo::Real::HealthRate, kNaN); },
         "期間 4 の基本情報の「健康保険料率」が正しくありません(値 nan)。データが壊れています。"},
        {"manual flag", [](PeriodBlock& b) { b.payment(7).setByteAt(116, 7); },
         "期間 4 の社員 7 の「支給の手入力フラグ」が正しくありません(値 "
         "7)。データが壊れています。"},
        {"NaN support rate",
         [](PeriodBlock& b) { b.basicInfo().set(BasicInfo::Real::ChildSupportRate, kNaN); },
         "期間 4 の基本情報の「子ども・子育て支援金率」が正しくありません(値 "
         "nan)。データが壊れています。"},
        {"settlement flag", [](PeriodBlock& b) { b.deduction(7).setByteAt(129, 2); },
         "期間 4 の社員 7 の「控除の手入力フラグ」が正しくありません(値 "
         "2)。データが壊れています。"},
        {"health grade", [](PeriodBlock& b) { b.employee(7).setHealthGrade(500); },
         "期間 4 の社員 7 の「健康保険の等級」が正しくありません(値 500)。データが壊れています。"},
        {"hire date", [](PeriodBlock& b) { b.employee(7).set(Emp::Int::HiredOn, 20260230); },
         "期間 4 の社員 7 の「入社年月日」が正しくありません(値 20260230)。データが壊れています。"},
        {"leaving date", [](PeriodBlock& b) { b.employee(7).set(Emp::Int::LeftOn, -1); },
         "期間 4 の社員 7 の「退職年月日」が正しくありません(値 -1)。データが壊れています。"},
        {"a leaving date of two digits",
         [](PeriodBlock& b) { b.employee(7).set(Emp::Int::LeftOn, 31); },
         "期間 4 の社員 7 の「退職年月日」が正しくありません(値 31)。データが壊れています。"},
    };
    for (const Case& c : cases) {
        storeDamaged(c.damage);
        PeriodBlock block;
        block.basicInfo().setCompanyName("kept");
        try {
            loadPeriod(file, 4, block);
            ADD_FAILURE() << c.field << " was loaded";
        } catch (const IoError& e) {
            EXPECT_EQ(e.errorCode(), EINVAL) << c.field;
            EXPECT_EQ(std::string(e.what()), file.string() + "\r" + c.message) << c.field;
        }
        EXPECT_EQ(block.basicInfo().companyName(), "kept")
            << c.field << ": the block is left as it was";
    }
}

TEST_F(DamagedPeriod, TheDamageThatAReaderUsesIsRefusedByThatReader) {
    // Attendance is not carried over, so damage there does not stop a
    // carry-over; damage in the employee record does.
    storeDamaged([](PeriodBlock& b) { b.attendance(7).set(Attendance::WorkedDays, kNaN); });
    PeriodBlock carry;
    EXPECT_NO_THROW(readCarryOver(file, 4, carry));
    EXPECT_THROW(loadPeriod(file, 4, carry), IoError);

    storeDamaged([](PeriodBlock& b) { b.employee(7).set(Emp::Byte::PayForm, 4); });
    EXPECT_NO_THROW(readBasicInfo(file, 4, carry));
    EXPECT_THROW(readCarryOver(file, 4, carry), IoError);

    storeDamaged([](PeriodBlock& b) { b.basicInfo().set(BasicInfo::Real::ScheduledHours, -8); });
    EXPECT_THROW(readBasicInfo(file, 4, carry), IoError);
}

TEST_F(DamagedPeriod, WhatTheEntryCanStoreIsNoDamage) {
    // The grid takes a leading minus in attendance cells; the period
    // selection two digits and a sign for the days.
    storeDamaged([](PeriodBlock& b) {
        b.attendance(7).set(Attendance::OvertimeHours, -0.5);
        b.basicInfo().set(BasicInfo::Int::ScheduledDays, -9);
        b.deduction(7).set(Deduction::YearEndSettlement, -30840); // a refund
        b.deduction(7).setManual(Deduction::YearEndSettlement, true);
        b.employee(7).set(Emp::Int::HiredOn, 20240229);
        b.employee(7).set(Emp::Int::LeftOn, 0);
    });
    PeriodBlock block;
    EXPECT_NO_THROW(loadPeriod(file, 4, block));
    EXPECT_EQ(block.attendance(7).get(Attendance::OvertimeHours), -0.5);
}

TEST_F(DamagedPeriod, AFreeSlotIsNotLookedAt) {
    storeDamaged([](PeriodBlock& b) {
        b.employee(8).set(Emp::Byte::PayForm, 77);
        b.attendance(8).set(Attendance::WorkedDays, kNaN);
    });
    PeriodBlock block;
    EXPECT_NO_THROW(loadPeriod(file, 4, block));
}

TEST_F(DamagedPeriod, ADamagedHeaderIsRefused) {
    struct Case {
        std::size_t offset;
        std::int32_t value;
        int size;
        const char* message;
    };
    const Case cases[] = {
        {8 + 3, 2, 1,
         "ヘッダーの「期間 4 の保存済みフラグ」が正しくありません(値 2)。データが壊れています。"},
        {24, INT32_MIN, 4,
         "ヘッダーの「賞与1 の支給月」が正しくありません(値 -2147483648)。データが壊れています。"},
        {32, 13, 4,
         "ヘッダーの「賞与3 の支給月」が正しくありません(値 13)。データが壊れています。"},
        {40, 32, 4,
         "ヘッダーの「賞与2 の支給日」が正しくありません(値 32)。データが壊れています。"},
    };
    const std::string saved = *readWholeFile(file);
    for (const Case& c : cases) {
        std::string bytes = saved;
        std::memcpy(bytes.data() + c.offset, &c.value, static_cast<std::size_t>(c.size));
        writeFileAtomically(file, bytes);
        try {
            readHeader(file);
            ADD_FAILURE() << c.message;
        } catch (const IoError& e) {
            EXPECT_EQ(e.reason(), c.message);
        }
        // Nor is anything saved over it.
        FileHeader h;
        EXPECT_THROW(savePeriod(file, h, 5, good), IoError) << c.message;
        EXPECT_EQ(*readWholeFile(file), bytes) << c.message;
    }
}

TEST(DamagedTables, BytesAfterTheLastPartAreRefusedLikeMissingOnes) {
    TempDir dir;
    SalaryTaxTable salary;
    salary.rows = {{0, 100, {}, 0}, {100, 200, {}, 0}, {200, kNoUpperBound, {}, 0}};
    salary.formulas = {SalaryTaxTable::FormulaRow{300, {}, 0.1, 0, 0.2, 300}};
    BonusTaxTable bonus;
    bonus.kou = {{0.1, {}, {}}};
    bonus.kouExtended = {{0.1, {}, {}}, {0.2, {}, {}}};
    struct Case {
        const ReferenceTableFile* file;
        Bytes bytes;
    };
    for (Case c :
         {Case{&kSalaryTaxTable, salary.serialize()}, Case{&kBonusTaxTable, bonus.serialize()},
          Case{&kHealthGradeTable, HealthGradeTable{}.serialize()}}) {
        const std::filesystem::path path = dir / c.file->name;
        writeFileAtomically(path, std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_NO_THROW(loadReferenceTables({dir.path()})) << c.file->name;
        writeFileAtomically(path, std::string(c.bytes.begin(), c.bytes.end()) + "x");
        try {
            loadReferenceTables({dir.path()});
            ADD_FAILURE() << c.file->name << " with a byte too many";
        } catch (const IoError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.reason(),
                      "表データファイルが壊れています。表の後に余分なデータがあります。");
        }
        std::filesystem::remove(path);
    }
}

TEST(DamagedTables, RatesThatAreNoFractionAreRefused) {
    for (double rate : {kNaN, kInf, -0.1, 1.5}) {
        SalaryTaxTable salary;
        salary.kouRateLast = rate;
        EXPECT_THROW(SalaryTaxTable::parse(salary.serialize()), TableFormatError) << rate;
        BonusTaxTable bonus;
        bonus.otsu = {{rate, kNoUpperBound}};
        EXPECT_THROW(BonusTaxTable::parse(bonus.serialize()), TableFormatError) << rate;
    }
}

TEST(DamagedTables, AFarAwayFormulaStartIsNoOverflow) {
    SalaryTaxTable t;
    t.rows = {{0, 100, {}, 0}, {100, 200, {}, 0}, {200, kNoUpperBound, {}, 0}};
    t.formulas = {SalaryTaxTable::FormulaRow{1000, {}, 0.1, 0, 0.0, INT32_MIN}};
    const SalaryTaxTable back = SalaryTaxTable::parse(t.serialize());
    const Rounder truncate = [](double v) { return roundYen(0, v); };
    EXPECT_EQ(back.tax(INT32_MAX, 1, 0, truncate), 0) << "0% of an excess beyond the 32-bit range";
}

TEST(WithholdingTax, ABonusTaxIsNeverNegative) {
    BonusTaxTable t;
    t.kou = {{0.0595, {}, {}}};
    t.otsu = {{0.2, kNoUpperBound}};
    const Rounder truncate = [](double v) { return roundYen(0, v); };
    // A 1,000-yen bonus less a large taxable fixed deduction.
    EXPECT_EQ(t.tax(200000, -10000, 0, 0, truncate), 0);
    EXPECT_EQ(t.tax(200000, -10000, 1, 0, truncate), 0);
    EXPECT_EQ(t.tax(200000, 10000, 0, 0, truncate), 595);
}

TEST(Rounding, ValuesBeyondThe32BitRangeAreRefusedBeforeAnyConversion) {
    for (long double v : {9.5e12L, -9.3e12L, 1e300L, 4294967296.0L, -4294967296.0L,
                          static_cast<long double>(kNaN), static_cast<long double>(kInf)}) {
        for (int rule : {0, 1, 2})
            EXPECT_THROW(roundYen(rule, v), std::range_error)
                << static_cast<double>(v) << " rule " << rule;
        EXPECT_THROW(RoundPremium(v), std::range_error) << static_cast<double>(v);
    }
    EXPECT_THROW(roundYen(0, 2147483648.5L), std::range_error);
    EXPECT_EQ(roundYen(0, 2147483647.4L), 2147483647);
    EXPECT_EQ(roundYen(1, -2147483648.0L), INT32_MIN);
}

TEST(Rounding, HoursWithoutATextAreRefused) {
    for (double h : {kNaN, kInf, -kInf, 1e10, -1e300})
        for (int style : {0, 1})
            EXPECT_THROW(formatTime(h, style), std::range_error) << h;
    EXPECT_EQ(formatTime(999999, 1), "999999:00");
}

TEST(DamagedSettings, NumbersThatAreNoValueReadAsTheDefault) {
    const ProfileFile p = ProfileFile::parse("[Option]\r\nA=nan\r\nB=inf\r\nC=-inf\r\nD=8.5\r\n");
    for (const char* key : {"A", "B", "C"})
        EXPECT_EQ(p.readDecimal("Option", key, 7.0), 7.0) << key;
    EXPECT_EQ(p.readDecimal("Option", "D", 7.0), 8.5);
}
