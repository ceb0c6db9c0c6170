#include "EmployeeEditing.h"

#include "Codec.h"
#include "FileIo.h"
#include "InputHelpers.h"
#include "YearlyDataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace paydesk {
namespace {
using Emp = EmployeeRecord;
} // namespace

EmployeeBytes newEmployeeTemplate(const std::filesystem::path& dataFolder) {
    EmployeeBytes e;
    EmployeeRecord r = e.record();
    r.set(Emp::Byte::Category, 2);
    r.set(Emp::Text::CategoryText, toCp932("一般社員"));
    r.set(Emp::Byte::PayForm, 1);
    r.set(Emp::Byte::Status, 1);
    const std::filesystem::path file = dataFolder / kTemplateFileName;
    const std::optional<std::string> stored = readWholeFile(file);
    if (stored && stored->size() == kEmployeeSize) {
        EmployeeBytes read;
        std::memcpy(read.bytes.data(), stored->data(), kEmployeeSize);
        // A damaged template would be copied into every new employee.
        validateEmployee(read.record(), file, "社員情報");
        e = read;
    }
    return e;
}

void saveTemplate(const std::filesystem::path& dataFolder, EmployeeBytes employee) {
    EmployeeRecord r = employee.record();
    r.set(Emp::Text::Name, "");
    r.set(Emp::Text::Reading, "");
    r.set(Emp::Text::RecordId, "");
    r.set(Emp::Text::Code, "");
    r.setHealthGrade(0);
    r.set(Emp::Int::HiredOn, 0);
    r.set(Emp::Int::LeftOn, 0);
    const FolderLock lock(dataFolder / kTemplateFileName);
    writeFileAtomically(dataFolder / kTemplateFileName,
                        std::string(reinterpret_cast<const char*>(employee.bytes.data()), kEmployeeSize));
}

void removeTemplate(const std::filesystem::path& dataFolder) {
    const std::filesystem::path file = dataFolder / kTemplateFileName;
    std::error_code ec;
    // Gone already is what was asked for; anything else is reported.
    if (!std::filesystem::remove(file, ec) && ec)
        throw IoError(file, "", ec.value());
}

std::optional<EditorFailure> checkEmployee(const EmployeeBytes& employee, const PeriodBlock& period, int slot,
                                           const std::string& basicPayName) {
    const EmployeeRecord r = employee.record();
    std::string name = r.get(Emp::Text::Name);
    if (name.find_first_not_of(' ') == std::string::npos)
        return EditorFailure{"氏名を入力して下さい。", "edSimei", false};
    if (r.get(Emp::Int::BasicPay) == 0)
        return EditorFailure{fromCp932(basicPayName) + "が入力されていません。", "edChingin1", true};
    const std::string code = r.get(Emp::Text::Code);
    if (!code.empty()) {
        for (int s = 1; s <= kSlotCount; ++s) {
            if (s == slot || !period.slotInUse(s))
                continue;
            const EmployeeRecord other = period.employee(s);
            if (other.get(Emp::Text::Code) == code && other.get(Emp::Text::RecordId) != r.get(Emp::Text::RecordId))
                return EditorFailure{"社員コードが重複しています。", "edSyaCod", false};
        }
    }
    const std::int32_t hired = r.get(Emp::Int::HiredOn);
    const std::int32_t left = r.get(Emp::Int::LeftOn);
    if (hired != 0 && !dateFromYmd(hired))
        return EditorFailure{"入社年月日が正しくありません。", "edNyusyaY", false};
    if (left != 0 && !dateFromYmd(left))
        return EditorFailure{"退職年月日が正しくありません。", "edTaisyaY", false};
    if (hired != 0 && left != 0 && left < hired)
        return EditorFailure{"退職年月日が入社年月日より前です。", "edTaisyaY", false};
    return std::nullopt;
}

std::int32_t serviceDateValue(const TypedDate& t) {
    if (t.year == 0 && t.month == 0 && t.day == 0)
        return 0;
    const std::optional<int> year =
        t.era >= 1 && t.era < static_cast<int>(kServiceDateEras.size()) && t.year >= 1
            ? gregorianYear(kServiceDateEras[static_cast<std::size_t>(t.era)], t.year)
            : std::nullopt;
    // Any number that is no date: the month and day fields take two digits.
    if (!year || t.month < 0 || t.month > 99 || t.day < 0 || t.day > 99)
        return -1;
    return *year * 10000 + t.month * 100 + t.day;
}

TypedDate typedServiceDate(std::int32_t yyyymmdd) {
    const std::optional<Date> date = dateFromYmd(yyyymmdd);
    const std::optional<EraYear> era = date ? eraOf(*date) : std::nullopt;
    if (!era)
        return {};
    for (std::size_t i = 1; i < kServiceDateEras.size(); ++i)
        if (era->eraName == kServiceDateEras[i])
            return {static_cast<int>(i), era->year, date->month, date->day};
    return {};
}

std::string recordIdAt(const Date& d, int hour, int minute, int second) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d_%02d%02d%02d", d.year % 100, d.month, d.day, hour, minute, second);
    return buf;
}

void normaliseBirthDate(EmployeeRecord r) {
    if (r.get(Emp::Byte::BirthYear) == 0) {
        r.set(Emp::Byte::BirthEra, 0);
        r.set(Emp::Byte::BirthMonth, 0);
        r.set(Emp::Byte::BirthDay, 0);
    }
}

std::optional<int> storeEmployee(PeriodBlock& period, int slot, EmployeeBytes employee, const std::string& newRecordId) {
    int target = slot;
    if (target < 1) {
        target = 0;
        for (int s = 1; s <= kSlotCount && target == 0; ++s)
            if (!period.slotInUse(s))
                target = s;
        if (target == 0)
            return std::nullopt;
    }
    EmployeeRecord r = employee.record();
    if (r.get(Emp::Text::RecordId).empty())
        r.set(Emp::Text::RecordId, newRecordId);
    normaliseBirthDate(r);
    // The reserved areas are cleared on every save.
    // 176..179 hold the 子育て支援金 amount; the rest of that area is reserved.
    std::memset(employee.bytes.data() + 180, 0, 16);
    constexpr std::size_t kReservedFrom = static_cast<std::size_t>(Emp::Int::LeftOn) + 4;
    std::memset(employee.bytes.data() + kReservedFrom, 0, kEmployeeSize - kReservedFrom);
    EmployeeRecord into = period.employee(target);
    // Keep the period's remark: the editor does not own it.
    const std::string remarks = into.get(Emp::Text::Remarks);
    into.copyFrom(employee.bytes);
    into.set(Emp::Text::Remarks, remarks);
    return target;
}

} // namespace paydesk
