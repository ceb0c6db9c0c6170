#include "ListReports.h"

#include "Codec.h"
#include "InputHelpers.h"
#include "ItemCatalogue.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace paydesk::report {
namespace {

using Emp = EmployeeRecord;

std::string fmt(const char* format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// Positions are given (y, x) as the layouts are written.
void text(PageCanvas& c, std::string_view cp932, double y, double x) {
    c.drawString(cp932, x, y);
}
void textU(PageCanvas& c, const char* utf8, double y, double x) {
    c.drawString(sj(utf8), x, y);
}

void bold(PageCanvas& c, bool on) {
    c.state().bold = on;
}

std::string todayText(const ListInputs& in) {
    return sj(formatEraDate(R"(ggg e"年 "m"月 "d"日")", in.today));
}
std::string company(const ListInputs& in) {
    return in.period.basicInfo().companyName();
}
std::string eraYearText(const ListInputs& in) {
    return sj(fmt("%s%d年", in.era.eraName.c_str(), in.era.year));
}

// Light blue stripes on the even rows of a table.
void stripes(PageCanvas& c, double left, double top, double right, double rowHeight, int rows) {
    for (int r = 0; r < rows; r += 2)
        c.fillRect(left, top + rowHeight * r, right, top + rowHeight * (r + 1));
}

// The first n characters of a code page 932 text.
std::string firstChars(std::string_view cp932, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n && i < cp932.size(); ++k)
        i += isLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    return std::string(cp932.substr(0, i));
}

// The period as the list subtitles write it.
std::string periodText(const ListInputs& in) {
    if (in.currentPeriod == 13)
        return sj("夏期賞与");
    if (in.currentPeriod == 14)
        return sj("冬期賞与");
    if (in.currentPeriod == 15)
        return in.settings.tokuSyoyo;
    return sj(fmt("%d月分給与", in.currentPeriod));
}

// The monthly list's title: each character followed by a blank.
std::string spacedPeriodText(const ListInputs& in) {
    if (in.currentPeriod == 13)
        return sj("夏 期 賞 与");
    if (in.currentPeriod == 14)
        return sj("冬 季 賞 与");
    if (in.currentPeriod == 15) {
        const std::string name = firstChars(in.settings.tokuSyoyo, 4);
        std::string out;
        std::size_t i = 0;
        for (int k = 0; i < name.size(); ++k) {
            const std::size_t len =
                isLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1;
            out += name.substr(i, len);
            if (k < 3)
                out += ' ';
            i += len;
        }
        return out;
    }
    return sj(fmt("%d 月 分 給 与", in.currentPeriod));
}

// The item table of the ledger and the monthly list: a heading row, then
// the item rows sharing the rest of the frame's height.
constexpr double kTableTop = 29;
constexpr double kTableBottom = 200;
constexpr double kHeadingBottom = 33.5;
constexpr double kItemRowHeight = (kTableBottom - kHeadingBottom) / kListRows;

double itemRowTop(int row) {
    return kHeadingBottom + kItemRowHeight * row;
}

// The table's light blue heading and every second item row, and the thick
// frames of the payment total, the deduction total and the net pay.
void itemTable(PageCanvas& c, double right) {
    c.fillRect(10, kTableTop, right, kHeadingBottom);
    for (int r = 1; r < kListRows; r += 2)
        c.fillRect(10, itemRowTop(r), right, itemRowTop(r + 1));
    c.setPen(Pen::Thick);
    c.drawRect(10, kTableTop, right, kTableBottom);
    c.drawLine(10, kHeadingBottom, right, kHeadingBottom);
}

void totalFrames(PageCanvas& c, double right, bool netPayFrame) {
    c.setPen(Pen::Thick);
    for (ListRow::Kind kind : {ListRow::Kind::PaymentTotal, ListRow::Kind::DeductionTotal}) {
        const int r = listRowIndex(kind);
        c.drawRect(10, itemRowTop(r), right, itemRowTop(r + 1));
    }
    const int net = listRowIndex(ListRow::Kind::NetPay);
    if (netPayFrame)
        c.drawRect(10, itemRowTop(net), right, itemRowTop(net + 1));
    else
        c.drawLine(10, itemRowTop(net), right, itemRowTop(net));
    c.setPen(Pen::Thin);
}

// Row labels of the item table at x 13, totals in bold.
void rowLabels(PageCanvas& c, const ListInputs& in) {
    for (int i = 0; i < kListRows; ++i) {
        const ListRow& row = listRows()[static_cast<std::size_t>(i)];
        bold(c, row.bold());
        text(c, rowLabel(row, in.settings), itemRowTop(i) + 0.5, 13);
    }
    bold(c, false);
}

void valueColumn(PageCanvas& c, const RowValues& values, double x, int width, bool allBold) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        bold(c, allBold || listRows()[i].bold());
        text(c, formatAmount(width, values[i]), itemRowTop(static_cast<int>(i)) + 0.5, x);
    }
    bold(c, false);
}

