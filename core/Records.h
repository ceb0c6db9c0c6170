#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The records of one period, kept as the exact bytes of the yearly data file
// (little-endian, packed, strings as a length byte plus code page 932 bytes).
// Everything else in the program reaches a field through the named accessors
// here; no other module knows an offset.
namespace paydesk {

inline constexpr int kSlotCount = 80;

inline constexpr std::size_t kBasicInfoSize = 400;
inline constexpr std::size_t kEmployeeSize = 700;
inline constexpr std::size_t kAttendanceSize = 200;
inline constexpr std::size_t kPaymentSize = 148;
inline constexpr std::size_t kDeductionSize = 136;

inline constexpr std::size_t kEmployeesOffset = kBasicInfoSize;
inline constexpr std::size_t kAttendanceOffset = kEmployeesOffset + kSlotCount * kEmployeeSize;
inline constexpr std::size_t kPaymentsOffset = kAttendanceOffset + kSlotCount * kAttendanceSize;
inline constexpr std::size_t kDeductionsOffset = kPaymentsOffset + kSlotCount * kPaymentSize;
inline constexpr std::size_t kBlockSize = kDeductionsOffset + kSlotCount * kDeductionSize;
static_assert(kBlockSize == 95120);

// A string field: offset of its length byte and its capacity in bytes.
struct TextField {
    std::uint16_t offset;
    std::uint8_t capacity;
};

// Reads and writes typed values inside a byte range of a period block.
class RecordBytes {
public:
    explicit RecordBytes(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t byteAt(std::size_t offset) const { return bytes_[offset]; }
    void setByteAt(std::size_t offset, std::uint8_t value) { bytes_[offset] = value; }
    std::int32_t int32At(std::size_t offset) const;
    void setInt32At(std::size_t offset, std::int32_t value);
    std::uint16_t wordAt(std::size_t offset) const;
    void setWordAt(std::size_t offset, std::uint16_t value);
    double doubleAt(std::size_t offset) const;
    void setDoubleAt(std::size_t offset, double value);
    // Code page 932 text of a string field.
    std::string textAt(TextField field) const;
    // Stores the text cut to the capacity without splitting a double-byte
    // character; the bytes after it are zeroed.
    void setTextAt(TextField field, std::string_view cp932);

    void clear();
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // Takes the bytes of a record of the same kind.
    void copyFrom(std::span<const std::uint8_t> other);

private:
    std::span<std::uint8_t> bytes_;
};

// Period basic info: company-wide values of the period.
class BasicInfo : public RecordBytes {
public:
    using RecordBytes::RecordBytes;

    enum class Real : std::uint16_t {
        ScheduledHours = 72,   // 所定労働時間 of the month, decimal hours
        DailyHours = 96,       // scheduled daily hours
        EmploymentRate = 104,  // employee shares, percent
        HealthRate = 112,
        NursingRate = 120,
        PensionRate = 128,
        FundRate = 136,
        ChildSupportRate = 144, // 子ども・子育て支援金, employee share
    };
    enum class Int : std::uint16_t {
        Payday = 64,          // 1..31, 31 = month end
        ScheduledDays = 68,   // 所定労働日数 of the month
        PaydayNextMonth = 80, // 1 = paid in the following month
    };

    std::string companyName() const { return textAt(kCompanyName); }
    void setCompanyName(std::string_view cp932) { setTextAt(kCompanyName, cp932); }
    // An empty company name means the basic info has never been set.
    bool isSet() const { return byteAt(0) != 0; }
    // 1 = general business (一般事業所), 0 = other.
    std::uint8_t businessKind() const { return byteAt(60); }
    void setBusinessKind(std::uint8_t kind) { setByteAt(60, kind); }
    std::int32_t get(Int field) const { return int32At(static_cast<std::size_t>(field)); }
    void set(Int field, std::int32_t v) { setInt32At(static_cast<std::size_t>(field), v); }
    double get(Real field) const { return doubleAt(static_cast<std::size_t>(field)); }
    void set(Real field, double v) { setDoubleAt(static_cast<std::size_t>(field), v); }

    static constexpr TextField kCompanyName{0, 44};
};

// Employee record: the master data of one slot.
class EmployeeRecord : public RecordBytes {
public:
    using RecordBytes::RecordBytes;

