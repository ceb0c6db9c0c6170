#include "YearEndCommand.h"

#include "Codec.h"
#include "FileIo.h"
#include "YearEnd.h"
#include "YearEndFiles.h"
#include "YearEndSession.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace paydesk {
namespace fs = std::filesystem;

namespace {

// Renders first, so that a drawing failure names the file it was meant for.
void writePdf(const fs::path& path, const std::function<std::string()>& draw) {
    std::string bytes;
    try {
        bytes = draw();
    } catch (const IoError&) {
        throw;
    } catch (const std::exception& error) {
        throw IoError(path, error.what(), 0);
    }
    writeFileAtomically(path, bytes);
}

} // namespace

report::YearEndEmployee yearEndEmployeeOf(const YearEndSession& session, const EmployeeYearEnd& e) {
    report::YearEndEmployee out;
    out.taxYear = session.taxYear();
    out.pay = e.pay;
    out.declarations = e.input.declarations;
    out.result = e.result;
    out.birthDate = e.input.birthDate;
    // Only dates within the tax year make a 中途就・退職.
    if (e.input.hiredOn && e.input.hiredOn->year == session.taxYear())
        out.hiredOn = e.input.hiredOn;
    if (e.input.leftOn && e.input.leftOn->year == session.taxYear())
        out.leftOn = e.input.leftOn;
    out.officer = e.input.pay.officer;
    return out;
}

std::vector<report::YearEndEmployee> yearEndEmployeesOf(const YearEndSession& session) {
    std::vector<report::YearEndEmployee> all;
    for (const EmployeeYearEnd& e : session.employees())
        all.push_back(yearEndEmployeeOf(session, e));
    return all;
}

report::SlipFamily familyOf(const report::YearEndEmployee& e) {
    return report::slipFamily(e, [](const Relative& r) { return incomeOf(r); });
}

MunicipalReportFiles writeMunicipalReports(const std::vector<report::YearEndEmployee>& all,
                                           const EmployerYearEnd& employer, int taxYear,
                                           const fs::path& folder,
                                           const std::vector<std::string>& municipalityCodes) {
    MunicipalReportFiles out;
    const auto byMunicipality = report::employeesByMunicipality(all);
    if (const auto none = byMunicipality.find(""); none != byMunicipality.end())
        for (std::size_t i : none->second)
            out.withoutCode.push_back(fromCp932(all[i].pay.name));
    createPrivateFolder(folder);
    for (const auto& [code, people] : byMunicipality) {
        if (code.empty() || people.empty())
            continue;
        if (!municipalityCodes.empty() &&
            std::find(municipalityCodes.begin(), municipalityCodes.end(), code) ==
                municipalityCodes.end())
            continue;
        const fs::path file = folder / fs::u8path(municipalReportFileName(code, taxYear));
        writePdf(file, [&] {
            return municipalReportPdf(
                all, code, employer, [](const Relative& r) { return incomeOf(r); }, taxYear);
        });
        out.files.push_back(file);
    }
    return out;
}

void writeStatutoryTotals(const std::vector<report::YearEndEmployee>& all,
                          const EmployerYearEnd& employer, int taxYear, const fs::path& file) {
    writePdf(file, [&] { return statutoryTotalsPdf(all, employer, taxYear); });
}

void refuseSharedFileNames(const std::vector<const report::YearEndEmployee*>& chosen) {
    std::set<std::string> names;
    for (const report::YearEndEmployee* e : chosen)
        if (!names.insert(yearEndPdfFileName(YearEndPaper::Ledger, *e)).second)
            throw std::runtime_error(
                "同じ名前の社員が2人以上いるため、書類のファイル名が重なります (" +
                fromCp932(e->pay.name) + ")。何も書き出していません。");
}

NenchoPapersResult writeNenchoPapers(const YearEndSession& session,
                                     const std::vector<std::string>& recordIds,
                                     const fs::path& folder) {
    const std::vector<report::YearEndEmployee> all = yearEndEmployeesOf(session);
    const EmployerYearEnd& employer = session.data().employer;
    std::vector<const report::YearEndEmployee*> chosen;
    std::vector<std::string> codes;
    for (const report::YearEndEmployee& e : all)
        if (std::find(recordIds.begin(), recordIds.end(), e.pay.recordId) != recordIds.end()) {
            chosen.push_back(&e);
            codes.push_back(e.declarations.municipalityCode);
        }

    refuseSharedFileNames(chosen);

    NenchoPapersResult out;
    createPrivateFolder(folder);
    for (const report::YearEndEmployee* e : chosen) {
        const report::SlipFamily family = familyOf(*e);
        for (YearEndPaper paper :
             {YearEndPaper::Ledger, YearEndPaper::SlipSheet, YearEndPaper::EmployeeSlip}) {
            const fs::path file = folder / fs::u8path(yearEndPdfFileName(paper, *e));
            writeYearEndPdf(file, paper, *e, family, employer);
            out.files.push_back(file);
        }
    }
    // Each municipality's report counts all its employees, whoever was chosen.
    codes.erase(std::remove(codes.begin(), codes.end(), std::string()), codes.end());
    if (!codes.empty()) {
        MunicipalReportFiles municipal =
            writeMunicipalReports(all, employer, session.taxYear(), folder, codes);
        out.files.insert(out.files.end(), municipal.files.begin(), municipal.files.end());
    }
    for (const report::YearEndEmployee* e : chosen)
        if (e->declarations.municipalityCode.empty())
            out.withoutMunicipality.push_back(fromCp932(e->pay.name));
    const fs::path totals = folder / fs::u8path(statutoryTotalsFileName(session.taxYear()));
    writeStatutoryTotals(all, employer, session.taxYear(), totals);
    out.files.push_back(totals);
    return out;
}

} // namespace paydesk
