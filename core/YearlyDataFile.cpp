#include "YearlyDataFile.h"

#include "FileIo.h"
#include "InputHelpers.h"
#include "ProfileFile.h"
#include "SettingsStore.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace paydesk {
namespace {

constexpr std::string_view kSuffix = "年給与･賞与.dat";

void checkPeriod(int period) {
    if (period < 1 || period > kPeriodCount)
        throw std::out_of_range("period must be 1..15");
}

void checkBonus(int bonus) {
    if (bonus < 1 || bonus > 3)
        throw std::out_of_range("bonus must be 1..3");
}

// The whole current file, which must be a yearly data file.
std::string readYearlyFile(const std::filesystem::path& path) {
    std::optional<std::string> data = readWholeFile(path);
    if (!data)
        throw IoError(path, "", ENOENT);
    if (data->size() != kYearlyFileSize)
        throw IoError(path, "年度データファイルではありません(大きさが違います)。", EINVAL);
    return std::move(*data);
}

[[noreturn]] void damaged(const std::filesystem::path& file, const std::string& where,
                          const std::string& field, const std::string& value) {
    throw IoError(file,
                  where + "の「" + field + "」が正しくありません(値 " + value +
                      ")。データが壊れています。",
                  EINVAL);
}

std::string periodText(int period) {
    return "期間 " + std::to_string(period);
}

std::string slotText(int period, int slot) {
    return periodText(period) + " の社員 " + std::to_string(slot) + " ";
}

std::string realText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Days, counts and hours of a month; far above any real month, far below
// what breaks a conversion to an integer. The grid takes a leading minus in
// attendance cells, so a negative value within the range is one the program
// itself may have stored.
constexpr double kMaxAttendance = 100000.0;
// Percentages and hours of the basic info.
constexpr double kMaxBasicReal = 100000.0;

void checkRange(const std::filesystem::path& file, const std::string& where, const char* field,
                long value, long low, long high) {
    if (value < low || value > high)
        damaged(file, where, field, std::to_string(value));
}

void checkReal(const std::filesystem::path& file, const std::string& where, const char* field,
               double value, double low, double high) {
    if (!std::isfinite(value) || value < low || value > high)
        damaged(file, where, field, realText(value));
}

void checkText(const std::filesystem::path& file, const std::string& where, const char* field,
               const RecordBytes& record, TextField text) {
    checkRange(file, where, field, record.byteAt(text.offset), 0, text.capacity);
}

struct NamedText {
    EmployeeRecord::Text field;
    const char* name;
};

constexpr NamedText kEmployeeTexts[] = {
    {EmployeeRecord::Text::RecordId, "レコードID"},
    {EmployeeRecord::Text::Code, "社員コード"},
    {EmployeeRecord::Text::Name, "氏名"},
    {EmployeeRecord::Text::Reading, "ﾌﾘｶﾞﾅ"},
    {EmployeeRecord::Text::Department, "部署"},
    {EmployeeRecord::Text::BankName, "金融機関名"},
    {EmployeeRecord::Text::BankReading, "金融機関名ﾌﾘｶﾞﾅ"},
    {EmployeeRecord::Text::BranchName, "支店名"},
    {EmployeeRecord::Text::BranchReading, "支店名ﾌﾘｶﾞﾅ"},
    {EmployeeRecord::Text::AccountNumber, "口座番号"},
    {EmployeeRecord::Text::Remarks, "備考"},
    {EmployeeRecord::Text::CategoryText, "社員区分"},
};

constexpr std::pair<BasicInfo::Real, const char*> kBasicReals[] = {
    {BasicInfo::Real::ScheduledHours, "所定労働時間"},
    {BasicInfo::Real::DailyHours, "1日の所定労働時間"},
    {BasicInfo::Real::EmploymentRate, "雇用保険料率"},
    {BasicInfo::Real::HealthRate, "健康保険料率"},
    {BasicInfo::Real::NursingRate, "介護保険料率"},
    {BasicInfo::Real::PensionRate, "厚生年金保険料率"},
    {BasicInfo::Real::FundRate, "厚生年金基金率"},
    {BasicInfo::Real::ChildSupportRate, "子ども・子育て支援金率"},
};

void putHeaderAndBlock(std::string& file, const FileHeader& header, int period,
                       const PeriodBlock& block) {
    std::memcpy(file.data(), header.bytes().data(), kFileHeaderSize);
    std::memcpy(file.data() + periodOffset(period), block.bytes().data(), kPeriodBlockSize);
}

} // namespace

void validateHeader(const FileHeader& header, const std::filesystem::path& file) {
    const std::string where = "ヘッダー";
    for (int p = 1; p <= kPeriodCount; ++p) {
        const std::uint8_t flag = header.bytes()[7 + static_cast<std::size_t>(p)];
        if (flag > 1)
            damaged(file, where, periodText(p) + " の保存済みフラグ", std::to_string(flag));
    }
    for (int k = 1; k <= 3; ++k) {
        const std::string bonus = "賞与" + std::to_string(k);
        if (header.bonusMonth(k) < 0 || header.bonusMonth(k) > 12)
            damaged(file, where, bonus + " の支給月", std::to_string(header.bonusMonth(k)));
        if (header.bonusDay(k) < 0 || header.bonusDay(k) > 31)
            damaged(file, where, bonus + " の支給日", std::to_string(header.bonusDay(k)));
    }
}

