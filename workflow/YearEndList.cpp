#include "YearEndList.h"

#include "Codec.h"
#include "DeclarationEntry.h"
#include "InputHelpers.h"
#include "YearEndSession.h"

#include <set>

namespace paydesk {

std::string YearEndLine::settlementText() const {
    if (b27 < 0)
        return "超過 " + formatAmount(0, -b27);
    if (b27 > 0)
        return "不足 " + formatAmount(0, b27);
    return "0";
}

std::string YearEndLine::stateText() const {
    if (!adjusted)
        return "しない: " + whyNot;
    std::string s = fixedOn ? "確定 " + formatIsoDate(fixedOn) : std::string("未確定");
    if (stale)
        s += " ※データ変更あり";
    if (!declared)
        s += " (申告書なし)";
    return s;
}

std::string deferralText(const DeferralAdvice& advice) {
    if (!advice.advised)
        return {};
    return "不足額の徴収繰延の対象です(徴収後の手取 " + formatAmount(0, advice.netAfterCollecting) +
           "円 < 1～11月の平均の70% " + formatAmount(0, advice.threshold) + "円): 1月 " +
           formatAmount(0, advice.january) + "円、2月 " + formatAmount(0, advice.february) + "円";
}

std::vector<YearEndLine> yearEndLines(YearEndSession& session) {
    std::set<std::string> stale;
    for (const YearEndDifference& d : session.reconcile())
        stale.insert(d.recordId);
    const YearEndData& data = session.data();
    std::vector<YearEndLine> lines;
    for (const EmployeeYearEnd& e : session.employees()) {
        YearEndLine l;
        l.recordId = e.pay.recordId;
        l.code = fromCp932(e.pay.code);
        l.name = fromCp932(e.pay.name);
        l.b07 = e.result.b07;
        l.b08 = e.result.b08;
        l.b26 = e.result.b26;
        l.b27 = e.result.b27;
        l.adjusted = e.result.adjusted;
        l.whyNot = e.result.notAdjustedWhy;
        l.declared = e.declarations != nullptr;
        l.settlementPeriod = e.input.declarations.settlementPeriod;
        l.deferral = deferralText(e.deferral);
        if (auto it = data.results.find(e.pay.recordId); it != data.results.end()) {
            l.fixedOn = it->second.fixedOn;
            l.stale = stale.count(e.pay.recordId) > 0;
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

int defaultTaxYear(const std::optional<Date>& openPeriodPayDate, int fallbackYear) {
    return openPeriodPayDate ? openPeriodPayDate->year : fallbackYear;
}

std::string settlementQuestion(const std::vector<YearEndLine>& lines) {
    int count = 0;
    std::int64_t refund = 0, collect = 0;
    for (const YearEndLine& l : lines) {
        if (!l.adjusted || l.settlementPeriod == 0 || l.b27 == 0)
            continue;
        ++count;
        (l.b27 < 0 ? refund : collect) += l.b27 < 0 ? -l.b27 : l.b27;
    }
    return "年末調整の過不足税額を" + std::to_string(count) +
           "人の給与に反映します。\r超過額の合計 " + formatAmount(0, refund) + "円、不足額の合計 " +
           formatAmount(0, collect) + "円\rよろしいですか？";
}

} // namespace paydesk
