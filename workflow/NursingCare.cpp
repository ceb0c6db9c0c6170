#include "NursingCare.h"

#include "Codec.h"

namespace paydesk {
namespace {

using Emp = EmployeeRecord;

// Months counted from year 0, so that month arithmetic is plain.
int monthIndex(int year, int month) { return year * 12 + (month - 1); }

// The month that holds the day before the birthday at the given age: the
// birthday's own month, or the one before when the birthday is on the 1st.
int monthBeforeBirthday(const Date& birth, int age) {
    return monthIndex(birth.year + age, birth.month) - (birth.day == 1 ? 1 : 0);
}

} // namespace

std::optional<Date> birthDate(const EmployeeRecord& employee) {
    static const char* const kEras[] = {"明治", "大正", "昭和", "平成", "令和"};
    const int era = employee.get(Emp::Byte::BirthEra);
    const int year = employee.get(Emp::Byte::BirthYear);
    const int month = employee.get(Emp::Byte::BirthMonth);
    const int day = employee.get(Emp::Byte::BirthDay);
    if (era < 1 || era > 5 || year < 1 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const std::optional<int> gregorian = gregorianYear(kEras[era - 1], year);
    if (!gregorian)
        return std::nullopt;
    return Date{*gregorian, month, day};
}

bool nursingCareLiable(const Date& birth, int year, int month) {
    const int m = monthIndex(year, month);
    return m >= monthBeforeBirthday(birth, 40) && m < monthBeforeBirthday(birth, 65);
}

std::vector<NursingCareChange> nursingCareChanges(const PeriodBlock& period, int year, int month) {
    std::vector<NursingCareChange> changes;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (!period.slotInUse(slot))
            continue;
        const EmployeeRecord e = period.employee(slot);
        if (e.get(Emp::Byte::Status) != 1 || !e.get(Emp::Byte::HealthInsurance))
            continue;
        const std::optional<Date> birth = birthDate(e);
        if (!birth)
            continue;
        const bool liable = nursingCareLiable(*birth, year, month);
        if (liable != (e.get(Emp::Byte::NursingCare) != 0))
            changes.push_back({slot, e.get(Emp::Text::Name), liable});
    }
    return changes;
}

std::string nursingCareMessage(const std::vector<NursingCareChange>& changes) {
    if (changes.empty())
        return {};
    std::string text = "介護保険料の徴収開始/終了の対象者がいます。";
    for (const NursingCareChange& c : changes)
        text += "\r　" + fromCp932(c.name) + (c.start ? "：介護保険料の徴収を開始して下さい。" : "：介護保険料の徴収を止めて下さい。");
    return text;
}

} // namespace paydesk
