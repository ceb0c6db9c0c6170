#include "YearEndReports.h"

#include "Codec.h"
#include "InputHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace paydesk::report {
namespace {

// Limits of 令和8年分 that sort the family on the slip.
constexpr std::int64_t kDependentIncomeLimit = 620'000;
constexpr std::int64_t kSpecifiedRelativeLimit = 1'230'000;
constexpr std::int64_t kWithholdingSpouseLimit = 950'000; // 源泉控除対象配偶者
constexpr int kFamilyLines = 4; // lines per list on the slip; the rest go to 摘要

std::string yen(std::int64_t v) {
    return formatAmount(0, v);
}

// A refund as the ledgers print it: △ before the amount.
std::string signedYen(std::int64_t v) {
    return v < 0 ? "△" + yen(-v) : yen(v);
}

std::string number(std::int64_t v) {
    return std::to_string(v);
}

// "令和8年分" of the tax year.
std::string yearTitle(int taxYear) {
    return formatEraDate("ggge'年分'", Date{taxYear, 12, 31});
}

std::string eraDate(const Date& d) {
    return formatEraDate("ggge'年'm'月'd'日'", d);
}

bool inYear(const std::optional<Date>& d, int year) {
    return d && d->year == year;
}

// Drawing in UTF-8 at an origin: the one place where the report's text
// becomes the canvas's code page 932.
class Ink {
public:
    Ink(PageCanvas& canvas, double x0, double y0) : c_(canvas), x0_(x0), y0_(y0) {}

    void font(double points, Face face = Face::Mincho) {
        points_ = points;
        c_.resetText(face, points);
    }
    double height() const { return c_.state().charHeight; }
    double width(std::string_view utf8) const {
        return static_cast<double>(toCp932(utf8).size()) * c_.pitch();
    }

    void text(std::string_view utf8, double x, double y) {
        c_.drawString(toCp932(utf8), x0_ + x, y0_ + y);
    }
    void right(std::string_view utf8, double r, double y) { text(utf8, r - width(utf8), y); }
    void centre(std::string_view utf8, double l, double r, double y) {
        text(utf8, (l + r - width(utf8)) / 2, y);
    }
    // Shrinks the text to fit the width, then restores the size.
    void fit(std::string_view utf8, double x, double y, double maxWidth, bool alignRight = false) {
        const double points = points_;
        const double w = width(utf8);
        if (w > maxWidth && w > 0)
            c_.setCharSize(points * maxWidth / w);
        if (alignRight)
            right(utf8, x + maxWidth, y);
        else
            text(utf8, x, y);
        c_.setCharSize(points);
    }
    // Text vertically centred in a cell from top to bottom.
    double middle(double top, double bottom) const { return (top + bottom - height()) / 2; }
    void cellLeft(std::string_view utf8, double l, double r, double t, double b) {
        fit(utf8, l + 0.6, middle(t, b), r - l - 1.2);
    }
    void cellRight(std::string_view utf8, double l, double r, double t, double b) {
        fit(utf8, l + 0.6, middle(t, b), r - l - 1.2, true);
    }
    void cellCentre(std::string_view utf8, double l, double r, double t, double b) {
        const double w = width(utf8);
        if (w > r - l - 1.2)
            cellLeft(utf8, l, r, t, b);
        else
            centre(utf8, l, r, middle(t, b));
    }

    void line(double x1, double y1, double x2, double y2, Pen pen = Pen::Thin) {
        c_.setPen(pen);
        c_.drawLine(x0_ + x1, y0_ + y1, x0_ + x2, y0_ + y2);
    }
    void rect(double l, double t, double r, double b, Pen pen = Pen::Thin) {
        c_.setPen(pen);
        c_.drawRect(x0_ + l, y0_ + t, x0_ + r, y0_ + b);
    }
    void fill(double l, double t, double r, double b) {
        c_.fillRect(x0_ + l, y0_ + t, x0_ + r, y0_ + b);
    }
    // Vertical dividers at the xs between top and bottom.
    void dividers(const std::vector<double>& xs, double t, double b) {
        for (double x : xs)
            line(x, t, x, b);
    }

    // The text in lines that fit the width, broken after a blank where one
    // fits and never inside a double-byte character.
    std::vector<std::string> wrap(std::string_view utf8, double maxWidth) const {
        const std::string cp = toCp932(utf8);
        const auto perLine =
            static_cast<std::size_t>(std::max(2.0, std::floor(maxWidth / c_.pitch())));
        std::vector<std::string> lines;
        std::string_view rest = cp;
        while (!rest.empty()) {
            std::size_t n = byteLimitedLength(rest, perLine);
            if (n < rest.size()) {
                const std::size_t blank = rest.substr(0, n).rfind(' ');
                if (blank != std::string_view::npos && blank > n / 2)
                    n = blank + 1;
            }
            std::string piece(rest.substr(0, n));
            while (!piece.empty() && piece.back() == ' ')
                piece.pop_back();
            lines.push_back(fromCp932(piece));
            rest.remove_prefix(n);
        }
        return lines;
    }

private:
    PageCanvas& c_;
    double x0_, y0_;
    double points_ = 10;
};

std::string nameOf(const YearEndEmployee& e) {
    return fromCp932(e.pay.name);
}
std::string codeOf(const YearEndEmployee& e) {
    return fromCp932(e.pay.code);
}

bool left(const YearEndEmployee& e) {
    return inYear(e.leftOn, e.taxYear);
}

} // namespace

std::int64_t slipPay(const YearEndEmployee& e) {
    if (e.result.adjusted)
        return e.result.b07;
    std::int64_t sum = 0;
    for (const PayLine& line : e.pay.lines)
        sum += line.taxablePay;
    return sum;
}

std::int64_t slipTax(const YearEndEmployee& e) {
    if (e.result.adjusted)
        return e.result.b26;
    std::int64_t sum = 0;
    for (const PayLine& line : e.pay.lines)
        sum += line.incomeTax;
    return sum;
}

// --- 源泉徴収簿 --------------------------------------------------------------

