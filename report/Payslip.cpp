#include "Payslip.h"

#include "Codec.h"
#include "InputHelpers.h"
#include "ItemCatalogue.h"
#include "Payroll.h"
#include "YearPay.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace paydesk::report {
namespace {

using Emp = EmployeeRecord;

constexpr double kSecondPayslip = 148.5; // half an A4 sheet
constexpr double kPreviewExtra = 1.0;
constexpr double kB5ShiftX = 23.0;
constexpr double kB5ShiftY = 17.0;
constexpr double kA4ShiftY = -0.5;

const std::array<const char*, 5> kClassNames{"役員", "一般社員", "臨時社員", "パート", "アルバイト"};

std::string fmt(const char* format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

std::string amount(std::int64_t v) { return formatAmount(10, v); }

ItemGroup itemGroup(LayoutGroup g) {
    switch (g) {
    case LayoutGroup::Attendance:
        return ItemGroup::Attendance;
    case LayoutGroup::Payment:
        return ItemGroup::Payment;
    case LayoutGroup::Deduction:
        return ItemGroup::Deduction;
    case LayoutGroup::Other:
        break;
    }
    return ItemGroup::Other;
}

std::string_view nameOf(std::string_view code) { return code.size() > 1 ? code.substr(1) : std::string_view{}; }

// The catalogue item a code names; either kind letter names the same item.
const CatalogueItem* itemOf(ItemGroup group, std::string_view code) {
    const std::string_view name = nameOf(code);
    if (name.empty())
        return nullptr;
    for (const CatalogueItem& item : catalogueList(group))
        if (!item.isSpacer() && item.name() == name)
            return &item;
    if (group == ItemGroup::Payment)
        for (const CatalogueItem& item : bonusPaymentItems())
            if (item.name() == name)
                return &item;
    return nullptr;
}

// One payslip's view of the period: the slot, its pay form and its values.
struct Slip {
    const PayslipInputs& in;
    int slot;
    int payForm;
    bool bonus;

    Slip(const PayslipInputs& inputs, int s) : in(inputs), slot(s), bonus(inputs.currentPeriod > 12) {
        payForm = in.period.employee(slot).get(Emp::Byte::PayForm);
        if (payForm < 1 || payForm > kPayForms)
            payForm = 1;
    }

    const EmployeeRecord employee() const { return in.period.employee(slot); }

    const std::string& activeCode(LayoutGroup g, int pos) const { return in.layout.activeCode(payForm, g, pos); }

    // True when the pay form's active layout uses the item.
    bool inLayout(LayoutGroup g, std::string_view code) const {
        const std::string_view name = nameOf(code);
        if (name.empty())
            return false;
        for (int pos = 0; pos < PayslipLayout::kPositions[static_cast<std::size_t>(g)]; ++pos)
            if (nameOf(activeCode(g, pos)) == name)
                return true;
        return false;
    }

    std::string name(LayoutGroup g, std::string_view code) const {
        return displayName(itemGroup(g), code, in.settings);
    }

    // 年調過不足 is printed only on the payslip of the period that carries a
    // settlement; every other item the layout uses is printed, zero or not.
    bool printed(LayoutGroup g, std::string_view code) const {
        const CatalogueItem* item = itemOf(itemGroup(g), code);
        return !(g == LayoutGroup::Deduction && item &&
                 item->valueIndex == static_cast<int>(Deduction::YearEndSettlement) &&
                 in.period.deduction(slot).get(Deduction::YearEndSettlement) == 0);
    }

    // The printed value of an item: amounts as amount texts, attendance as
    // hours or days. Empty for a code that names no value.
    std::string valueText(LayoutGroup g, std::string_view code) const {
        const CatalogueItem* item = itemOf(itemGroup(g), code);
        if (!item || item->valueIndex < 0)
            return {};
        switch (g) {
        case LayoutGroup::Attendance: {
            const double v = in.period.attendance(slot).get(static_cast<Attendance>(item->valueIndex));
            return isTimeItem(name(g, code)) ? formatTime(v, in.settings.timeStyle) : formatFixed2(v);
        }
        case LayoutGroup::Payment:
            return amount(in.period.payment(slot).get(static_cast<Payment>(item->valueIndex)));
        case LayoutGroup::Deduction:
            return amount(in.period.deduction(slot).get(static_cast<Deduction>(item->valueIndex)));
        case LayoutGroup::Other:
            return amount(otherValue(item->valueIndex));
        }
        return {};
    }

    std::int32_t otherValue(int k) const {
        return in.period.payment(slot).get(static_cast<Payment>(static_cast<int>(Payment::Other1) + k));
    }

    std::int64_t otherTotal() const {
        std::int64_t sum = 0;
        for (int pos = 0; pos < PayslipLayout::kPositions[3]; ++pos)
            if (const CatalogueItem* item = itemOf(ItemGroup::Other, activeCode(LayoutGroup::Other, pos)))
                sum += otherValue(item->valueIndex);
        return sum;
    }

    bool cash() const { return employee().get(Emp::Byte::PaymentMethod) == 1; }

    // "部署・区分", or the class alone without a department.
    std::string departmentAndClass() const {
        const EmployeeRecord e = employee();
        const int index = e.get(Emp::Byte::Category);
        const std::string cls =
            index >= 1 && index <= 5 ? sj(kClassNames[static_cast<std::size_t>(index - 1)]) : e.get(Emp::Text::CategoryText);
        const std::string dept = e.get(Emp::Text::Department);
        return dept.empty() ? cls : dept + sj("・") + cls;
    }

    std::vector<std::string> comment() const {
        if (!in.options.remarksAsComment)
            return in.options.comment;
        std::vector<std::string> lines;
        const std::string remarks = employee().get(Emp::Text::Remarks);
        std::string line;
        for (char ch : remarks) {
            if (ch == '\r')
                continue;
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += ch;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
};

std::string periodTitle(const PayslipInputs& in, bool gb1172) {
    const std::string era = sj(in.era.eraName);
    const int p = in.currentPeriod;
    if (p <= 12)
        return gb1172 ? era + fmt("%d", in.era.year) + sj(fmt("年%d月分 給与", p)) : era + sj(fmt("%d年 %d月分給与", in.era.year, p));
    std::string name;
    if (p == 13)
        name = sj(gb1172 ? "夏期 賞与" : "夏期賞与");
    else if (p == 14)
        name = sj(gb1172 ? "冬期 賞与" : "冬期賞与");
    else
        name = in.settings.tokuSyoyo;
    return era + fmt("%d", in.era.year) + sj(gb1172 ? "年" : "年 ") + name;
}

// --- GB1150 -----------------------------------------------------------------

void text(PageCanvas& c, const char* utf8, double y, double x) { c.drawString(sj(utf8), x, y); }

// A block: outline thick, shaded header band and name column, thin dividers.
void block(PageCanvas& c, double l, double t, double r, double b, std::optional<double> header, double nameRight,
           std::optional<double> totalTop) {
    const double bodyTop = header.value_or(t);
    if (header)
        c.fillRect(l, t, r, *header);
    c.fillRect(l, bodyTop, nameRight, b);
    c.setPen(Pen::Thin);
    if (header)
        c.drawLine(l, *header, r, *header);
    c.drawLine(nameRight, bodyTop, nameRight, b);
    if (totalTop)
        c.drawLine(l, *totalTop, r, *totalTop);
    c.setPen(Pen::Thick);
    c.drawRect(l, t, r, b);
}

void gb1150Frame(PageCanvas& c, bool cash) {
    c.resetText(Face::Gothic, 9);
    c.setPen(Pen::Thin);
    c.drawRect(17.5, 10, 108, 40);
    c.drawRect(114, 13, 178, 35);
    c.drawRect(182, 17, 200, 35);
    c.setCharSize(16);
    text(c, "明細書", 13, 86);
    c.setCharSize(9);
    text(c, "氏　名", 25.2, 25);
    text(c, "所　属", 29.7, 25);
    text(c, "支給日", 36.6, 129);
    text(c, "年", 36.6, 155);
    text(c, "月", 36.6, 164);
    text(c, "日", 36.6, 173.5);
    text(c, "受領印", 36.6, 190);
    c.drawLine(127, 40.3, 178, 40.3);

    block(c, 17.5, 46.5, 55, 123.5, 52, 40.5, std::nullopt);
    text(c, "勤　　　　怠", 48, 27);

    c.fillRect(17.5, 128.5, 40.5, 138);
    c.setPen(Pen::Thin);
    c.drawLine(40.5, 128.5, 40.5, 138);
    c.drawLine(17.5, 133.5, 55, 133.5);
    c.setPen(Pen::Thick);
    c.drawRect(17.5, 128.5, 55, 138);
    text(c, "税", 129.5, 21);
    text(c, "額", 129.5, 28.1);
    text(c, "表", 129.5, 35.2);
    text(c, "扶 養 人 数", 134, 21);

    block(c, 57, 46.5, 103.5, 138, 52, 80, 133.5);
    text(c, "支　　　　　給", 48, 70);
    text(c, "合     計", 134, 62);

    block(c, 105.5, 46.5, 152, 138, 52, 128.5, 133.5);
    text(c, "控　　　　　除", 48, 118);
    text(c, "合     計", 134, 110);

    block(c, 154, 46.5, 200.5, 74, 52, 177, 69);
    text(c, "そ　　の　　他", 48, 166);
    text(c, "合　　　計", 70, 158);

    block(c, 154, 78, 200.5, 83, std::nullopt, 177, std::nullopt);
    text(c, "差引支給額", 79, 157);

    block(c, 154, 84, 200.5, 107.5, 89.5, 177, 102);
    text(c, cash ? "現 金 支 給 額" : "振 込 支 給 額", 85.5, 166);
    text(c, "合　　　計", 103, 158);

    block(c, 154, 123.8, 200.5, 138, std::nullopt, 177, std::nullopt);
    c.setPen(Pen::Thin);
    c.drawLine(159, 123.8, 159, 138);
    c.drawLine(159, 128.5, 200.5, 128.5);
    c.drawLine(159, 133, 200.5, 133);
    c.setPen(Pen::Thick);
    text(c, "累", 127.2, 155);
    text(c, "計", 131.4, 155);
    text(c, "支　給　額", 125, 160);
    text(c, "社会保険料", 129.5, 160);
    text(c, "所　得　税", 134, 160);
}

void gb1150Data(PageCanvas& c, const Slip& s) {
    const PayslipInputs& in = s.in;
    const EmployeeRecord e = s.employee();
    const int formType = in.options.formType;

    c.resetText(Face::Mincho, 12);
    c.drawString(periodTitle(in, false), 35, 14);
    c.setCharSize(10);
    c.drawString(in.period.basicInfo().companyName(), 25, 20);
    c.drawString(e.get(Emp::Text::Name) + sj("  様"), 40, 25);
    c.drawString(s.departmentAndClass(), 40, 29.5);
    const std::vector<std::string> comment = s.comment();
    for (std::size_t i = 0; i < comment.size() && i < 5; ++i)
        c.drawString(comment[i], 115, 15 + 3.8 * static_cast<double>(i));
    c.drawString(in.options.date.eraYear, 141, 36.6);
    c.drawString(in.options.date.month, 159, 36.6);
    c.drawString(in.options.date.day, 168, 36.6);

    // Position i is always row i: an unused position leaves its row empty.
    auto rows = [&](LayoutGroup g, double nameX, double valueX) {
        for (int i = 0; i < PayslipLayout::kPositions[static_cast<std::size_t>(g)]; ++i) {
            const std::string& code = s.activeCode(g, i);
            const std::string name = s.name(g, code);
            if (name.empty() || !s.printed(g, code))
                continue;
            const double y = 54 + 4.27 * i;
            c.drawString(name, nameX, y);
            c.drawString(s.valueText(g, code), valueX, y);
        }
    };
    rows(LayoutGroup::Attendance, 18.5, 43.5);
    c.drawString(sj(e.get(Emp::Byte::TaxColumn) == 1 ? "乙欄" : "甲欄"), 47, 129.2);
    c.drawString(sj(fmt("%2d人", e.get(Emp::Int::Dependents))), 47, 134);
    rows(LayoutGroup::Payment, 58, 84.5);
    c.drawString(amount(in.period.payment(s.slot).get(Payment::Total)), 84.5, 134);
    rows(LayoutGroup::Deduction, 106.5, 133);
    c.drawString(amount(in.period.deduction(s.slot).get(Deduction::Total)), 133, 134);
    rows(LayoutGroup::Other, 155, 181.5);
    c.drawString(amount(s.otherTotal()), 181.5, 69.5);

    const std::string net = amount(netPay(in.period, s.slot, in.layout));
    c.drawString(net, 181.5, 79);
    if (formType != 0) {
        c.drawString(sj(s.cash() ? "現金支給" : "振込支給"), 155, 90);
        c.drawString(net, 181.5, 90);
        c.drawString(net, 181.5, 103);
    } else if (s.cash()) {
        c.drawString(net, 181.5, 109.5);
    } else {
        c.drawString(sj("振込支給"), 155, 90);
        c.drawString(net, 181.5, 90);
        c.drawString(net, 181.5, 103);
    }

    if (in.settings.prnRuikei) {
        const YearToDate ytd = yearToDate(in, s.slot);
        c.drawString(amount(ytd.taxablePay), 181.5, 124.5);
        c.drawString(amount(ytd.socialInsurance), 181.5, 129.2);
        c.drawString(amount(ytd.incomeTax), 181.5, 134);
    }
}

// --- GB1172 -----------------------------------------------------------------

constexpr double kColumn = 20.6;
constexpr double kFirstColumn = 16.5;
constexpr double kRow = 4.2;
constexpr double kItemPoints = 9; // a 10-wide amount text fills a 20.6 mm column at 9 points

void gb1172Band(PageCanvas& c, double top, std::optional<double> divider) {
    const double bottom = top + 6 * kRow;
    for (int i = 0; i < 3; ++i)
        c.fillRect(kFirstColumn, top + 2 * kRow * i, 202, top + 2 * kRow * i + kRow);
    c.setPen(Pen::Thin);
    for (int j = 1; j < 6; ++j)
        c.drawLine(kFirstColumn, top + kRow * j, 202, top + kRow * j);
    for (int k = 0; k < 9; ++k)
        c.drawLine(kFirstColumn + kColumn * k, top, kFirstColumn + kColumn * k, bottom);
    c.setPen(Pen::Thick);
    c.drawRect(181.3, bottom - 2 * kRow, 202, bottom);
    if (divider)
        c.drawLine(kFirstColumn, *divider, 202, *divider);
    c.drawRect(12, top, 202, bottom);
}

void gb1172Frame(PageCanvas& c, bool withComment) {
    c.resetText(Face::Gothic, 10);
    c.setPen(Pen::Thin);
    c.drawRect(12, 13, 95, 34);
    if (withComment)
        c.drawRect(102, 13, 165, 34);
    c.drawRect(182, 15, 202, 28);
    gb1172Band(c, 45, std::nullopt);
    gb1172Band(c, 74.5, std::nullopt);
    gb1172Band(c, 104, 120.8);
}

void gb1172Captions(PageCanvas& c, bool dateCaptions) {
    c.resetText(Face::Gothic, 10);
    text(c, "氏名", 24, 15);
    text(c, "所属", 28, 15);
    struct Side {
        const char* ch;
        double y;
    };
    for (Side side : {Side{"支", 50}, {"給", 61}, {"控", 79.5}, {"除", 90.5}, {"勤", 107}, {"怠", 114}, {"他", 123}})
        text(c, side.ch, side.y, 12.5);
    if (dateCaptions) {
        text(c, "支給日", 37, 112);
        text(c, "年", 37, 140);
        text(c, "月", 37, 149);
        text(c, "日", 37, 158.5);
        c.setPen(Pen::Thin);
        c.drawLine(110, 40.5, 163, 40.5);
    }
}

// One name row of a band: the codes the layout uses, packed from the left.
void gb1172Row(PageCanvas& c, const Slip& s, LayoutGroup g, std::initializer_list<const char*> codes, double y) {
    int k = 0;
    for (const char* utf8 : codes) {
        const std::string code = sj(utf8);
        if (code.size() <= 1 || !s.inLayout(g, code) || !s.printed(g, code))
            continue;
        c.drawString(s.name(g, code), 17 + kColumn * k, y);
        c.drawString(s.valueText(g, code), 20.5 + kColumn * k, y + kRow);
        ++k;
    }
}

// A total: its name at (y, x), its amount 4.2 mm lower and 3.5 mm right.
void gb1172Total(PageCanvas& c, const char* name, std::int64_t value, double y, double x) {
    c.drawString(sj(name), x, y);
    c.drawString(amount(value), x + 3.5, y + kRow);
}

void gb1172Data(PageCanvas& c, const Slip& s, bool withDate) {
    const PayslipInputs& in = s.in;
    const EmployeeRecord e = s.employee();

    c.resetText(Face::Mincho, 12);
    c.drawString(periodTitle(in, true) + sj("明細書"), 15, 14);
    c.setCharSize(10);
    c.drawString(in.period.basicInfo().companyName(), 15, 20);
    c.drawString(e.get(Emp::Text::Name) + sj("  様"), 25, 24);
    c.drawString(s.departmentAndClass(), 25, 28);
    const std::vector<std::string> comment = s.comment();
    for (std::size_t i = 0; i < comment.size() && i < 5; ++i)
        c.drawString(comment[i], 103.5, 14 + 3.8 * static_cast<double>(i));
    if (withDate) {
        c.drawString(in.options.date.eraYear, 124, 36.7);
        c.drawString(in.options.date.month, 144, 36.7);
        c.drawString(in.options.date.day, 153, 36.7);
    }

    c.setCharSize(kItemPoints);
    const PaymentRecord pay = in.period.payment(s.slot);
    const DeductionRecord ded = in.period.deduction(s.slot);
    const LayoutGroup P = LayoutGroup::Payment, D = LayoutGroup::Deduction, A = LayoutGroup::Attendance;
    if (s.bonus) {
        gb1172Row(c, s, P,
                  {"V賞与", "V役員報酬", "F", "F固定手当１", "F固定手当２", "F固定手当３", "V変動手当１", "V変動手当２",
                   "V変動手当３"},
                  45.5);
    } else {
        gb1172Row(c, s, P,
                  {"F基本給", "F役職手当", "F家族手当", "F固定手当１", "F固定手当２", "F固定手当３", "V変動手当１",
                   "V変動手当２", "V変動手当３"},
                  45.5);
        gb1172Row(c, s, P,
                  {"F普通残業手当", "F深夜残業手当", "F休日普通残業", "F休日深夜残業", "F非課税通勤費", "F課税通勤費", "F",
                   "F", "F"},
                  53.9);
        gb1172Row(c, s, P, {"F欠勤控除", "F遅刻早退控除"}, 62.3);
    }
    if (s.inLayout(P, sj("F課税支給合計")))
        gb1172Total(c, "課税支給合計", pay.get(Payment::TaxableTotal), 62.3, 161.2);
    gb1172Total(c, "支給合計", pay.get(Payment::Total), 62.3, 181.8);

    gb1172Row(c, s, D,
              {"F健康保険料", "F介護保険料", "F厚生年金保険", "F厚生年金基金", "F雇用保険料",
               "F子育て支援金"},
              75);
    gb1172Row(c, s, D, {"F固定控除１", "F固定控除２", "F固定控除３", "V変動控除１", "V変動控除２", "V変動控除３"}, 83.4);
    // Only the taxes here, with the year-end settlement of the income tax:
    // the fixed and variable deductions have their own row above and are
    // never printed twice.
    gb1172Row(c, s, D, {"F所得税", s.bonus ? "F" : "F住民税", "F年調過不足"}, 91.8);
    if (s.inLayout(D, sj("F社会保険料計")))
        gb1172Total(c, "社会保険料計", ded.get(Deduction::SocialInsuranceTotal), 83.4, 140.6);
    if (s.inLayout(D, sj("F社保控除後計")))
        gb1172Total(c, "社保控除後計", ded.get(Deduction::AfterSocialInsurance), 83.4, 161.2);
    gb1172Total(c, "控除合計", ded.get(Deduction::Total), 91.8, 181.8);

    gb1172Row(c, s, A,
              {"F所定労働日数", "V出勤日数", "V休日出勤日数", "V有休日数", "V欠勤日数", "V特別休暇日数", "V遅刻早退回数",
               "V遅刻早退時間", "F"},
              104.5);
    gb1172Row(c, s, A,
              {"F所定労働時間", "V実働時間", "V普通残業時間", "V深夜残業時間", "V休日普通残業", "V休日深夜残業", "F", "F",
               "F"},
              112.9);
    if (s.inLayout(A, sj("V有休残日数"))) {
        c.drawString(s.name(A, sj("V有休残日数")), 161.2, 112.9);
        c.drawString(s.valueText(A, sj("V有休残日数")), 161.2 + 3.5, 112.9 + kRow);
    }
    gb1172Row(c, s, LayoutGroup::Other, {"Vその他１", "Vその他２", "Vその他３"}, 121.3);
    gb1172Total(c, "その他合計", s.otherTotal(), 121.3, 99.4);
    gb1172Total(c, "差引支給額", netPay(in.period, s.slot, in.layout), 121.3, 181.8);
}

} // namespace

bool isGb1172(int formType) { return formType >= 4; }
bool isPreprinted(int formType) { return formType == 0 || formType == 4; }
bool isB5(int formType) { return formType == 1 || formType == 5; }

int payslipsPerSheet(int formType) {
    switch (formType) {
    case 1:
    case 2:
    case 5:
    case 6:
        return 1;
    default:
        return 2;
    }
}

int payslipSheetCount(int formType, int persons) {
    if (payslipsPerSheet(formType) == 1)
        return persons;
    return (persons - 1) / 2 + 1; // truncating: one sheet even for none
}

std::vector<std::pair<int, int>> payslipSheets(int formType, const std::vector<int>& slots) {
    std::vector<std::pair<int, int>> sheets;
    if (payslipsPerSheet(formType) == 1) {
        for (int s : slots)
            sheets.emplace_back(s, 0);
        return sheets;
    }
    for (std::size_t i = 0; i < slots.size(); i += 2)
        sheets.emplace_back(slots[i], i + 1 < slots.size() ? slots[i + 1] : 0);
    return sheets;
}

namespace {

// The current period's place in the year: its pay date, or for a salary
// month its pay month with the printed day. None for a bonus without a date.
std::optional<Date> yearToDateCutoff(int current, const EraYear& era, const FileHeader& header,
                                     const BasicInfo& currentInfo, int printedDay) {
    const std::optional<Date> paid = periodPayDate(current, era, currentInfo, header);
    if (current > 12)
        return paid;
    if (paid)
        return Date{paid->year, paid->month, printedDay};
    const std::optional<int> year = gregorianYear(era.eraName, era.year);
    return Date{year.value_or(0), current, printedDay};
}

// December of the calendar year before, when it was paid in the following
// month and so may belong to this year.
bool readPreviousDecember(const PayslipInputs& in, PeriodBlock& block) {
    if (in.readPreviousDecember)
        return in.readPreviousDecember(block);
    const std::filesystem::path file = previousYearFile(in.yearlyFile);
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec) || !readHeader(file).saved(12))
        return false;
    readBasicInfo(file, 12, block);
    if (block.basicInfo().get(BasicInfo::Int::PaydayNextMonth) != 1)
        return false;
    loadPeriod(file, 12, block);
    return true;
}

} // namespace

std::vector<int> yearToDatePeriods(int current, const EraYear& era, const FileHeader& header,
                                   const BasicInfo& currentInfo, int printedDay,
                                   const SalaryPayDate& salaryPayDate) {
    std::vector<int> periods;
    const std::optional<Date> cutoff = yearToDateCutoff(current, era, header, currentInfo, printedDay);
    if (!cutoff)
        return periods;
    const int fileYear = gregorianYear(era.eraName, era.year).value_or(0);
    const auto salaryPaid = [&](int month) {
        return salaryPayDate(month).value_or(Date{fileYear, month, 0});
    };
    if (current <= 12) {
        for (int m = 1; m < current; ++m)
            if (salaryPaid(m).year == cutoff->year)
                periods.push_back(m);
    } else {
        // A later salary month is never paid before a bonus of this month.
        for (int m = 1; m <= std::min(cutoff->month, 12); ++m)
            if (const Date paid = salaryPaid(m); paid.year == cutoff->year && paid <= *cutoff)
                periods.push_back(m);
    }
    for (int b = 13; b <= 15; ++b) {
        if (b == current)
            continue;
        const std::optional<Date> paid = periodPayDate(b, era, currentInfo, header);
        if (!paid || paid->year != cutoff->year)
            continue;
        // Bonuses of the same month as a bonus are left to themselves.
        if (current <= 12 ? *paid <= *cutoff : paid->month < cutoff->month)
            periods.push_back(b);
    }
    return periods;
}

bool yearToDateCountsPreviousDecember(const Date& decemberPaid, int current, const EraYear& era,
                                      const FileHeader& header, const BasicInfo& currentInfo) {
    const std::optional<Date> cutoff = yearToDateCutoff(current, era, header, currentInfo, 31);
    return cutoff && decemberPaid.year == cutoff->year && (current <= 12 || decemberPaid <= *cutoff);
}

YearToDate yearToDate(const PayslipInputs& in, int slot) {
    YearToDate ytd;
    auto add = [&ytd](const PeriodBlock& block, int s) {
        ytd.taxablePay += block.payment(s).get(Payment::TaxableTotal);
        ytd.socialInsurance += block.deduction(s).get(Deduction::SocialInsuranceTotal);
        ytd.incomeTax += block.deduction(s).get(Deduction::IncomeTax);
    };
    add(in.period, slot);

    const std::string recordId = in.period.employee(slot).get(Emp::Text::RecordId);
    if (recordId.empty())
        return ytd;
    auto read = [&in](int p, PeriodBlock& block) {
        if (in.readStoredPeriod)
            in.readStoredPeriod(p, block);
        else
            loadPeriod(in.yearlyFile, p, block);
    };
    // Each stored period is read once, also when its pay date was consulted.
    std::array<std::unique_ptr<PeriodBlock>, kPeriodCount + 1> blocks;
    auto block = [&](int p) -> const PeriodBlock& {
        auto& b = blocks[static_cast<std::size_t>(p)];
        if (!b) {
            b = std::make_unique<PeriodBlock>();
            read(p, *b);
        }
        return *b;
    };
    auto salaryPayDate = [&](int month) {
        return periodPayDate(month, in.era, block(month).basicInfo(), in.header);
    };
    int printedDay = 31;
    try {
        printedDay = parseInteger(in.options.date.day);
    } catch (const std::exception&) {
        // A day that is no number counts every bonus of the month.
    }
    auto addRecord = [&](const PeriodBlock& b) {
        for (int s = 1; s <= kSlotCount; ++s) {
            if (b.employee(s).get(Emp::Text::RecordId) == recordId) {
                add(b, s);
                break;
            }
        }
    };
    const BasicInfo currentInfo = in.period.basicInfo();
    for (int p : yearToDatePeriods(in.currentPeriod, in.era, in.header, currentInfo, printedDay, salaryPayDate))
        addRecord(block(p));

    PeriodBlock december;
    if (readPreviousDecember(in, december)) {
        const std::optional<int> year = gregorianYear(in.era.eraName, in.era.year);
        const std::optional<EraYear> era = year ? eraOf(Date{*year - 1, 12, 31}) : std::nullopt;
        const std::optional<Date> paid =
            era ? periodPayDate(12, *era, december.basicInfo(), FileHeader{}) : std::nullopt;
        if (paid && yearToDateCountsPreviousDecember(*paid, in.currentPeriod, in.era, in.header, currentInfo))
            addRecord(december);
    }
    return ytd;
}

void renderPayslip(PageCanvas& canvas, const PayslipInputs& in, int slot) {
    const Slip slip(in, slot);
    const int formType = in.options.formType;
    if (!isGb1172(formType)) {
        if (!isPreprinted(formType))
            gb1150Frame(canvas, slip.cash());
        gb1150Data(canvas, slip);
        return;
    }
    const bool plain = !isPreprinted(formType);
    if (plain)
        gb1172Frame(canvas, !slip.comment().empty());
    gb1172Captions(canvas, plain);
    gb1172Data(canvas, slip, plain);
}

void renderBlankForm(PageCanvas& canvas, bool gb1172) {
    DrawingState& st = canvas.state();
    for (double y : {0.0, kSecondPayslip}) {
        st.layoutOffsetX = 0;
        st.layoutOffsetY = y;
        if (gb1172) {
            gb1172Frame(canvas, true);
            gb1172Captions(canvas, true);
        } else {
            gb1150Frame(canvas, false);
        }
    }
    st.layoutOffsetY = 0;
}

void renderPayslipSheet(PageCanvas& canvas, const PayslipInputs& in, int first, int second) {
    DrawingState& st = canvas.state();
    const double baseX = isB5(in.options.formType) ? kB5ShiftX : 0.0;
    const double baseY = isB5(in.options.formType) ? kB5ShiftY : kA4ShiftY;
    st.layoutOffsetX = baseX;
    st.layoutOffsetY = baseY;
    if (first >= 1)
        renderPayslip(canvas, in, first);
    if (second >= 1) {
        st.layoutOffsetY = baseY + kSecondPayslip + (in.options.wholePagePreview ? kPreviewExtra : 0.0);
        renderPayslip(canvas, in, second);
    }
    st.layoutOffsetX = 0;
    st.layoutOffsetY = 0;
}

} // namespace paydesk::report