void validateEmployee(const EmployeeRecord& e, const std::filesystem::path& file,
                      const std::string& where) {
    for (const NamedText& t : kEmployeeTexts)
        checkText(file, where, t.name, e, EmployeeRecord::textField(t.field));
    // 0 is a record never given one; the calculation reads it as 月給, and
    // only 1 as 在職.
    checkRange(file, where, "給与形態", e.get(EmployeeRecord::Byte::PayForm), 0, 3);
    checkRange(file, where, "在籍区分", e.get(EmployeeRecord::Byte::Status), 0, 3);
    checkRange(file, where, "税額表の区分", e.get(EmployeeRecord::Byte::TaxColumn), 0, 1);
    checkRange(file, where, "健康保険の等級", e.healthGrade(), 0, 80);
    for (auto [field, name] : {std::pair{EmployeeRecord::Int::HiredOn, "入社年月日"},
                               std::pair{EmployeeRecord::Int::LeftOn, "退職年月日"}}) {
        const std::int32_t date = e.get(field);
        if (date != 0 && !dateFromYmd(date))
            damaged(file, where, name, std::to_string(date));
    }
}

void validatePeriod(const PeriodBlock& block, const std::filesystem::path& file, int period,
                    bool employees, bool values) {
    checkPeriod(period);
    const BasicInfo info = block.basicInfo();
    const std::string infoWhere = periodText(period) + " の基本情報";
    checkText(file, infoWhere, "会社名", info, BasicInfo::kCompanyName);
    for (const auto& [field, name] : kBasicReals)
        checkReal(file, infoWhere, name, info.get(field), 0, kMaxBasicReal);
    // 0 where the basic info was never set.
    checkRange(file, infoWhere, "事業の種類", info.businessKind(), 0, 1);
    checkRange(file, infoWhere, "支給日", info.get(BasicInfo::Int::Payday), 0, 31);
    // The period selection takes two digits and a sign.
    checkRange(file, infoWhere, "所定労働日数", info.get(BasicInfo::Int::ScheduledDays), -99, 99);
    checkRange(file, infoWhere, "翌月支給", info.get(BasicInfo::Int::PaydayNextMonth), 0, 1);
    if (!employees)
        return;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Free slots are skipped by every reader, whatever they hold.
        if (!block.slotInUse(slot))
            continue;
        const std::string where = slotText(period, slot);
        validateEmployee(block.employee(slot), file, where);
        if (!values)
            continue;
        const AttendanceRecord a = block.attendance(slot);
        for (int j = 0; j < kAttendanceCount; ++j)
            checkReal(file, where, kAttendanceNameKeys[static_cast<std::size_t>(j)].defaultName,
                      a.get(static_cast<Attendance>(j)), -kMaxAttendance, kMaxAttendance);
        const PaymentRecord pay = block.payment(slot);
        for (int k = 0; k <= static_cast<int>(Payment::LateDeduction); ++k)
            checkRange(file, where, "支給の手入力フラグ",
                       pay.byteAt(116 + static_cast<std::size_t>(k)), 0, 1);
        const DeductionRecord ded = block.deduction(slot);
        for (int k = 0; k <= static_cast<int>(Deduction::FixedDeduction3); ++k)
            checkRange(file, where, "控除の手入力フラグ",
                       ded.byteAt(108 + static_cast<std::size_t>(k)), 0, 1);
        // The flags of 子育て支援金 and 年調過不足, bytes 128 and 129.
        for (Deduction later : {Deduction::ChildSupport, Deduction::YearEndSettlement})
            checkRange(file, where, "控除の手入力フラグ",
                       ded.byteAt(108 + static_cast<std::size_t>(later)), 0, 1);
    }
}

std::size_t periodOffset(int period) {
    checkPeriod(period);
    return kFileHeaderSize + static_cast<std::size_t>(period - 1) * kPeriodBlockSize;
}

bool FileHeader::saved(int period) const {
    checkPeriod(period);
    return bytes_[7 + static_cast<std::size_t>(period)] == 1;
}

void FileHeader::setSaved(int period, bool saved) {
    checkPeriod(period);
    bytes_[7 + static_cast<std::size_t>(period)] = saved ? 1 : 0;
}

std::int32_t FileHeader::bonusMonth(int bonus) const {
    checkBonus(bonus);
    std::int32_t v;
    std::memcpy(&v, bytes_.data() + 24 + 4 * (bonus - 1), 4);
    return v;
}

std::int32_t FileHeader::bonusDay(int bonus) const {
    checkBonus(bonus);
    std::int32_t v;
    std::memcpy(&v, bytes_.data() + 36 + 4 * (bonus - 1), 4);
    return v;
}