std::optional<double> bonusRatePercent(const PayLine& line) {
    if (line.afterSocial <= 0)
        return std::nullopt;
    // Whole thousandths of a percent, rounded half up: the rate tables print three decimals.
    const auto thousandths =
        (line.incomeTax * 100'000 * 2 + line.afterSocial) / (line.afterSocial * 2);
    return static_cast<double>(thousandths) / 1000.0;
}

namespace {

constexpr double kLedgerLeft = 15, kLedgerRight = 195;

void ledgerHeader(Ink& ink, const YearEndEmployee& e) {
    ink.font(14, Face::Gothic);
    ink.centre(yearTitle(e.taxYear) + "　給与所得に対する源泉徴収簿", kLedgerLeft, kLedgerRight,
               10);

    const double t = 20, m = 27, b = 34;
    ink.rect(kLedgerLeft, t, kLedgerRight, b, Pen::Thick);
    ink.line(kLedgerLeft, m, kLedgerRight, m);
    const std::vector<double> xs{33, 90, 108, 140, 160};
    ink.dividers(xs, t, b);
    ink.font(7);
    ink.cellLeft("氏名", kLedgerLeft, 33, t, m);
    ink.cellLeft("住所", kLedgerLeft, 33, m, b);
    ink.cellLeft("生年月日", 90, 108, t, m);
    ink.cellLeft("社員コード", 90, 108, m, b);
    ink.cellLeft("扶養控除等申告書", 140, 160, t, m);
    ink.cellLeft("税額表", 140, 160, m, b);
    ink.font(9);
    ink.cellLeft(nameOf(e), 33, 90, t, m);
    ink.cellLeft(e.declarations.addressOnJan1, 33, 90, m, b);
    ink.cellLeft(e.birthDate ? eraDate(*e.birthDate) : "", 108, 140, t, m);
    ink.cellLeft(codeOf(e) + (e.position.empty() ? "" : "　" + e.position), 108, 140, m, b);
    ink.cellLeft(e.declarations.dependentsFormFiled ? "提出あり" : "提出なし", 160, kLedgerRight, t,
                 m);
    bool otsu = !e.declarations.dependentsFormFiled;
    for (const PayLine& line : e.pay.lines)
        otsu = otsu || line.otsu;
    ink.cellLeft(otsu ? "乙" : "甲", 160, kLedgerRight, m, b);
}

// Sums of one pay table.
struct LineSums {
    std::int64_t pay = 0, social = 0, after = 0, tax = 0, settle = 0;
};

// One table of pay lines of the 源泉徴収簿: the heading, a row per line whose
// kind matches, the 計 row and the frame. The first five columns (月区分,
// 支給月日, 総支給金額, 社会保険料等, 控除後) and the last two (算出税額,
// 差引徴収税額) are the same in both tables; the cells between them are the
// caller's, as are their sums. Returns the bottom of the table.
double payTable(Ink& ink, const YearEndEmployee& e, double top, bool bonus, const char* title,
                const std::vector<double>& xs, const std::array<const char*, 9>& heads,
                const std::function<void(const PayLine&, double y, double b)>& middleCells,
                const std::function<void(const LineSums&, double y, double b)>& middleSums) {
    const double rowH = 5.6, headH = 8;
    ink.font(8, Face::Gothic);
    ink.text(title, kLedgerLeft, top - 4);
    ink.fill(kLedgerLeft, top, kLedgerRight, top + headH);
    ink.font(5.5);
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const std::vector<std::string> parts = ink.wrap(heads[i], xs[i + 1] - xs[i] - 1);
        const double y0 =
            top + (headH - static_cast<double>(parts.size()) * (ink.height() + 0.3)) / 2;
        for (std::size_t k = 0; k < parts.size(); ++k)
            ink.centre(parts[k], xs[i], xs[i + 1],
                       y0 + static_cast<double>(k) * (ink.height() + 0.3));
    }
    double y = top + headH;
    LineSums sums;
    ink.font(8);
    for (const PayLine& line : e.pay.lines) {
        if (line.bonus != bonus)
            continue;
        const double b = y + rowH;
        ink.line(kLedgerLeft, b, kLedgerRight, b);
        ink.cellCentre(number(line.payDate.month) + "月", xs[0], xs[1], y, b);
        ink.cellCentre(number(line.payDate.month) + "/" + number(line.payDate.day), xs[1], xs[2], y,
                       b);
        ink.cellRight(yen(line.taxablePay), xs[2], xs[3], y, b);
        ink.cellRight(yen(line.socialInsurance), xs[3], xs[4], y, b);
        ink.cellRight(yen(line.afterSocial), xs[4], xs[5], y, b);
        middleCells(line, y, b);
        ink.cellRight(signedYen(line.incomeTax + line.settlement), xs[8], xs[9], y, b);
        sums.pay += line.taxablePay;
        sums.social += line.socialInsurance;
        sums.after += line.afterSocial;
        sums.tax += line.incomeTax;
        sums.settle += line.settlement;
        y = b;
    }
    const double b = y + rowH;
    ink.font(8, Face::Gothic);
    ink.cellCentre("計", xs[0], xs[2], y, b);
    ink.cellRight(yen(sums.pay), xs[2], xs[3], y, b);
    ink.cellRight(yen(sums.social), xs[3], xs[4], y, b);
    ink.cellRight(yen(sums.after), xs[4], xs[5], y, b);
    middleSums(sums, y, b);
    ink.cellRight(signedYen(sums.tax + sums.settle), xs[8], xs[9], y, b);
    ink.line(kLedgerLeft, y, kLedgerRight, y, Pen::Thick);
    ink.line(kLedgerLeft, top + headH, kLedgerRight, top + headH);
    std::vector<double> inner(xs.begin() + 1, xs.end() - 1);
    ink.dividers(inner, top, b);
    ink.rect(kLedgerLeft, top, kLedgerRight, b, Pen::Thick);
    return b;
}

double salaryTable(Ink& ink, const YearEndEmployee& e, double top) {
    const std::vector<double> xs{kLedgerLeft, 27, 45, 67, 89, 111, 123, 143, 169, kLedgerRight};
    const std::array<const char*, 9> heads{"月区分",
                                           "支給月日",
                                           "総支給金額",
                                           "社会保険料等の控除額",
                                           "社会保険料等控除後の給与等の金額",
                                           "扶養親族等の数",
                                           "算出税額",
                                           "年末調整による過不足税額",
                                           "差引徴収税額"};
    return payTable(
        ink, e, top, false, "給料・手当等", xs, heads,
        [&](const PayLine& line, double y, double b) {
            ink.cellCentre(line.otsu ? "乙" : number(line.dependents) + "人", xs[5], xs[6], y, b);
            ink.cellRight(yen(line.incomeTax), xs[6], xs[7], y, b);
            if (line.settlement != 0)
                ink.cellRight(signedYen(line.settlement), xs[7], xs[8], y, b);
        },
        [&](const LineSums& sums, double y, double b) {
            ink.cellRight(yen(sums.tax), xs[6], xs[7], y, b);
            ink.cellRight(signedYen(sums.settle), xs[7], xs[8], y, b);
        });
}

double bonusTable(Ink& ink, const YearEndEmployee& e, double top) {
    const std::vector<double> xs{kLedgerLeft, 27, 45, 67, 89, 111, 135, 151, 173, kLedgerRight};
    const std::array<const char*, 9> heads{"月区分",
                                           "支給月日",
                                           "総支給金額",
                                           "社会保険料等の控除額",
                                           "社会保険料等控除後の金額",
                                           "前月の社会保険料等控除後の給与等の金額",
                                           "算出率",
                                           "算出税額",
                                           "差引徴収税額"};
    return payTable(
        ink, e, top, true, "賞与等", xs, heads,
        [&](const PayLine& line, double y, double b) {
            ink.cellRight(yen(line.previousAfterSocial), xs[5], xs[6], y, b);
            if (const std::optional<double> rate = bonusRatePercent(line)) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.3f%%", *rate);
                ink.cellRight(buf, xs[6], xs[7], y, b);
            }
            ink.cellRight(yen(line.incomeTax), xs[7], xs[8], y, b);
        },
        [&](const LineSums& sums, double y, double b) { ink.cellRight(yen(sums.tax), xs[7], xs[8], y, b); });
}

