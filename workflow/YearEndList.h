#pragma once

#include "EraCalendar.h"
#include "YearEnd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The year-end window's table without its widgets: one line per employee of
// the year with the figures of the computation, whether he is adjusted and
// why not, and whether a stored (確定) result still matches the data.
namespace paydesk {

class YearEndSession;

struct YearEndLine {
    std::string recordId;
    std::string code;     // UTF-8
    std::string name;     // UTF-8
    std::int64_t b07 = 0; // 給与等の総額
    std::int64_t b08 = 0; // 徴収税額の合計
    std::int64_t b26 = 0; // 年調年税額
    std::int64_t b27 = 0; // 差引超過額(−)又は不足額(+)
    bool adjusted = false;
    std::string whyNot;    // when not adjusted
    bool declared = false; // the side file holds his declarations
    std::optional<Date> fixedOn;
    bool stale = false; // 確定 and the data changed since
    int settlementPeriod = 12;
    std::string deferral; // deferralText when an under-collection may be deferred, else empty

    // "超過 36,901", "不足 1,200" or "0".
    std::string settlementText() const;
    // "年調する", "確定 2026-12-18", "しない: 乙欄" and the like.
    std::string stateText() const;
};

// The advice on deferring an under-collection, for the window and the
// command line alike; empty when none is advised.
std::string deferralText(const DeferralAdvice& advice);

// The session's data() has no const view, hence the plain reference.
std::vector<YearEndLine> yearEndLines(YearEndSession& session);

// The tax year the window opens on: the year of the open period's pay date,
// or the given year when the period has none.
int defaultTaxYear(const std::optional<Date>& openPeriodPayDate, int fallbackYear);

// The question before the settlements are written into the pay periods.
std::string settlementQuestion(const std::vector<YearEndLine>& lines);

} // namespace paydesk