bool employed(const EmployeeRecord& e) {
    return e.get(Emp::Byte::Status) == kInService;
}

std::string groupOf(const EmployeeRecord& e, ListMode mode) {
    return mode == ListMode::ByClass ? classText(e) : e.get(Emp::Text::Department);
}

std::string amountText(std::int64_t v, int width) {
    return formatAmount(width, v);
}

} // namespace

int listSheets(int persons, int perPage) {
    return (persons - 1) / perPage + 1;
}

// ---- ledger ----

void renderLedger(PageCanvas& c, const ListInputs& in, int slot, const StoredPeriodReader& read) {
    const EmployeeRecord e = in.period.employee(slot);
    const LedgerData data = ledgerData(e.get(Emp::Text::RecordId), read);

    c.resetText(Face::Mincho, 16);
    text(c, eraYearText(in), 20, 95);
    textU(c, "社 員 別 給 与 台 帳", 20, 122);
    c.setCharSize(10);
    text(c, company(in), 22, 12);
    text(c, sj("氏名:") + e.get(Emp::Text::Name), 22, 190);
    text(c, todayText(in), 22, 240);

    itemTable(c, 285);
    c.setPen(Pen::Thin);
    c.state().narrow = true;
    for (int k = 0; k <= 15; ++k)
        c.drawLine(35 + 15.5 * k, 29, 35 + 15.5 * k, 200);
    for (int k = 0; k < 15; ++k)
        text(c, ledgerPeriodLabel(k + 1, in.settings), 30, 36 + 15.5 * k);
    bold(c, true);
    textU(c, "合   計", 30, 270.5);
    bold(c, false);

    rowLabels(c, in);
    totalFrames(c, 285, true);

    for (int p = 0; p < 15; ++p)
        valueColumn(c, data.periods[static_cast<std::size_t>(p)], 36 + 15.5 * p, 9, false);
    valueColumn(c, data.totals, 268.5, 10, true);
}

// ---- monthly list ----

MonthlyListContent monthlyListContent(const PeriodBlock& period, const MonthlyListPage& page) {
    MonthlyListContent out;
    std::vector<int> members;
    std::size_t first = 0;
    if (page.mode == ListMode::Normal) {
        members = packedSlotsWhere(period, employed);
        first = static_cast<std::size_t>(std::max(0, page.page - 1) * 10);
        out.totals = page.page == page.sheets;
    } else {
        if (page.page < 1 || page.page > static_cast<int>(page.groupPages.size()))
            return out;
        const GroupPage& entry = page.groupPages[static_cast<std::size_t>(page.page - 1)];
        out.group = entry.group;
        out.totals = entry.lastOfGroup;
        members = packedSlotsWhere(period, [&](const EmployeeRecord& e) {
            return employed(e) && groupOf(e, page.mode) == entry.group;
        });
        first = members.size();
        if (!entry.firstRecordId.empty())
            for (std::size_t i = 0; i < members.size(); ++i)
                if (period.employee(members[i]).get(Emp::Text::RecordId) == entry.firstRecordId) {
                    first = i;
                    break;
                }
    }
    for (std::size_t i = first; i < members.size() && out.employees.size() < 10; ++i)
        out.employees.push_back(members[i]);
    if (out.totals)
        for (int s : members) {
            const RowValues v = rowValues(period, s);
            for (std::size_t i = 0; i < v.size(); ++i)
                out.sums[i] += v[i];
        }
    return out;
}

void renderMonthlyList(PageCanvas& c, const ListInputs& in, const MonthlyListPage& page) {
    const MonthlyListContent content = monthlyListContent(in.period, page);

    c.resetText(Face::Mincho, 16);
    text(c, eraYearText(in) + "  " + spacedPeriodText(in) + sj(" 一 覧"), 20, 100);
    c.setCharSize(10);
    text(c, company(in), 22, 12);
    text(c, todayText(in), 22, 230);
    text(c, fmt("Page %d / %d", page.page, page.sheets), 22, 268);
    if (page.mode != ListMode::Normal)
        text(c, "[" + content.group + "]", 21.5, 187);

    itemTable(c, 290);
    c.setPen(Pen::Thin);
    for (int k = 0; k <= 9; ++k)
        c.drawLine(35 + 25.5 * k, 29, 35 + 25.5 * k, 200);
    c.state().narrow = true;

    rowLabels(c, in);
    totalFrames(c, 290, false);

    int j = 1;
    for (int slot : content.employees) {
        text(c, in.period.employee(slot).get(Emp::Text::Name), 29.5, 35.5 + 25.5 * (j - 1));
        valueColumn(c, rowValues(in.period, slot), 40 + 25.5 * (j - 1), 9, false);
        ++j;
    }
    if (content.totals) {
        textU(c, "　合　計", 29.5, 40 + 25.5 * (j - 1));
        valueColumn(c, content.sums, 40 + 25.5 * (j - 1), 9, true);
    }
}