struct BoxRow {
    std::string label;
    std::int64_t amount;
};

// Rows of label and amount in a framed column.
void boxColumn(Ink& ink, const std::vector<BoxRow>& rows, double l, double r, double top,
               double rowH) {
    const double amountLeft = r - 26;
    double y = top;
    for (const BoxRow& row : rows) {
        ink.font(7);
        ink.cellLeft(row.label, l, amountLeft, y, y + rowH);
        ink.font(8);
        ink.cellRight(yen(row.amount), amountLeft, r, y, y + rowH);
        y += rowH;
        if (y < top + rowH * static_cast<double>(rows.size()) - 0.01)
            ink.line(l, y, r, y);
    }
    ink.line(amountLeft, top, amountLeft, y);
    ink.rect(l, top, r, y, Pen::Thick);
}

void yearEndBlock(Ink& ink, const YearEndEmployee& e, double top) {
    const YearEndResult& r = e.result;
    ink.font(8, Face::Gothic);
    ink.text("年末調整", kLedgerLeft, top - 4);
    std::int64_t salaryPay = 0, salaryTax = 0, bonusPay = 0, bonusTax = 0, settled = 0;
    for (const PayLine& line : e.pay.lines) {
        (line.bonus ? bonusPay : salaryPay) += line.taxablePay;
        (line.bonus ? bonusTax : salaryTax) += line.incomeTax;
        settled += line.settlement;
    }
    std::vector<BoxRow> split{{"給料・手当等　金額", salaryPay},
                              {"給料・手当等　税額", salaryTax},
                              {"賞与等　金額", bonusPay},
                              {"賞与等　税額", bonusTax}};
    const PreviousEmployer& prev = e.declarations.previous;
    if (prev.present) {
        split.push_back({"前職分　金額", prev.pay});
        split.push_back({"前職分　社会保険料等", prev.socialInsurance});
        split.push_back({"前職分　税額", prev.withheld});
    }
    const double rowH = 5.4;
    if (!r.adjusted) {
        boxColumn(ink, split, kLedgerLeft, 100, top, rowH);
        ink.font(9, Face::Gothic);
        ink.text("年末調整をしていません。", 106, top + 1);
        ink.font(8);
        const std::vector<std::string> why = ink.wrap(r.notAdjustedWhy, kLedgerRight - 106);
        for (std::size_t i = 0; i < why.size(); ++i)
            ink.text(why[i], 106, top + 6 + static_cast<double>(i) * 4);
        return;
    }
    std::vector<BoxRow> left = split;
    left.insert(left.end(), {{"(7) 給与等の総額", r.b07},
                             {"(8) 徴収税額の合計", r.b08},
                             {"(9) 給与所得控除後の給与等の金額", r.b09},
                             {"(10) 所得金額調整控除額", r.b10},
                             {"(11) 給与所得控除後の給与等の金額（調整控除後）", r.b11},
                             {"(12) 社会保険料等控除額（給与等から控除分）", r.b12},
                             {"(13) 社会保険料控除額（申告分）", r.b13}});
    std::vector<BoxRow> right{{"(14) 小規模企業共済等掛金控除額", r.b14},
                              {"(15) 生命保険料控除額", r.b15},
                              {"(16) 地震保険料控除額", r.b16},
                              {"(17) 配偶者（特別）控除額", r.b17},
                              {"(18) 特定親族特別控除額", r.b18},
                              {"(19) 扶養控除額及び障害者等の控除額", r.b19},
                              {"(20) 基礎控除額", r.b20},
                              {"(21) 所得控除額の合計額", r.b21},
                              {"(22) 差引課税給与所得金額（千円未満切捨て）", r.b22},
                              {"(23) 算出所得税額", r.b23},
                              {"(24) 住宅借入金等特別控除額", r.b24},
                              {"(25) 年調所得税額", r.b25},
                              {"(26) 年調年税額（百円未満切捨て）", r.b26}};
    if (r.b27 < 0)
        right.push_back({"(27) 差引超過額", -r.b27});
    else
        right.push_back({"(27) 差引不足額", r.b27});
    // How the difference is settled: through this year's pay lines, the rest carried on.
    if (r.b27 < 0) {
        right.push_back({"超過額のうち本年中に還付する金額",
                         std::min(-r.b27, std::max<std::int64_t>(0, -settled))});
        right.push_back({"超過額のうち翌年に還付する金額",
                         -r.b27 - std::min(-r.b27, std::max<std::int64_t>(0, -settled))});
    } else if (r.b27 > 0) {
        right.push_back({"不足額のうち本年最終給与から徴収する金額",
                         std::min(r.b27, std::max<std::int64_t>(0, settled))});
        right.push_back({"不足額のうち翌年に繰り越して徴収する金額",
                         r.b27 - std::min(r.b27, std::max<std::int64_t>(0, settled))});
    }
    boxColumn(ink, left, kLedgerLeft, 103, top, rowH);
    boxColumn(ink, right, 107, kLedgerRight, top, rowH);
}

} // namespace

void renderWithholdingLedger(PageCanvas& canvas, const YearEndEmployee& e) {
    Ink ink(canvas, 0, 0);
    ledgerHeader(ink, e);
    double y = salaryTable(ink, e, 42);
    y = bonusTable(ink, e, y + 10);
    yearEndBlock(ink, e, y + 10);
}