void FileHeader::setBonusDate(int bonus, std::int32_t month, std::int32_t day) {
    checkBonus(bonus);
    std::memcpy(bytes_.data() + 24 + 4 * (bonus - 1), &month, 4);
    std::memcpy(bytes_.data() + 36 + 4 * (bonus - 1), &day, 4);
}

std::string yearlyFileName(const EraYear& era) {
    return era.eraName + std::to_string(era.year) + std::string(kSuffix);
}

std::string yearlyFileName(const Date& date) {
    return formatEraDate("ggge\"年給与･賞与.dat\"", date);
}

std::string previousYearFileName(const EraYear& era) {
    std::optional<int> year = gregorianYear(era.eraName, era.year);
    if (!year)
        throw std::invalid_argument("unknown era");
    return yearlyFileName(Date{*year - 1, 12, 31});
}

std::filesystem::path previousYearFile(const std::filesystem::path& yearFile) {
    const std::optional<EraYear> era = parseYearlyFileName(yearFile.filename().string());
    if (!era)
        return {};
    return yearFile.parent_path() / previousYearFileName(*era);
}

std::optional<EraYear> parseYearlyFileName(std::string_view name) {
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix))
        return std::nullopt;
    name.remove_suffix(kSuffix.size());
    // The era name is two kanji, three bytes each in UTF-8; a blank may pad
    // a one-digit year ("%2d" names of the year list).
    constexpr std::size_t kEraBytes = 6;
    if (name.size() <= kEraBytes)
        return std::nullopt;
    std::string era(name.substr(0, kEraBytes));
    std::string_view digits = name.substr(kEraBytes);
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    std::optional<int> year = parseInt32(digits);
    if (!year || *year < 1 || !gregorianYear(era, *year))
        return std::nullopt;
    return EraYear{era, *year};
}

void createYearlyFile(const std::filesystem::path& path) {
    const FolderLock lock(path);
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return;
    writeFileAtomically(path, std::string(kYearlyFileSize, '\0'));
}

FileHeader readHeader(const std::filesystem::path& path) {
    FileHeader header;
    readRange(path, 0, header.bytes());
    validateHeader(header, path);
    return header;
}

namespace {

// The header to write: the caller's, whose bonus dates the program keeps in
// memory, with the saved flags of the other periods as the file holds them
// now, so that a period another writer saved meanwhile stays saved.
FileHeader mergedHeader(const std::string& file, const std::filesystem::path& path,
                        const FileHeader& caller, int period) {
    FileHeader onDisk;
    std::memcpy(onDisk.bytes().data(), file.data(), kFileHeaderSize);
    validateHeader(onDisk, path);
    FileHeader merged = caller;
    for (int p = 1; p <= kPeriodCount; ++p)
        if (p != period)
            merged.setSaved(p, onDisk.saved(p));
    return merged;
}

} // namespace

void savePeriod(const std::filesystem::path& path, FileHeader& header, int period,
                const PeriodBlock& block) {
    checkPeriod(period);
    // The caller's header changes only once the file holds the new state.
    // The lock keeps another writer's change of another period from being
    // lost between the read and the write.
    const FolderLock lock(path);
    std::string file = readYearlyFile(path);
    FileHeader updated = mergedHeader(file, path, header, period);
    updated.setSaved(period, true);
    putHeaderAndBlock(file, updated, period, block);
    writeFileAtomically(path, file);
    header = updated;
}

namespace {

// Reads the leading bytes of the period into a copy, checks them and only
// then takes them, so that damaged data never reaches the caller's block.
void readChecked(const std::filesystem::path& path, int period, PeriodBlock& block,
                 std::size_t size, bool employees, bool values) {
    PeriodBlock read = block;
    readRange(path, periodOffset(period), std::span<std::uint8_t>(read.bytes()).first(size));
    validatePeriod(read, path, period, employees, values);
    block = std::move(read);
}

} // namespace

void loadPeriod(const std::filesystem::path& path, int period, PeriodBlock& block) {
    readChecked(path, period, block, kPeriodBlockSize, true, true);
}

void readBasicInfo(const std::filesystem::path& path, int period, PeriodBlock& block) {
    readChecked(path, period, block, kBasicInfoSize, false, false);
}

void readCarryOver(const std::filesystem::path& path, int period, PeriodBlock& block) {
    readChecked(path, period, block, kAttendanceOffset, true, false);
}

void deletePeriod(const std::filesystem::path& path, FileHeader& header, int period,
                  PeriodBlock& block) {
    checkPeriod(period);
    const FolderLock lock(path);
    std::string file = readYearlyFile(path);
    FileHeader updated = mergedHeader(file, path, header, period);
    updated.setSaved(period, false);
    if (period > 12)
        updated.setBonusDate(period - 12, 0, 0);
    PeriodBlock empty;
    putHeaderAndBlock(file, updated, period, empty);
    writeFileAtomically(path, file);
    header = updated;
    block.clear();
}

} // namespace paydesk
