#pragma once

#include "YearEnd.h"
#include "YearEndDeclarations.h"
#include "YearPay.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The year-end of one tax year as the window and paydesk-cli both run it:
// the year's pay from the yearly files, the declarations from the side file,
// the computation per employee, the stored (確定) results and their
// reconciliation, and the settlement written into the period the operator
// chose. It shows nothing itself.
namespace paydesk {

class MessageBox;

struct EmployeeYearEnd {
    EmployeeYear pay;                    // lines by pay date
    const EmployeeDeclarations* declarations = nullptr; // none when nothing was declared
    YearEndInput input;
    YearEndResult result;
    // For an under-collection (不足額): whether its collection may be
    // deferred, from the year's salary lines (net = after social insurance
    // and income tax). Advice only: the tax office decides.
    DeferralAdvice deferral;
};

// One employee whose stored result no longer matches what the data give.
struct YearEndDifference {
    std::string recordId;
    std::string name; // UTF-8
    bool stale = false; // the inputs changed since 確定
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> boxes; // box -> (stored, now)
};

class YearEndSession {
public:
    YearEndSession(std::filesystem::path dataFolder, int taxYear);

    // Reads the year's pay and the side file; throws IoError for a file
    // that cannot be read.
    void load();
    // Computes every employee of the year from what load() read.
    void compute();

    int taxYear() const { return taxYear_; }
    std::filesystem::path sideFile() const;
    YearEndData& data() { return data_; }
    const YearEndData& data() const { return data_; }
    const YearPay& yearPay() const { return pay_; }
    const std::vector<EmployeeYearEnd>& employees() const { return employees_; }
    const EmployeeYearEnd* byCode(std::string_view codeCp932) const;
    const EmployeeYearEnd* byRecordId(std::string_view recordId) const;

    // "sha256:…" of the employee's declarations and the pay lines used.
    std::string inputHash(const EmployeeYearEnd& e) const;
    // Stores the results of the employees (all when empty) as 確定 on that
    // date and writes the side file atomically.
    void fix(const Date& on, const std::vector<std::string>& recordIds = {});
    // The stored results that differ from a new computation.
    std::vector<YearEndDifference> reconcile() const;

    // Writes each adjusted employee's ㉗ into the 年調過不足 of the period his
    // declarations name (0 = none), in the yearly file that holds that period
    // for the tax year; the period must be saved and hold him. Returns the
    // employees written (UTF-8 names); throws IoError before writing anything
    // when a file cannot be read.
    std::vector<std::string> writeSettlements();

    // Saves the side file (declarations as edited through data()).
    void saveDeclarations();

private:
    // What the employee record adds to the pay lines, read by load().
    struct RecordFacts {
        std::optional<Date> birthDate;
        std::optional<Date> hiredOn;
        std::optional<Date> leftOn;
        bool officer = false;
    };
    void readRecordFacts();

    std::filesystem::path dataFolder_;
    int taxYear_;
    YearPay pay_;
    YearEndData data_;
    std::map<std::string, RecordFacts> facts_; // by record ID
    std::vector<EmployeeYearEnd> employees_;
};

} // namespace paydesk