// --- 源泉徴収票 ---------------------------------------------------------------

SlipFamily slipFamily(const YearEndEmployee& e, const IncomeOf& incomeOf) {
    SlipFamily family;
    const EmployeeDeclarations& d = e.declarations;
    if (d.spouse && e.result.b17 > 0)
        family.spouse = SlipPerson{d.spouse->name, d.spouse->individualNumber,
                                   d.spouse->nonResident != NonResident::No, false};
    std::vector<SlipPerson> specified;
    for (const Relative& r : d.relatives) {
        const SlipPerson person{r.name, r.individualNumber, r.nonResident != NonResident::No,
                                false};
        const std::int64_t income = incomeOf(r);
        const std::optional<int> age =
            r.birthDate ? std::optional<int>(ageAtYearEnd(*r.birthDate, e.taxYear))
                        : std::nullopt;
        if (income <= kDependentIncomeLimit) {
            (age && *age < 16 ? family.under16 : family.dependents).push_back(person);
        } else if (r.specifiedRelative && age && *age >= 19 && *age <= 22 &&
                   income <= kSpecifiedRelativeLimit) {
            specified.push_back(person);
            specified.back().specifiedRelative = true;
        }
    }
    family.dependents.insert(family.dependents.end(), specified.begin(), specified.end());
    return family;
}

std::vector<std::string> slipRemarks(const YearEndEmployee& e, const SlipFamily& family,
                                     SlipCopy copy) {
    std::vector<std::string> lines;
    const PreviousEmployer& p = e.declarations.previous;
    if (e.result.adjusted && p.present) {
        std::string text = "前職 " + p.name;
        if (!p.address.empty())
            text += " " + p.address;
        text += " 支払金額" + yen(p.pay) + "円 社会保険料" + yen(p.socialInsurance) +
                "円 源泉徴収税額" + yen(p.withheld) + "円";
        if (p.leftOn)
            text += " " + eraDate(*p.leftOn) + "退職";
        lines.push_back(text);
    }
    const bool numbers = copy != SlipCopy::Employee;
    auto beyond = [&](const std::vector<SlipPerson>& people, const char* label) {
        for (std::size_t i = kFamilyLines; i < people.size(); ++i) {
            std::string text = std::string(label) + number(static_cast<std::int64_t>(i + 1)) + " " +
                               people[i].name;
            if (people[i].specifiedRelative)
                text += "（特親）";
            if (numbers && !people[i].individualNumber.empty())
                text += " " + people[i].individualNumber;
            lines.push_back(text);
        }
    };
    beyond(family.dependents, "控除対象扶養親族");
    beyond(family.under16, "16歳未満の扶養親族");
    return lines;
}

namespace {

void slipFrameLabel(Ink& ink, std::string_view utf8, double l, double r, double t, double b) {
    // A caption down the left edge of a block, one character per line.
    std::vector<std::string> chars;
    const std::string cp = toCp932(utf8);
    for (std::size_t i = 0; i < cp.size();) {
        const std::size_t n =
            isLeadByte(static_cast<unsigned char>(cp[i])) && i + 1 < cp.size() ? 2 : 1;
        chars.push_back(fromCp932(cp.substr(i, n)));
        i += n;
    }
    ink.fill(l, t, r, b);
    const double step =
        std::min(ink.height() + 0.2, (b - t - 0.6) / static_cast<double>(chars.size()));
    const double y0 = (t + b - step * static_cast<double>(chars.size())) / 2;
    for (std::size_t i = 0; i < chars.size(); ++i)
        ink.centre(chars[i], l, r, y0 + step * static_cast<double>(i));
}

// A header band of captions over value cells.
void captionRow(Ink& ink, const std::vector<double>& xs, const std::vector<std::string>& captions,
                double t, double b, double points = 3.8) {
    ink.fill(xs.front(), t, xs.back(), b);
    ink.font(points);
    for (std::size_t i = 0; i + 1 < xs.size() && i < captions.size(); ++i)
        ink.cellCentre(captions[i], xs[i], xs[i + 1], t, b);
}

std::string copyLabel(SlipCopy copy) {
    switch (copy) {
    case SlipCopy::TaxOffice:
        return "（税務署提出用）";
    case SlipCopy::Employee:
        return "（受給者交付用）";
    case SlipCopy::Municipality:
        return "（市区町村提出用）";
    }
    return {};
}

std::string personNumber(const SlipPerson& p, bool shown) {
    return shown ? p.individualNumber : std::string();
}

} // namespace

