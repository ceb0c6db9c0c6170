#pragma once

#include "YearEndReports.h"

#include <filesystem>
#include <string>
#include <vector>

// The year-end papers of a computed year as files: what the window's paper
// jobs and the command line's "nencho papers" both build from the session.
namespace paydesk {

class YearEndSession;
struct EmployeeYearEnd;

// What the renderers read of one computed employee.
report::YearEndEmployee yearEndEmployeeOf(const YearEndSession& session, const EmployeeYearEnd& e);
// Every computed employee of the year, in the session's order.
std::vector<report::YearEndEmployee> yearEndEmployeesOf(const YearEndSession& session);

// The family as the slip lists it, each relative's 所得 as the year-end
// computation takes it.
report::SlipFamily familyOf(const report::YearEndEmployee& e);

// Papers are named by the employee's name: two chosen employees of one name
// would overwrite each other's files. Throws std::runtime_error naming him
// before anything is written.
void refuseSharedFileNames(const std::vector<const report::YearEndEmployee*>& chosen);

struct MunicipalReportFiles {
    std::vector<std::filesystem::path> files; // one per municipality, in code order
    std::vector<std::string> withoutCode;     // names (UTF-8) of those left out
};

// The 給与支払報告書 of the municipalities (all when empty), one PDF per
// municipality into the folder, made private when missing; each file atomic
// and private. Employees without a 地方公共団体コード have no report and
// are named in the result. Throws IoError naming the file.
MunicipalReportFiles writeMunicipalReports(const std::vector<report::YearEndEmployee>& all,
                                           const EmployerYearEnd& employer, int taxYear,
                                           const std::filesystem::path& folder,
                                           const std::vector<std::string>& municipalityCodes = {});

// The 法定調書合計表 of the whole year, atomic and private. Throws IoError.
void writeStatutoryTotals(const std::vector<report::YearEndEmployee>& all,
                          const EmployerYearEnd& employer, int taxYear,
                          const std::filesystem::path& file);

struct NenchoPapersResult {
    std::vector<std::filesystem::path> files;     // in the order written
    std::vector<std::string> withoutMunicipality; // names (UTF-8)
};

// Every paper of the chosen employees into the folder (made private): per
// employee the 源泉徴収簿, the four-copy 源泉徴収票 and the employee's copy;
// the 給与支払報告書 of their municipalities and the 法定調書合計表, both
// counted over the whole year. Two employees whose papers would share a file
// name are refused before anything is written. Needs a QGuiApplication
// (fonts). Throws IoError.
NenchoPapersResult writeNenchoPapers(const YearEndSession& session,
                                     const std::vector<std::string>& recordIds,
                                     const std::filesystem::path& folder);

} // namespace paydesk