// ---- transfer list, denominations, roster ----

std::vector<int> transferSlots(const PeriodBlock& period) {
    return packedSlotsWhere(period, [](const EmployeeRecord& e) {
        return employed(e) && e.get(Emp::Byte::PaymentMethod) != 1;
    });
}

std::vector<int> denominationSlots(const PeriodBlock& period, bool allPrint) {
    return packedSlotsWhere(period, [allPrint](const EmployeeRecord& e) {
        return employed(e) && (allPrint || e.get(Emp::Byte::PaymentMethod) == 1);
    });
}

std::vector<int> rosterSlots(const PeriodBlock& period) {
    return packedSlotsWhere(period, [](const EmployeeRecord& e) {
        const int s = e.get(Emp::Byte::Status);
        return s == kInService || s == kOnLeave;
    });
}

std::array<int, 10> breakDown(std::int64_t amount, bool use2k) {
    std::array<int, 10> counts{};
    for (std::size_t i = 0; i < kDenominations.size() && amount > 0; ++i) {
        if (i == kTwoThousandColumn && !use2k)
            continue;
        counts[i] = static_cast<int>(amount / kDenominations[i]);
        amount %= kDenominations[i];
    }
    return counts;
}

namespace {

void listHeading(PageCanvas& c, const ListInputs& in, const char* title, int page, int sheets) {
    c.resetText(Face::Mincho, 16);
    textU(c, title, 20, 95);
    c.setCharSize(12);
    text(c, sj(fmt("[%s%d年 ", in.era.eraName.c_str(), in.era.year)) + periodText(in) + "]", 21,
         150);
    c.setCharSize(10);
    text(c, company(in), 22, 12);
    text(c, todayText(in), 22, 220);
    text(c, fmt("Page %d / %d", page, sheets), 22, 260);
}

template <typename T>
std::vector<T> pageOf(const std::vector<T>& all, int page, std::size_t perPage) {
    std::vector<T> out;
    const std::size_t first = static_cast<std::size_t>(std::max(0, page - 1)) * perPage;
    for (std::size_t i = first; i < all.size() && i < first + perPage; ++i)
        out.push_back(all[i]);
    return out;
}

} // namespace

void renderTransferList(PageCanvas& c, const ListInputs& in, int page) {
    const std::vector<int> all = transferSlots(in.period);
    listHeading(c, in, "給与/賞与振込一覧", page, listSheets(static_cast<int>(all.size()), 30));

    stripes(c, 18, 29, 278, 5, 31);
    c.setPen(Pen::Thick);
    c.drawRect(18, 29, 278, 184);
    c.drawLine(18, 34, 278, 34);
    c.setPen(Pen::Thin);
    for (double x : {37.0, 64.0, 84.0, 124.0, 151.0, 191.0, 218.0, 227.5, 244.0, 263.0})
        c.drawLine(x, 29, x, 184);
    c.state().narrow = true;
    const std::pair<const char*, double> headings[] = {
        {"社員ｺｰﾄﾞ", 21},    {"社 員 名", 45},    {"フリガナ", 68},  {"金融機関名", 96},
        {"フリガナ", 131},   {"支　店　名", 163}, {"フリガナ", 198}, {"種別", 220},
        {"口座番号", 229.5}, {"支給金額", 247.5}, {"手数料", 266}};
    for (auto [h, x] : headings)
        textU(c, h, 29.7, x);

    static const char* const accountTypes[] = {"普通", "当座", "貯蓄"};
    int r = 1;
    for (int slot : pageOf(all, page, 30)) {
        const EmployeeRecord e = in.period.employee(slot);
        const double y = 29.7 + 5 * r++;
        text(c, e.get(Emp::Text::Code), y, 20);
        text(c, e.get(Emp::Text::Name), y, 38);
        text(c, e.get(Emp::Text::Reading), y, 65);
        text(c, e.get(Emp::Text::BankName), y, 85);
        text(c, e.get(Emp::Text::BankReading), y, 125);
        text(c, e.get(Emp::Text::BranchName), y, 152);
        text(c, e.get(Emp::Text::BranchReading), y, 192);
        const int type = e.get(Emp::Byte::AccountType);
        if (type >= 0 && type <= 2)
            textU(c, accountTypes[type], y, 220);
        text(c, e.get(Emp::Text::AccountNumber), y, 230);
        text(c, amountText(listNetPay(in.period, slot), 10), y, 245);
        text(c, amountText(e.get(Emp::Int::TransferFee), 8), y, 263);
    }
}