void renderWithholdingSlip(PageCanvas& canvas, const YearEndEmployee& e, const SlipFamily& family,
                           const EmployerYearEnd& employer, SlipCopy copy, double x, double y) {
    Ink ink(canvas, x, y);
    const YearEndResult& r = e.result;
    const EmployeeDeclarations& d = e.declarations;
    const bool adjusted = r.adjusted;
    // The employee's copy shows no individual number, his own or his family's.
    const bool numbers = copy != SlipCopy::Employee;
    constexpr double L = 4, R = 101;

    // Title.
    ink.font(7, Face::Gothic);
    ink.centre(yearTitle(e.taxYear) + (copy == SlipCopy::Municipality
                                           ? "　給与支払報告書（個人別明細書）"
                                           : "　給与所得の源泉徴収票"),
               L, R, 2.5);
    ink.font(4.5);
    ink.text(copyLabel(copy), L, 3.0);

    // 支払を受ける者.
    double t = 7, b = 23;
    slipFrameLabel(ink, "支払を受ける者", L, 8, t, b);
    ink.rect(L, t, R, b, Pen::Thick);
    ink.line(62, t, 62, b);
    ink.font(3.8);
    ink.text("住所又は居所", 8.8, t + 0.5);
    ink.font(6);
    const std::vector<std::string> address = ink.wrap(d.addressOnJan1, 62 - 9.6);
    for (std::size_t i = 0; i < address.size() && i < 3; ++i)
        ink.text(address[i], 9.2, t + 3 + static_cast<double>(i) * 2.6);
    const std::vector<double> rows{t, t + 3.5, t + 7, t + 10.5, b};
    for (std::size_t i = 1; i + 1 < rows.size(); ++i)
        ink.line(62, rows[i], R, rows[i]);
    ink.line(75, t, 75, t + 10.5);
    const std::array<const char*, 3> heads{"（受給者番号）", "（個人番号）", "（役職名）"};
    for (std::size_t i = 0; i < heads.size(); ++i) {
        ink.font(3.8);
        ink.cellLeft(heads[i], 62, 75, rows[i], rows[i + 1]);
    }
    ink.font(5.5);
    ink.cellLeft(codeOf(e), 75, R, rows[0], rows[1]);
    if (numbers)
        ink.cellLeft(d.individualNumber, 75, R, rows[1], rows[2]);
    else
        ink.fill(75, rows[1], R, rows[2]);
    ink.cellLeft(e.position, 75, R, rows[2], rows[3]);
    ink.font(3.8);
    ink.text("氏名", 62.6, rows[3] + 0.4);
    ink.fit("（フリガナ）" + e.nameReading, 68, rows[3] + 0.4, R - 68.6);
    ink.font(7);
    ink.cellLeft(nameOf(e), 66, R, rows[3] + 1.5, b);

    // Amounts.
    t = 24, b = 32;
    double m = 27;
    std::vector<double> xs{L, 15, 37, 62, 82, R};
    captionRow(ink, xs,
               {"種別", "支払金額", "給与所得控除後の金額（調整控除後）", "所得控除の額の合計額",
                "源泉徴収税額"},
               t, m);
    ink.font(5.5);
    ink.cellCentre("給料・賞与", xs[0], xs[1], m, b);
    ink.font(6.5);
    ink.cellRight(yen(slipPay(e)), xs[1], xs[2], m, b);
    if (adjusted) {
        ink.cellRight(yen(r.b11), xs[2], xs[3], m, b);
        ink.cellRight(yen(r.b21), xs[3], xs[4], m, b);
    }
    ink.cellRight(yen(slipTax(e)), xs[4], xs[5], m, b);
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(L, m, R, m);
    ink.rect(L, t, R, b, Pen::Thick);

    // Spouse and the counts.
    t = 33, m = 36.5;
    double m2 = 39, bb = 43;
    xs = {L, 19, 35, 63, 72, 91, R};
    captionRow(ink, xs,
               {"（源泉・特別）控除対象配偶者の有無等", "配偶者（特別）控除の額",
                "控除対象扶養親族の数（配偶者を除く。）", "16歳未満扶養親族の数",
                "障害者の数（本人を除く。）", "非居住者である親族の数"},
               t, m, 3.4);
    const std::vector<double> sub{L, 9, 14, 19, 35, 42, 49, 56, 63, 72, 81.5, 91, R};
    captionRow(
        ink, sub,
        {"有", "従有", "老人", "", "特定", "老人", "その他", "特親", "", "特別", "その他", ""}, m,
        m2, 3.4);
    ink.fill(xs[1], m, xs[2], m2);
    ink.font(5.5);
    if (adjusted) {
        // 有: a 控除対象配偶者, or a spouse whose 所得 keeps him or her a 源泉控除対象配偶者.
        const bool spouse =
            r.spouseDeduction || (r.b17 > 0 && r.spouseIncome <= kWithholdingSpouseLimit);
        if (spouse)
            ink.cellCentre("○", sub[0], sub[1], m2, bb);
        if (r.elderlySpouse)
            ink.cellCentre("○", sub[2], sub[3], m2, bb);
        ink.font(6.5);
        if (r.b17 > 0)
            ink.cellRight(yen(r.b17), sub[3], sub[4], m2, bb);
        ink.font(5.5);
        const DependentCounts& c = r.counts;
        auto count = [&](int n, std::size_t i) {
            if (n > 0)
                ink.cellRight(number(n) + "人", sub[i], sub[i + 1], m2, bb);
        };
        count(c.specified, 4);
        if (c.elderly > 0)
            ink.cellRight(
                (c.elderlyTogether > 0 ? "内" + number(c.elderlyTogether) + " " : std::string()) +
                    number(c.elderly) + "人",
                sub[5], sub[6], m2, bb);
        count(c.other, 6);
        count(c.specifiedRelatives, 7);
        count(c.under16, 8);
        if (c.specialDisabled > 0)
            ink.cellRight((c.specialDisabledTogether > 0
                               ? "内" + number(c.specialDisabledTogether) + " "
                               : std::string()) +
                              number(c.specialDisabled) + "人",
                          sub[9], sub[10], m2, bb);
        count(c.otherDisabled, 10);
        count(c.nonResident, 11);
    }
    ink.dividers({sub.begin() + 1, sub.end() - 1}, m, bb);
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, m);
    ink.line(L, m, R, m);
    ink.line(L, m2, R, m2);
    ink.rect(L, t, R, bb, Pen::Thick);

    // Insurance, housing credit, 特定親族.
    t = 44, m = 47.5, b = 51;
    xs = {L, 23.4, 42.8, 62.2, 81.6, R};
    captionRow(ink, xs,
               {"社会保険料等の金額", "生命保険料の控除額", "地震保険料の控除額",
                "住宅借入金等特別控除の額", "特定親族特別控除の額"},
               t, m);
    if (adjusted) {
        ink.font(6.5);
        ink.cellRight(yen(r.b12 + r.b13 + r.b14), xs[0], xs[1], m, b);
        ink.cellRight(yen(r.b15), xs[1], xs[2], m, b);
        ink.cellRight(yen(r.b16), xs[2], xs[3], m, b);
        ink.cellRight(yen(r.b24), xs[3], xs[4], m, b);
        ink.cellRight(yen(r.b18), xs[4], xs[5], m, b);
        if (r.b14 > 0) {
            ink.font(3.4);
            ink.text("内 " + yen(r.b14), xs[0] + 0.4, m + 0.2);
        }
    }
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(L, m, R, m);
    ink.rect(L, t, R, b, Pen::Thick);

    // 摘要.
    t = 52, b = 64;
    slipFrameLabel(ink, "摘要", L, 8, t, b);
    ink.rect(L, t, R, b, Pen::Thick);
    ink.font(4.6);
    std::vector<std::string> lines;
    for (const std::string& remark : slipRemarks(e, family, copy))
        for (const std::string& part : ink.wrap(remark, R - 9.2))
            lines.push_back(part);
    for (std::size_t i = 0; i < lines.size() && i < 6; ++i)
        ink.text(lines[i], 9, t + 0.6 + static_cast<double>(i) * 1.9);

    // Life insurance premiums.
    t = 65, m = 67.5, b = 70.5;
    xs = {L, 14, 28.5, 43, 57.5, 72, 86.5, R};
    slipFrameLabel(ink, "", L, 14, t, b);
    ink.font(3.4);
    ink.cellCentre("生命保険料の", L, 14, t, m);
    ink.cellCentre("金額の内訳", L, 14, m, b);
    captionRow(ink, {xs.begin() + 1, xs.end()},
               {"新生命保険料の金額", "旧生命保険料の金額", "介護医療保険料の金額",
                "新個人年金保険料の金額", "旧個人年金保険料の金額", "旧長期損害保険料の金額"},
               t, m, 3.2);
    if (adjusted) {
        const InsurancePremiums& p = d.insurance;
        const std::array<std::int64_t, 6> v{p.newGeneralLife, p.oldGeneralLife, p.careMedical,
                                            p.newPension,     p.oldPension,     p.oldLongTerm};
        ink.font(5.5);
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] > 0)
                ink.cellRight(yen(v[i]), xs[i + 1], xs[i + 2], m, b);
    }
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(xs[1], m, R, m);
    ink.rect(L, t, R, b, Pen::Thick);

    // Housing loan credit.
    t = 71.5, m = 74.5, b = 81.5;
    m2 = 78;
    xs = {L, 14, 22, 39, 46, 68, 79, R};
    slipFrameLabel(ink, "", L, 14, t, b);
    ink.font(3.4);
    ink.cellCentre("住宅借入金等", L, 14, t, m);
    ink.cellCentre("特別控除の内訳", L, 14, m, b);
    captionRow(ink, {xs.begin() + 1, xs.end()},
               {"適用数", "特別控除可能額", "", "居住開始年月日", "区分", "年末残高"}, t, m, 3.4);
    ink.font(3.4);
    ink.cellCentre("1回目", xs[3], xs[4], m, m2);
    ink.cellCentre("2回目", xs[3], xs[4], m2, b);
    if (adjusted && d.housing.credit > 0) {
        ink.font(5.5);
        ink.cellRight(number(d.housing.count), xs[1], xs[2], m, b);
        ink.cellRight(yen(d.housing.possible), xs[2], xs[3], m, b);
        for (std::size_t i = 0; i < d.housing.residences.size() && i < 2; ++i) {
            const HousingResidence& h = d.housing.residences[i];
            const double rt = i == 0 ? m : m2, rb = i == 0 ? m2 : b;
            if (h.moveIn)
                ink.cellCentre(eraDate(*h.moveIn), xs[4], xs[5], rt, rb);
            ink.cellCentre(h.kind, xs[5], xs[6], rt, rb);
            ink.cellRight(yen(h.yearEndBalance), xs[6], xs[7], rt, rb);
        }
    }
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(xs[1], m, R, m);
    ink.line(xs[3], m2, R, m2);
    ink.rect(L, t, R, b, Pen::Thick);

    // Spouse, 国民年金, 基礎控除, 所得金額調整控除.
    t = 82.5, m = 85, b = 88.5;
    xs = {L, 14, 42, 68, 76, R};
    slipFrameLabel(ink, "", L, 14, t, b);
    ink.font(3.2);
    ink.cellCentre("（源泉・特別）", L, 14, t, m);
    ink.cellCentre("控除対象配偶者", L, 14, m, b);
    captionRow(ink, {xs.begin() + 1, xs.end()}, {"氏名", "個人番号", "区分", "配偶者の合計所得"}, t,
               m);
    if (adjusted && family.spouse) {
        ink.font(5.5);
        ink.cellLeft(family.spouse->name, xs[1], xs[2], m, b);
        ink.cellLeft(personNumber(*family.spouse, numbers), xs[2], xs[3], m, b);
        if (family.spouse->nonResident)
            ink.cellCentre("○", xs[3], xs[4], m, b);
        ink.cellRight(yen(r.spouseIncome), xs[4], xs[5], m, b);
    }
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(xs[1], m, R, m);
    ink.rect(L, t, R, b, Pen::Thick);
    t = 89.5, b = 94;
    xs = {L, 36.3, 68.6, R};
    captionRow(ink, xs, {"国民年金保険料等の金額", "基礎控除の額", "所得金額調整控除額"}, t, t + 2);
    if (adjusted) {
        ink.font(5.5);
        ink.cellRight(yen(d.insurance.nationalPension), xs[0], xs[1], t + 2, b);
        ink.cellRight(yen(r.b20), xs[1], xs[2], t + 2, b);
        ink.cellRight(yen(r.b10), xs[2], xs[3], t + 2, b);
    }
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(L, t + 2, R, t + 2);
    ink.rect(L, t, R, b, Pen::Thick);

    // Dependants: the 控除対象扶養親族 left, those under 16 right.
    t = 95, b = 116;
    const double rowH = (b - t - 2.5) / kFamilyLines;
    auto familyColumn = [&](const std::vector<SlipPerson>& people, const char* caption, double l,
                            double rr) {
        const std::vector<double> cx{l, l + 5, l + 22, l + 40, rr};
        slipFrameLabel(ink, caption, cx[0], cx[1], t, b);
        captionRow(ink, {cx.begin() + 1, cx.end()}, {"氏名", "個人番号", "区分"}, t, t + 2.5);
        for (int i = 0; i < kFamilyLines; ++i) {
            const double rt = t + 2.5 + rowH * i, rb = rt + rowH;
            if (i > 0)
                ink.line(cx[1], rt, rr, rt);
            if (!adjusted || i >= static_cast<int>(people.size()))
                continue;
            const SlipPerson& p = people[static_cast<std::size_t>(i)];
            ink.font(5.2);
            ink.cellLeft(p.name, cx[1], cx[2], rt, rb);
            ink.cellLeft(personNumber(p, numbers), cx[2], cx[3], rt, rb);
            ink.font(3.6);
            std::string kind = p.specifiedRelative ? "特親" : "";
            if (p.nonResident)
                kind += kind.empty() ? "非居住" : " 非居住";
            ink.cellCentre(kind, cx[3], cx[4], rt, rb);
        }
        ink.line(cx[1], t + 2.5, rr, t + 2.5);
        ink.dividers({cx.begin() + 1, cx.end() - 1}, t, b);
        ink.rect(l, t, rr, b, Pen::Thick);
    };
    familyColumn(family.dependents, "控除対象扶養親族", L, 52.5);
    familyColumn(family.under16, "16歳未満の扶養親族", 52.5, R);

    // Check boxes.
    t = 117, m = 119.5, b = 123;
    xs = {L, 13.7, 23.4, 33.1, 42.8, 52.5, 62.2, 71.9, 81.6, 91.3, R};
    captionRow(ink, xs,
               {"未成年者", "外国人", "死亡退職", "災害者", "乙欄", "特別障害者", "その他障害者",
                "寡婦", "ひとり親", "勤労学生"},
               t, m, 3.4);
    {
        const int age = e.birthDate ? ageAtYearEnd(*e.birthDate, e.taxYear) : 99;
        const std::array<bool, 10> marks{age < 18,
                                         false,
                                         e.died,
                                         false,
                                         !d.dependentsFormFiled,
                                         d.disability == Disability::Special ||
                                             d.disability == Disability::SpecialLivingTogether,
                                         d.disability == Disability::Ordinary,
                                         d.widowKind == 1,
                                         d.widowKind == 2,
                                         d.workingStudent};
        ink.font(5.5);
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i])
                ink.cellCentre("○", xs[i], xs[i + 1], m, b);
    }
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(L, m, R, m);
    ink.rect(L, t, R, b, Pen::Thick);

    // 中途就・退職 and the date of birth.
    t = 124, m = 126.5, b = 130;
    xs = {L, 14, 24, 52.5, R};
    captionRow(ink, xs, {"中途就職", "中途退職", "年月日", "受給者生年月日"}, t, m, 3.4);
    ink.font(5.2);
    const bool hired = inYear(e.hiredOn, e.taxYear);
    const bool leaving = left(e);
    if (hired)
        ink.cellCentre("○", xs[0], xs[1], m, b);
    if (leaving)
        ink.cellCentre("○", xs[1], xs[2], m, b);
    if (leaving)
        ink.cellCentre(formatEraDate("e'年'm'月'd'日'", *e.leftOn), xs[2], xs[3], m, b);
    else if (hired)
        ink.cellCentre(formatEraDate("e'年'm'月'd'日'", *e.hiredOn), xs[2], xs[3], m, b);
    if (e.birthDate)
        ink.cellCentre(eraDate(*e.birthDate), xs[3], xs[4], m, b);
    ink.dividers({xs.begin() + 1, xs.end() - 1}, t, b);
    ink.line(L, m, R, m);
    ink.rect(L, t, R, b, Pen::Thick);

    // 支払者.
    t = 131, b = 144;
    slipFrameLabel(ink, "支払者", L, 8, t, b);
    const std::vector<double> py{t, t + 3.2, t + 6.8, t + 10.4, b};
    const std::array<const char*, 4> payerHeads{"個人番号又は法人番号", "住所（居所）又は所在地",
                                                "氏名又は名称", "（電話）"};
    const bool payerNumber =
        numbers || employer.corporateNumber.size() == 13; // a 法人番号 is public
    const std::array<std::string, 4> payerValues{payerNumber ? employer.corporateNumber
                                                             : std::string(),
                                                 employer.address, employer.name, employer.phone};
    for (std::size_t i = 0; i < 4; ++i) {
        ink.font(3.4);
        ink.cellLeft(payerHeads[i], 8, 26, py[i], py[i + 1]);
        ink.font(5.2);
        ink.cellLeft(payerValues[i], 26, R, py[i], py[i + 1]);
        if (i > 0)
            ink.line(8, py[i], R, py[i]);
    }
    ink.line(26, t, 26, b);
    ink.rect(L, t, R, b, Pen::Thick);
}