    enum class Text {
        RecordId,      // "yymmdd_hhnnss" of the first save; empty = slot free
        Code,          // 社員コード
        Name,          // 氏名
        Reading,       // ﾌﾘｶﾞﾅ
        Department,    // 部署
        BankName,      // 金融機関名
        BankReading,
        BranchName,    // 支店名
        BranchReading,
        AccountNumber, // 口座番号
        Remarks,       // 備考
        CategoryText,  // 社員区分 as text
    };
    enum class Byte : std::uint16_t {
        BirthEra = 77, // 1 明治, 2 大正, 3 昭和, 4 平成; 0 = no birth date
        BirthYear = 78,
        BirthMonth = 79,
        BirthDay = 80,
        Category = 81,      // 1 役員 .. 5 アルバイト
        PayForm = 82,       // 1 月給, 2 日給, 3 時間給
        Status = 83,        // 1 在職, 2 休職, 3 退職
        TaxColumn = 84,     // 0 甲欄, 1 乙欄
        PaymentMethod = 85, // 0 振込, 1 現金
        EmploymentInsurance = 196,
        HealthInsurance = 198,
        NursingCare = 204,
        WelfarePension = 212,
        PensionFund = 220,
        AccountType = 316, // 0 普通, 1 当座, 2 貯蓄
    };
    enum class Int : std::uint16_t {
        Dependents = 88,
        TaxDependents = 92, // 扶養親族等の数
        BasicPay = 96,      // per month, day or hour by pay form
        OvertimeRate = 100, // hourly rates of the four overtime kinds
        LateNightRate = 104,
        HolidayOvertimeRate = 108,
        HolidayLateNightRate = 112,
        CommuteNonTaxable = 116,
        CommuteTaxable = 120,
        ResidentTaxJune = 124,
        ResidentTaxOther = 128,
        PositionAllowance = 132, // 役職手当
        FamilyAllowance = 136,   // 家族手当
        FixedAllowance1 = 140,
        FixedAllowance2 = 144,
        FixedAllowance3 = 148,
        FixedDeduction1 = 152,
        FixedDeduction2 = 156,
        FixedDeduction3 = 160,
        PaidLeaveDayPay = 164,
        AbsenceDayDeduction = 168,
        LateHourDeduction = 172,
        ChildSupportPremium = 176, // 子ども・子育て支援金 per month
        HealthPremium = 200,
        NursingPremium = 208,
        PensionPremium = 216,
        FundPremium = 224,
        TransferFee = 328,
        HiredOn = 524, // yyyymmdd, 0 = unknown
        LeftOn = 528,  // yyyymmdd, 0 = none
    };

    std::string get(Text field) const { return textAt(textField(field)); }
    void set(Text field, std::string_view cp932) { setTextAt(textField(field), cp932); }
    std::uint8_t get(Byte field) const { return byteAt(static_cast<std::size_t>(field)); }
    void set(Byte field, std::uint8_t v) { setByteAt(static_cast<std::size_t>(field), v); }
    std::int32_t get(Int field) const { return int32At(static_cast<std::size_t>(field)); }
    void set(Int field, std::int32_t v) { setInt32At(static_cast<std::size_t>(field), v); }
    // Health insurance grade 1..80 chosen from the grade table.
    std::uint16_t healthGrade() const { return wordAt(522); }
    void setHealthGrade(std::uint16_t grade) { setWordAt(522, grade); }

    // A slot is in use when its record ID is not empty.
    bool inUse() const { return byteAt(0) != 0; }