void renderDenominations(PageCanvas& c, const ListInputs& in, int page, bool allPrint) {
    const std::vector<int> all = denominationSlots(in.period, allPrint);
    const int sheets = listSheets(static_cast<int>(all.size()), 30);
    const bool use2k = in.settings.use2kSatu;
    listHeading(c, in, "給与/賞与支払金種表", page, sheets);

    stripes(c, 18, 29, 269.5, 5, 31);
    c.setPen(Pen::Thick);
    c.drawRect(18, 29, 269.5, 189);
    c.drawLine(18, 34, 269.5, 34);
    c.drawLine(18, 184, 269.5, 184);
    c.setPen(Pen::Thin);
    c.drawLine(37, 29, 37, 189);
    c.drawLine(70, 29, 70, 189);
    for (int k = 0; k <= 10; ++k)
        c.drawLine(95 + 15 * k, 29, 95 + 15 * k, 189);
    c.state().narrow = true;
    textU(c, "社員ｺｰﾄﾞ", 29.7, 21);
    textU(c, "社 員 名", 29.7, 45);
    textU(c, "フリガナ", 29.7, 76);
    static const char* const names[] = {"１万円", "５千円", "２千円", " 千円", "500円",
                                        "100円",  " 50円",  " 10円",  "  5円", "  1円"};
    for (int i = 0; i < 10; ++i)
        textU(c, names[i], 29.7, 98 + 15 * i);
    textU(c, " 支給額合計", 29.7, 248);

    // Totals run over every included employee of the job, page or not.
    std::array<std::int64_t, 10> totalCounts{};
    std::int64_t total = 0;
    std::vector<std::array<int, 10>> counts;
    for (int slot : all) {
        const std::int64_t amount = listNetPay(in.period, slot);
        counts.push_back(breakDown(amount, use2k));
        for (std::size_t i = 0; i < 10; ++i)
            totalCounts[i] += counts.back()[i];
        total += amount;
    }
    auto countRow = [&](double y, auto countOf) {
        for (std::size_t i = 0; i < 10; ++i)
            text(c,
                 i == kTwoThousandColumn && !use2k ? std::string(" - ")
                                                   : fmt("%3lld", (long long)countOf(i)),
                 y, 100 + 15.0 * static_cast<double>(i));
    };
    const std::size_t first = static_cast<std::size_t>(std::max(0, page - 1)) * 30;
    int r = 1;
    for (std::size_t k = first; k < all.size() && k < first + 30; ++k) {
        const EmployeeRecord e = in.period.employee(all[k]);
        const double y = 29.7 + 5 * r++;
        text(c, e.get(Emp::Text::Code), y, 20);
        text(c, e.get(Emp::Text::Name), y, 38);
        text(c, e.get(Emp::Text::Reading), y, 71);
        countRow(y, [&](std::size_t i) { return counts[k][i]; });
        text(c, amountText(listNetPay(in.period, all[k]), 10), y, 249);
    }
    if (page == sheets) {
        textU(c, "合　計", 184.7, 22.5);
        countRow(184.7, [&](std::size_t i) { return totalCounts[i]; });
        text(c, amountText(total, 10), 184.7, 249);
    }
}