std::vector<SlipPlacement> slipSheetPlacements() {
    return {{SlipCopy::TaxOffice, 0, 0},
            {SlipCopy::Employee, kSlipWidth, 0},
            {SlipCopy::Municipality, 0, kSlipHeight},
            {SlipCopy::Municipality, kSlipWidth, kSlipHeight}};
}

namespace {

// Cutting lines: dashes of 3 mm every 5 mm along the edges between the copies.
void cuttingLines(PageCanvas& canvas, double bottom) {
    canvas.setPen(Pen::Thin);
    for (double y = 0; y < bottom; y += 5)
        canvas.drawLine(kSlipWidth, y, kSlipWidth, std::min(y + 3, bottom));
    for (double x = 0; x < 2 * kSlipWidth; x += 5)
        canvas.drawLine(x, kSlipHeight, std::min(x + 3, 2 * kSlipWidth), kSlipHeight);
}

} // namespace

void renderWithholdingSlipSheet(PageCanvas& canvas, const YearEndEmployee& e,
                                const SlipFamily& family, const EmployerYearEnd& employer) {
    for (const SlipPlacement& p : slipSheetPlacements())
        renderWithholdingSlip(canvas, e, family, employer, p.copy, p.x, p.y);
    cuttingLines(canvas, 2 * kSlipHeight);
}