    static TextField textField(Text field);
};

// The fifteen attendance values, in catalogue order.
enum class Attendance {
    ScheduledDays,         // 所定労働日数
    WorkedDays,            // 出勤日数
    PaidLeaveDays,         // 有休日数
    AbsentDays,            // 欠勤日数
    HolidayWorkDays,       // 休日出勤日数
    SpecialLeaveDays,      // 特別休暇日数
    ScheduledHours,        // 所定労働時間
    WorkedHours,           // 実働時間
    OvertimeHours,         // 普通残業時間
    LateNightHours,        // 深夜残業時間
    HolidayOvertimeHours,  // 休日普通残業
    HolidayLateNightHours, // 休日深夜残業
    LateCount,             // 遅刻早退回数
    LateHours,             // 遅刻早退時間
    PaidLeaveLeft,         // 有休残日数
};
inline constexpr int kAttendanceCount = 15;

class AttendanceRecord : public RecordBytes {
public:
    using RecordBytes::RecordBytes;
    // Days, counts or decimal hours.
    double get(Attendance item) const { return doubleAt(8 * static_cast<std::size_t>(item)); }
    void set(Attendance item, double v) { setDoubleAt(8 * static_cast<std::size_t>(item), v); }
};

// Payment amounts, by their index k (the value at offset 4k).
enum class Payment {
    BasicPay = 0,          // 基本給; 賞与 in a bonus period
    PositionAllowance = 1, // 役職手当; 役員報酬 in a bonus period
    FamilyAllowance = 2,
    FixedAllowance1 = 3,
    FixedAllowance2 = 4,
    FixedAllowance3 = 5,
    OvertimePay = 6,
    LateNightPay = 7,
    HolidayOvertimePay = 8,
    HolidayLateNightPay = 9,
    CommuteNonTaxable = 10,
    CommuteTaxable = 11,
    VariableAllowance1 = 12,
    VariableAllowance2 = 13,
    VariableAllowance3 = 14,
    AbsenceDeduction = 15, // stored negative
    LateDeduction = 16,    // stored negative
    TaxableTotal = 17,
    Total = 18,
    Other1 = 19,
    Other2 = 20,
    Other3 = 21,
    Bonus = BasicPay,
    OfficerBonus = PositionAllowance,
};

class PaymentRecord : public RecordBytes {
public:
    using RecordBytes::RecordBytes;
    std::int32_t get(Payment item) const { return int32At(4 * static_cast<std::size_t>(item)); }
    void set(Payment item, std::int32_t v) { setInt32At(4 * static_cast<std::size_t>(item), v); }
    // Manual flags exist for BasicPay .. LateDeduction.
    bool manual(Payment item) const { return byteAt(flagOffset(item)) != 0; }
    void setManual(Payment item, bool on) { setByteAt(flagOffset(item), on ? 1 : 0); }

private:
    static std::size_t flagOffset(Payment item);
};

// Deduction amounts, by their index k (the value at offset 4k).
enum class Deduction {
    HealthInsurance = 0,
    WelfarePension = 1,
    PensionFund = 2,
    EmploymentInsurance = 3,
    NursingCare = 4,
    SocialInsuranceTotal = 5, // 社会保険料計
    AfterSocialInsurance = 6, // 社保控除後計
    IncomeTax = 7,
    ResidentTax = 8,
    FixedDeduction1 = 9,
    FixedDeduction2 = 10,
    FixedDeduction3 = 11,
    VariableDeduction1 = 12,
    VariableDeduction2 = 13,
    VariableDeduction3 = 14,
    Total = 15,
    InsurablePay = 16, // social-insurance remuneration of the month
    Other1 = 17,
    Other2 = 18,
    Other3 = 19,
    ChildSupport = 20,       // 子ども・子育て支援金
    YearEndSettlement = 21,  // 年調過不足: + collected, − refunded
};

class DeductionRecord : public RecordBytes {
public:
    using RecordBytes::RecordBytes;
    std::int32_t get(Deduction item) const { return int32At(4 * static_cast<std::size_t>(item)); }
    void set(Deduction item, std::int32_t v) {
        setInt32At(4 * static_cast<std::size_t>(item), v);
    }
    // Manual flags exist for HealthInsurance .. FixedDeduction3, ChildSupport
    // and YearEndSettlement.
    bool manual(Deduction item) const { return byteAt(flagOffset(item)) != 0; }
    void setManual(Deduction item, bool on) { setByteAt(flagOffset(item), on ? 1 : 0); }

private:
    static std::size_t flagOffset(Deduction item);
};

// One period: basic info and the four records of each of the 80 slots, in
// the file's byte layout.
class PeriodBlock {
public:
    PeriodBlock() : bytes_(kBlockSize, 0) {}

    // Slots are 1..80.
    BasicInfo basicInfo() { return BasicInfo(part(0, kBasicInfoSize)); }
    EmployeeRecord employee(int slot) { return EmployeeRecord(slotPart(slot, kEmployeesOffset, kEmployeeSize)); }
    AttendanceRecord attendance(int slot) { return AttendanceRecord(slotPart(slot, kAttendanceOffset, kAttendanceSize)); }
    PaymentRecord payment(int slot) { return PaymentRecord(slotPart(slot, kPaymentsOffset, kPaymentSize)); }
    DeductionRecord deduction(int slot) { return DeductionRecord(slotPart(slot, kDeductionsOffset, kDeductionSize)); }

    // Read-only views; their setters are not callable on a const object.
    const BasicInfo basicInfo() const { return mutableSelf().basicInfo(); }
    const EmployeeRecord employee(int slot) const { return mutableSelf().employee(slot); }
    const AttendanceRecord attendance(int slot) const { return mutableSelf().attendance(slot); }
    const PaymentRecord payment(int slot) const { return mutableSelf().payment(slot); }
    const DeductionRecord deduction(int slot) const { return mutableSelf().deduction(slot); }

    bool slotInUse(int slot) const { return employee(slot).inUse(); }

    // Zero the whole block, or only the per-period values of every slot.
    void clear();
    void clearBasicInfo() { basicInfo().clear(); }
    void clearEmployees();
    void clearPeriodValues(); // attendance, payment and deduction records
    // Removes an employee: the four records of the later slots move down by
    // one and slot 80 is left empty.
    void removeSlot(int slot);

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::span<std::uint8_t> part(std::size_t offset, std::size_t size) {
        return std::span<std::uint8_t>(bytes_).subspan(offset, size);
    }
    std::span<std::uint8_t> slotPart(int slot, std::size_t offset, std::size_t size);
    PeriodBlock& mutableSelf() const { return const_cast<PeriodBlock&>(*this); }

    std::vector<std::uint8_t> bytes_;
};

// True when two period blocks hold different data. Bytes left behind the
// current length of a text field do not count.
bool periodDataDiffers(const PeriodBlock& a, const PeriodBlock& b);

} // namespace paydesk