void renderRoster(PageCanvas& c, const ListInputs& in, int page) {
    const std::vector<int> all = rosterSlots(in.period);
    c.resetText(Face::Mincho, 16);
    textU(c, "社 員 名 簿 一 覧 表", 20, 100);
    c.setCharSize(10);
    text(c, company(in), 22, 12);
    text(c, todayText(in), 22, 220);
    text(c, fmt("Page %d / %d", page, listSheets(static_cast<int>(all.size()), 10)), 22, 260);

    // The rows share the frame's height (29 rows of 5.5 mm before
    // 子育て支援金 joined them).
    constexpr int rows = 30;
    constexpr double rowHeight = (188.5 - 29) / rows;
    stripes(c, 10, 29, 288, rowHeight, rows);
    c.setPen(Pen::Thick);
    c.drawRect(10, 29, 288, 188.5);
    c.setPen(Pen::Thin);
    c.drawLine(10, 29 + rowHeight, 288, 29 + rowHeight);
    for (int k = 0; k <= 9; ++k)
        c.drawLine(33 + 25.5 * k, 29, 33 + 25.5 * k, 188.5);
    c.state().narrow = true;

    const SettingsRecord& s = in.settings;
    auto pay = [&](const char* code) { return displayName(ItemGroup::Payment, sj(code), s); };
    auto ded = [&](const char* code) { return displayName(ItemGroup::Deduction, sj(code), s); };
    const std::vector<std::string> labels = {
        sj("氏　　名"),       sj("部　　署"),       sj("社員区分"),       sj("支給形態"),
        sj("税額表  "),       sj("扶養人数"),       pay("F基本給"),       pay("F普通残業手当"),
        pay("F深夜残業手当"), pay("F休日普通残業"), pay("F休日深夜残業"), pay("F非課税通勤費"),
        pay("F課税通勤費"),   sj("　支給単位"),     sj("住民税(６月)"),   sj("住民税(以外)"),
        pay("F役職手当"),     pay("F家族手当"),     pay("F固定手当１"),   pay("F固定手当２"),
        pay("F固定手当３"),   ded("F固定控除１"),   ded("F固定控除２"),   ded("F固定控除３"),
        sj("雇用保険対象"),   sj("健康保険料"),     sj("子育て支援金"),   sj("介護保険料"),
        sj("厚生年金保険料"), sj("厚生年金掛け金")};
    for (std::size_t i = 0; i < labels.size(); ++i)
        text(c, labels[i], 30 + rowHeight * static_cast<double>(i), 11);

    static const char* const payForms[] = {"月給", "日給", "時間給"};
    int k = 0;
    for (int slot : pageOf(all, page, 10)) {
        const EmployeeRecord e = in.period.employee(slot);
        const double tx = 33.5 + 25.5 * k, ax = 38 + 25.5 * k;
        ++k;
        int row = 0;
        auto y = [&] { return 30 + rowHeight * row++; };
        auto amount = [&](Emp::Int f) { text(c, amountText(e.get(f), 9), y(), ax); };
        auto premium = [&](Emp::Byte enrolled, Emp::Int f) {
            if (e.get(enrolled))
                amount(f);
            else
                textU(c, "     －", y(), ax);
        };
        text(c, e.get(Emp::Text::Name), y(), tx);
        text(c, e.get(Emp::Text::Department), y(), tx);
        text(c, classText(e), y(), tx);
        const int form = e.get(Emp::Byte::PayForm);
        const double formY = y();
        if (form >= 1 && form <= 3)
            textU(c, payForms[form - 1], formY, tx);
        textU(c, e.get(Emp::Byte::TaxColumn) == 1 ? "乙欄" : "甲欄", y(), tx);
        text(c,
             sj(fmt("%2d人 / %2d人", e.get(Emp::Int::Dependents), e.get(Emp::Int::TaxDependents))),
             y(), tx);
        for (Emp::Int f : {Emp::Int::BasicPay, Emp::Int::OvertimeRate, Emp::Int::LateNightRate,
                           Emp::Int::HolidayOvertimeRate, Emp::Int::HolidayLateNightRate,
                           Emp::Int::CommuteNonTaxable, Emp::Int::CommuteTaxable})
            amount(f);
        textU(c, "毎月", y(), tx);
        amount(Emp::Int::ResidentTaxJune);
        amount(Emp::Int::ResidentTaxOther);
        for (Emp::Int f :
             {Emp::Int::PositionAllowance, Emp::Int::FamilyAllowance, Emp::Int::FixedAllowance1,
              Emp::Int::FixedAllowance2, Emp::Int::FixedAllowance3, Emp::Int::FixedDeduction1,
              Emp::Int::FixedDeduction2, Emp::Int::FixedDeduction3})
            amount(f);
        textU(c, e.get(Emp::Byte::EmploymentInsurance) ? "     ○" : "     －", y(), ax);
        premium(Emp::Byte::HealthInsurance, Emp::Int::HealthPremium);
        premium(Emp::Byte::HealthInsurance, Emp::Int::ChildSupportPremium);
        premium(Emp::Byte::NursingCare, Emp::Int::NursingPremium);
        premium(Emp::Byte::WelfarePension, Emp::Int::PensionPremium);
        premium(Emp::Byte::PensionFund, Emp::Int::FundPremium);
    }
}

} // namespace paydesk::report