void renderMunicipalStatements(PageCanvas& canvas, const YearEndEmployee& e,
                               const SlipFamily& family, const EmployerYearEnd& employer) {
    renderWithholdingSlip(canvas, e, family, employer, SlipCopy::Municipality, 0, 0);
    renderWithholdingSlip(canvas, e, family, employer, SlipCopy::Municipality, kSlipWidth, 0);
    cuttingLines(canvas, kSlipHeight);
}

// --- 給与支払報告書 -----------------------------------------------------------

std::map<std::string, std::vector<std::size_t>>
employeesByMunicipality(const std::vector<YearEndEmployee>& all) {
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < all.size(); ++i)
        groups[all[i].declarations.municipalityCode].push_back(i);
    return groups;
}

MunicipalSummary municipalSummary(const std::vector<YearEndEmployee>& all,
                                  const std::string& municipalityCode,
                                  const EmployerYearEnd& employer) {
    MunicipalSummary s;
    s.municipalityCode = municipalityCode;
    if (const auto it = employer.municipalityNumbers.find(municipalityCode);
        it != employer.municipalityNumbers.end())
        s.designationNumber = it->second;
    for (const YearEndEmployee& e : all) {
        if (e.declarations.municipalityCode != municipalityCode)
            continue;
        ++s.people;
        ++(left(e) ? s.ordinary : s.special);
    }
    return s;
}

namespace {

// A framed table of caption and value rows on an A4 page.
void captionTable(Ink& ink, const std::vector<std::pair<std::string, std::string>>& rows,
                  double top, double l, double mid, double r, double rowH = 8) {
    double y = top;
    for (const auto& [caption, value] : rows) {
        ink.fill(l, y, mid, y + rowH);
        ink.font(9);
        ink.cellLeft(caption, l, mid, y, y + rowH);
        ink.font(10);
        ink.cellLeft(value, mid, r, y, y + rowH);
        y += rowH;
        ink.line(l, y, r, y);
    }
    ink.line(mid, top, mid, y);
    ink.rect(l, top, r, y, Pen::Thick);
}

} // namespace

