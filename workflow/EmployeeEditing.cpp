#include "EmployeeEditing.h"

#include "Codec.h"
#include "FileIo.h"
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
    return std::nullopt;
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
    std::memset(employee.bytes.data() + 176, 0, 20);
    std::memset(employee.bytes.data() + 524, 0, kEmployeeSize - 524);
    EmployeeRecord into = period.employee(target);
    // Keep the period's remark: the editor does not own it.
    const std::string remarks = into.get(Emp::Text::Remarks);
    into.copyFrom(employee.bytes);
    into.set(Emp::Text::Remarks, remarks);
    return target;
}

} // namespace paydesk
