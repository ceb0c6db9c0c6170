#pragma once

#include "PrintOptions.h"
#include "Records.h"

#include <string>
#include <vector>

// How many sheets and persons a print job has, by report kind, and the
// page table of the monthly list printed by group.
namespace paydesk::report {

enum class ListMode { Normal, ByClass, ByDepartment }; // 通常, 社員区分別, 部署別

// One page of the monthly list printed by group.
struct GroupPage {
    std::string group;         // code page 932
    std::string firstRecordId; // of the first employee on the page
    bool lastOfGroup = false;
};
inline constexpr int kMaxGroupPages = 99;

struct JobCount {
    int sheets = 1;
    int persons = 0;
    std::string panelText; // UTF-8, as the dialog shows it
    std::vector<GroupPage> pages;
};

struct JobQuery {
    ReportKind kind = ReportKind::Payslips;
    int selected = 0;   // lines chosen in the employee list (kinds 2 and 4)
    int formType = 3;   // kind 2
    int period = 1;     // kind 5: 1..15
    ListMode mode = ListMode::Normal;
    bool allPrint = false;   // kind 7: transfer recipients as well
    std::string tokuSyoyo;   // the third bonus's name, code page 932
};

// Looks at slots 1 up to the first free one (employees are packed).
JobCount countJob(const PeriodBlock& period, const JobQuery& query);

// The class text of an employee: the list entry of his class, or the typed
// text for class 0.
std::string classText(const EmployeeRecord& employee);

} // namespace paydesk::report