void renderMunicipalSummary(PageCanvas& canvas, const MunicipalSummary& s,
                            const EmployerYearEnd& employer, int taxYear) {
    Ink ink(canvas, 0, 0);
    ink.font(14, Face::Gothic);
    ink.centre(yearTitle(taxYear) + "　給与支払報告書（総括表）", 20, 190, 15);
    captionTable(ink,
                 {{"提出先（地方公共団体コード）", s.municipalityCode},
                  {"特別徴収義務者 指定番号", s.designationNumber},
                  {"法人番号", employer.corporateNumber},
                  {"給与支払者の所在地", employer.address},
                  {"給与支払者の名称", employer.name},
                  {"電話", employer.phone},
                  {"報告人員", number(s.people) + "人"},
                  {"特別徴収対象者", number(s.special) + "人"},
                  {"普通徴収対象者（退職者）", number(s.ordinary) + "人"}},
                 30, 20, 80, 190);
}

// --- 法定調書合計表 -------------------------------------------------------------

bool slipGoesToTaxOffice(const FilingFacts& f) {
    constexpr std::int64_t kOverTwentyMillion = 20'000'000;
    if (f.pay > kOverTwentyMillion)
        return true; // not adjusted for that pay: every slip
    if (!f.dependentsFormFiled)
        return f.pay > 500'000;
    if (f.adjusted)
        return f.pay > (f.officer ? 1'500'000 : 5'000'000);
    return f.pay > (f.officer ? 500'000 : 2'500'000);
}

FilingFacts filingFacts(const YearEndEmployee& e) {
    bool otsu = !e.declarations.dependentsFormFiled;
    if (!e.pay.lines.empty())
        otsu = otsu || e.pay.lines.back().otsu;
    return {slipPay(e), e.result.adjusted, e.officer, !otsu};
}

StatutoryTotals statutoryTotals(const std::vector<YearEndEmployee>& all) {
    StatutoryTotals t;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const YearEndEmployee& e = all[i];
        const FilingFacts facts = filingFacts(e);
        ++t.people;
        t.leavers += left(e) ? 1 : 0;
        t.otsu += facts.dependentsFormFiled ? 0 : 1;
        t.pay += facts.pay;
        t.tax += slipTax(e);
        if (slipGoesToTaxOffice(facts)) {
            ++t.filedPeople;
            t.filedPay += facts.pay;
            t.filedTax += slipTax(e);
            t.filed.push_back(i);
        }
    }
    return t;
}

void renderStatutoryTotals(PageCanvas& canvas, const std::vector<YearEndEmployee>& all,
                           const EmployerYearEnd& employer, int taxYear) {
    Ink ink(canvas, 0, 0);
    const StatutoryTotals t = statutoryTotals(all);
    ink.font(13, Face::Gothic);
    ink.centre(yearTitle(taxYear) + "　法定調書合計表（給与所得の源泉徴収票）", 15, 195, 15);
    ink.font(9);
    ink.text(employer.name + "　" + employer.address, 15, 24);

    const std::vector<double> xs{15, 75, 95, 115, 135, 165, 195};
    const double top = 32, headH = 9, rowH = 8;
    captionRow(ink, xs, {"区分", "人員", "うち退職者", "うち乙欄", "支払金額", "源泉徴収税額"}, top,
               top + headH, 8);
    ink.font(9);
    double y = top + headH;
    ink.cellLeft("俸給・給与・賞与等の総額", xs[0], xs[1], y, y + rowH);
    ink.cellRight(number(t.people) + "人", xs[1], xs[2], y, y + rowH);
    ink.cellRight(number(t.leavers) + "人", xs[2], xs[3], y, y + rowH);
    ink.cellRight(number(t.otsu) + "人", xs[3], xs[4], y, y + rowH);
    ink.cellRight(yen(t.pay) + "円", xs[4], xs[5], y, y + rowH);
    ink.cellRight(yen(t.tax) + "円", xs[5], xs[6], y, y + rowH);
    y += rowH;
    ink.line(xs[0], y, xs[6], y);
    ink.cellLeft("源泉徴収票を提出するもの", xs[0], xs[1], y, y + rowH);
    ink.cellRight(number(t.filedPeople) + "人", xs[1], xs[2], y, y + rowH);
    ink.cellRight(yen(t.filedPay) + "円", xs[4], xs[5], y, y + rowH);
    ink.cellRight(yen(t.filedTax) + "円", xs[5], xs[6], y, y + rowH);
    y += rowH;
    ink.line(xs[0], top + headH, xs[6], top + headH);
    ink.dividers({xs.begin() + 1, xs.end() - 1}, top, y);
    ink.rect(xs[0], top, xs[6], y, Pen::Thick);

    // The slips that go to the tax office.
    y += 12;
    ink.font(10, Face::Gothic);
    ink.text("税務署に提出する源泉徴収票", 15, y);
    y += 6;
    const std::vector<double> lx{15, 40, 95, 125, 160, 195};
    captionRow(ink, lx, {"社員コード", "氏名", "区分", "支払金額", "源泉徴収税額"}, y, y + 7, 8);
    const double listTop = y;
    y += 7;
    for (std::size_t k = 0; k < t.filed.size(); ++k) {
        if (y > 275) {
            // One page holds about thirty; the rest are named as a count, not dropped silently.
            ink.font(9);
            ink.cellLeft("ほか" + number(static_cast<std::int64_t>(t.filed.size() - k)) + "人",
                         lx[0], lx[2], y, y + 6.5);
            y += 6.5;
            break;
        }
        const YearEndEmployee& e = all[t.filed[k]];
        const FilingFacts f = filingFacts(e);
        std::string kind = !f.dependentsFormFiled ? "乙欄"
                           : f.adjusted           ? "年末調整済"
                                                  : "年末調整なし";
        if (f.officer)
            kind += "・役員";
        ink.font(9);
        ink.cellLeft(codeOf(e), lx[0], lx[1], y, y + 6.5);
        ink.cellLeft(nameOf(e), lx[1], lx[2], y, y + 6.5);
        ink.cellLeft(kind, lx[2], lx[3], y, y + 6.5);
        ink.cellRight(yen(f.pay), lx[3], lx[4], y, y + 6.5);
        ink.cellRight(yen(slipTax(e)), lx[4], lx[5], y, y + 6.5);
        y += 6.5;
        ink.line(lx[0], y, lx[5], y);
    }
    ink.line(lx[0], listTop + 7, lx[5], listTop + 7);
    ink.dividers({lx.begin() + 1, lx.end() - 1}, listTop, y);
    ink.rect(lx[0], listTop, lx[5], y, Pen::Thick);
}

} // namespace paydesk::report
