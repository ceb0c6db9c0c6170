#include "YearEndDeclarations.h"

#include "Codec.h"
#include "FileIo.h"
#include "InputHelpers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace paydesk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "#PD3NENCHO";
constexpr int kVersion = 1;
constexpr std::string_view kSuffix = "年年末調整.txt";
// Far above any declared amount or box, far below an overflow when summed.
constexpr std::int64_t kMaxAmount = 100'000'000'000;
// Names and addresses; anything longer is not a form's entry.
constexpr std::size_t kMaxTextBytes = 1024;
constexpr int kMaxRelatives = 99;
constexpr int kMaxResidences = 2;
constexpr int kFirstYear = 1868;
constexpr int kLastYear = 9999;

// ---- values: the checks the writer and the reader share ----

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string quoteForMessage(std::string_view v) {
    constexpr std::size_t kShown = 40;
    std::string s(v.substr(0, kShown));
    if (!validUtf8(s))
        return "…";
    return v.size() > kShown ? s + "…" : s;
}

std::string textProblem(const std::string& key, std::string_view v) {
    if (!validUtf8(v))
        return "「" + key + "」の値が UTF-8 の文字列ではありません。";
    if (v.size() > kMaxTextBytes)
        return "「" + key + "」の値が長過ぎます(" + std::to_string(kMaxTextBytes) +
               " バイトまで)。";
    return {};
}

std::string digitsProblem(const std::string& key, std::string_view v, std::size_t count) {
    if (v.empty())
        return {};
    if (v.size() != count ||
        !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "「" + key + "」の値「" + quoteForMessage(v) + "」は " + std::to_string(count) +
               " 桁の数字ではありません。";
    return {};
}

std::string rangeProblem(const std::string& key, std::int64_t v, std::int64_t low,
                         std::int64_t high) {
    if (v >= low && v <= high)
        return {};
    return "「" + key + "」の値「" + std::to_string(v) + "」が範囲外です(" + std::to_string(low) +
           "～" + std::to_string(high) + ")。";
}

// A decimal integer: an optional minus and digits, nothing else.
std::optional<std::int64_t> integerOf(std::string_view v) {
    if (v.empty() || v.front() == '+')
        return std::nullopt;
    std::int64_t n = 0;
    auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (err != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return n;
}

std::optional<Date> parseDate(std::string_view v) {
    if (v.size() != 10 || v[4] != '-' || v[7] != '-')
        return std::nullopt;
    auto part = [&](std::size_t at, std::size_t len) -> std::optional<int> {
        int n = 0;
        for (char c : v.substr(at, len)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    const auto y = part(0, 4), m = part(5, 2), d = part(8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    const Date date{*y, *m, *d};
    if (!isRealDate(date))
        return std::nullopt;
    return date;
}

std::string dateProblem(const std::string& key, std::string_view shown) {
    return "「" + key + "」の値「" + quoteForMessage(shown) +
           "」は日付(yyyy-mm-dd)ではありません。";
}

// A value that the raw form would change is written in double quotes with
// backslash escapes: leading or trailing blanks (trimmed otherwise), "=" and
// ";" (the separator and the comment), quotes, backslashes and line breaks.
bool needsQuotes(std::string_view v) {
    if (v.empty())
        return false;
    if (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t')
        return true;
    return std::any_of(v.begin(), v.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '=' || c == ';' || c == '"' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

std::string escapedValue(std::string_view v) {
    if (!needsQuotes(v))
        return std::string(v);
    std::string out = "\"";
    for (char c : v) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// ---- the writer ----

// Visits the fields in their written order; the reader below visits the same
// lists, so the two cannot drift apart.
struct Writer {
    std::string out;
    std::string prefix;
    std::string where; // "[shain …] の" for the writer's refusals

    [[noreturn]] void refuse(const std::string& problem) const {
        throw std::invalid_argument(where + problem);
    }
    void check(const std::string& problem) const {
        if (!problem.empty())
            refuse(problem);
    }
    void line(std::string_view key, std::string_view value, std::string_view label) {
        out += prefix;
        out += key;
        out += " = ";
        out += value;
        if (!label.empty()) {
            out += value.empty() ? "; " : " ; ";
            out += label;
        }
        out += '\n';
    }
    void text(const char* key, const char* label, const std::string& v) {
        check(textProblem(prefix + key, v));
        line(key, escapedValue(v), label);
    }
    void digits(const char* key, const char* label, const std::string& v, std::size_t count) {
        check(digitsProblem(prefix + key, v, count));
        line(key, v, label);
    }
    template <class T>
    void amount(const char* key, const char* label, const T& v, bool signedAmount = false) {
        check(rangeProblem(prefix + key, v, signedAmount ? -kMaxAmount : 0, kMaxAmount));
        line(key, std::to_string(v), label);
    }
    void flag(const char* key, const char* label, bool v) { line(key, v ? "1" : "0", label); }
    template <class T>
    void small(const char* key, const char* label, const T& v, int low, int high) {
        const auto n = static_cast<std::int64_t>(v);
        check(rangeProblem(prefix + key, n, low, high));
        line(key, std::to_string(n), label);
    }
    void date(const char* key, const char* label, const std::optional<Date>& v) {
        if (v && !isRealDate(*v))
            refuse(dateProblem(prefix + key, std::to_string(v->year) + "-" +
                                                 std::to_string(v->month) + "-" +
                                                 std::to_string(v->day)));
        line(key, v ? isoDate(*v) : std::string(), label);
    }
};

// ---- the reader ----

struct Entry {
    std::string value;
    int line = 0;
    bool used = false;
};

struct Section {
    std::string kind; // "" before the first heading
    std::string id;
    int line = 0;
    std::map<std::string, Entry> entries;
};

[[noreturn]] void refuseLine(const fs::path& file, int line, const std::string& reason) {
    throw IoError(file, std::to_string(line) + " 行目: " + reason, EINVAL);
}

struct Reader {
    const fs::path& file;
    Section& section;
    std::string prefix;

    Entry* find(const char* key) {
        auto it = section.entries.find(prefix + key);
        if (it == section.entries.end())
            return nullptr;
        it->second.used = true;
        return &it->second;
    }
    void check(const Entry& e, const std::string& problem) const {
        if (!problem.empty())
            refuseLine(file, e.line, problem);
    }
    std::int64_t integer(const Entry& e, const char* key) const {
        std::optional<std::int64_t> n = integerOf(e.value);
        if (!n)
            refuseLine(file, e.line,
                       "「" + prefix + key + "」の値「" + quoteForMessage(e.value) +
                           "」は整数ではありません。");
        return *n;
    }
    void text(const char* key, const char*, std::string& v) {
        if (Entry* e = find(key)) {
            check(*e, textProblem(prefix + key, e->value));
            v = e->value;
        }
    }
    void digits(const char* key, const char*, std::string& v, std::size_t count) {
        if (Entry* e = find(key)) {
            check(*e, digitsProblem(prefix + key, e->value, count));
            v = e->value;
        }
    }
    template <class T> void amount(const char* key, const char*, T& v, bool signedAmount = false) {
        if (Entry* e = find(key)) {
            const std::int64_t n = integer(*e, key);
            check(*e, rangeProblem(prefix + key, n, signedAmount ? -kMaxAmount : 0, kMaxAmount));
            v = static_cast<T>(n);
        }
    }
    void flag(const char* key, const char*, bool& v) {
        if (Entry* e = find(key)) {
            const std::int64_t n = integer(*e, key);
            check(*e, rangeProblem(prefix + key, n, 0, 1));
            v = n == 1;
        }
    }
    template <class T> void small(const char* key, const char*, T& v, int low, int high) {
        if (Entry* e = find(key)) {
            const std::int64_t n = integer(*e, key);
            check(*e, rangeProblem(prefix + key, n, low, high));
            v = static_cast<T>(n);
        }
    }
    void date(const char* key, const char*, std::optional<Date>& v) {
        if (Entry* e = find(key)) {
            if (e->value.empty()) {
                v.reset();
                return;
            }
            v = parseDate(e->value);
            if (!v)
                refuseLine(file, e->line, dateProblem(prefix + key, e->value));
        }
    }
};

// ---- the field lists, in written order ----

template <class V, class E> void employerFields(V& v, E& e) {
    v.digits("houjin_bangou", "法人番号", e.corporateNumber, 13);
    v.text("shozaichi", "所在地", e.address);
    v.text("meishou", "名称", e.name);
    v.text("denwa", "電話番号", e.phone);
    v.text("zeimusho_seiri", "税務署の整理番号", e.taxOfficeNumber);
    v.flag("nouki_tokurei", "納期の特例(1 あり)", e.specialPaymentDates);
}

template <class V, class R> void relativeFields(V& v, R& r) {
    v.text("shimei", "氏名", r.name);
    v.text("furigana", "フリガナ", r.reading);
    v.digits("kojin_bangou", "個人番号", r.individualNumber, 12);
    v.text("zokugara", "続柄", r.relation);
    v.date("seinengappi", "生年月日", r.birthDate);
    v.amount("kyuyo_shunyu", "給与収入の見積額", r.payIncome);
    v.amount("sonota_shotoku", "給与以外の所得の見積額", r.otherIncome, true);
    v.flag("doukyo", "同居(1 同居)", r.livingTogether);
    v.flag("chokkei_sonzoku", "直系尊属(1 該当)", r.linealAscendant);
    v.small("shougai", "障害者(0 非該当、1 一般、2 特別、3 同居特別)", r.disability, 0, 3);
    v.small("hikyojusha", "非居住者(0 非該当、1 留学、2 障害者、3 38万円以上の送金)", r.nonResident,
            0, 3);
    v.flag("tokutei_shinzoku", "特定親族(1 特定親族特別控除の申告)", r.specifiedRelative);
    v.date("idou", "異動年月日", r.changeDate);
}

template <class V, class I> void insuranceFields(V& v, I& i) {
    v.amount("seiho.shin_ippan", "一般の生命保険料(新)", i.newGeneralLife);
    v.amount("seiho.kyu_ippan", "一般の生命保険料(旧)", i.oldGeneralLife);
    v.amount("seiho.kaigo_iryou", "介護医療保険料", i.careMedical);
    v.amount("seiho.shin_nenkin", "個人年金保険料(新)", i.newPension);
    v.amount("seiho.kyu_nenkin", "個人年金保険料(旧)", i.oldPension);
    v.amount("jishin.jishin", "地震保険料", i.earthquake);
    v.amount("jishin.kyu_chouki", "旧長期損害保険料", i.oldLongTerm);
    v.amount("shaho.shinkoku", "申告による社会保険料", i.declaredSocial);
    v.amount("shaho.kokumin_nenkin", "うち国民年金保険料等", i.nationalPension);
    v.amount("kyousai.kibansou", "独立行政法人中小企業基盤整備機構の共済掛金",
             i.mutualAid.smeMutualAid);
    v.amount("kyousai.kigyougata", "企業型年金加入者掛金", i.mutualAid.corporateDc);
    v.amount("kyousai.ideco", "個人型年金加入者掛金", i.mutualAid.individualDc);
    v.amount("kyousai.shinshin", "心身障害者扶養共済制度の掛金", i.mutualAid.disabilityMutual);
}

template <class V, class H> void housingFields(V& v, H& h) {
    v.amount("jutaku.koujogaku", "住宅借入金等特別控除額", h.credit);
    v.amount("jutaku.kanougaku", "住宅借入金等特別控除可能額", h.possible);
    v.small("jutaku.tekiyousuu", "住宅借入金等特別控除適用数", h.count, 0, kMaxResidences);
}

template <class V, class R> void residenceFields(V& v, R& r) {
    v.date("kyojuu_kaishi", "居住開始年月日", r.moveIn);
    v.text("kubun", "住宅借入金等特別控除区分", r.kind);
    v.amount("nenmatsu_zandaka", "住宅借入金等年末残高", r.yearEndBalance);
}

template <class V, class P> void previousFields(V& v, P& p) {
    v.text("meishou", "前職の支払者の名称", p.name);
    v.text("shozaichi", "前職の支払者の所在地", p.address);
    v.date("taishoku", "前職の退職年月日", p.leftOn);
    v.amount("shiharai", "前職の支払金額", p.pay);
    v.amount("shaho", "前職の社会保険料等の金額", p.socialInsurance);
    v.amount("kyousai", "うち小規模企業共済等掛金", p.mutualAid);
    v.amount("gensen", "前職の源泉徴収税額", p.withheld);
}

template <class V, class D> void employeeHead(V& v, D& d) {
    v.flag("taishou", "年末調整の対象(1 する、0 しない)", d.adjust);
    v.text("riyuu", "年末調整をしない理由", d.notAdjustedWhy);
    v.small("seisan_kikan", "過不足を精算する期間(1～15、0 給与の外で精算)", d.settlementPeriod, 0,
            15);
    v.flag("fuyou_shinkokusho", "扶養控除等申告書の提出(0 なし: 乙欄)", d.dependentsFormFiled);
    v.text("jusho_0101", "翌年1月1日の住所", d.addressOnJan1);
    v.digits("shichouson_code", "その住所の地方公共団体コード", d.municipalityCode, 6);
    v.digits("kojin_bangou", "個人番号", d.individualNumber, 12);
    v.flag("honnin.setainushi", "世帯主(1 世帯主)", d.householder);
    v.small("honnin.shougai", "本人の障害者(0 非該当、1 一般、2 特別)", d.disability, 0, 2);
    v.small("honnin.kafu_hitorioya", "寡婦・ひとり親(0 非該当、1 寡婦、2 ひとり親)", d.widowKind, 0,
            2);
    v.flag("honnin.kinrou_gakusei", "勤労学生(1 該当)", d.workingStudent);
    v.amount("honnin.sonota_shotoku", "給与以外の所得の見積額", d.otherIncome, true);
    v.flag("honnin.shotoku_chousei", "所得金額調整控除申告書の提出(1 あり)",
           d.incomeAdjustmentClaimed);
}

template <class V, class D> void employeeTail(V& v, D& d) {
    v.flag("zenshoku_nashi", "今年ほかに給与なし(1 前職の源泉徴収票なしで調整)", d.previous.none);
    v.date("nyuusha", "入社年月日(社員情報にない時)", d.hiredOn);
    v.date("taishoku", "退職年月日(社員情報にない時)", d.leftOn);
}

// "N." at the front of the rest of a key after the group's prefix: the index.
std::optional<int> groupIndex(std::string_view rest, int limit) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || rest[0] == '0')
        return std::nullopt;
    int n = 0;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9' || n > limit)
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > limit)
        return std::nullopt;
    return n;
}

std::set<int> groupIndices(const Section& s, std::string_view prefix, int limit) {
    std::set<int> indices;
    for (const auto& [key, entry] : s.entries)
        if (key.starts_with(prefix))
            if (std::optional<int> n =
                    groupIndex(std::string_view(key).substr(prefix.size()), limit))
                indices.insert(*n);
    return indices;
}

bool hasGroup(const Section& s, std::string_view prefix) {
    auto it = s.entries.lower_bound(std::string(prefix));
    return it != s.entries.end() && it->first.starts_with(prefix);
}

void refuseUnused(const fs::path& file, const Section& s) {
    const Entry* first = nullptr;
    std::string key;
    for (const auto& [k, e] : s.entries)
        if (!e.used && (!first || e.line < first->line)) {
            first = &e;
            key = k;
        }
    // A misspelt key read as absent would silently drop a deduction.
    if (first)
        refuseLine(file, first->line, "不明な項目「" + key + "」です。");
}

bool validRecordId(std::string_view id) {
    return !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_' || c == '-' || c == '.';
    });
}

bool validKey(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
    });
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// What may follow a value or a heading: blanks, then nothing or a comment.
bool onlyComment(std::string_view rest) {
    rest = trimmed(rest);
    return rest.empty() || rest.front() == ';';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string unquote(std::string_view v, const fs::path& file, int line) {
    std::string out;
    std::size_t i = 1;
    for (;;) {
        if (i >= v.size())
            refuseLine(file, line, "引用符で始まる値が閉じていません。");
        const char c = v[i++];
        if (c == '"')
            break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= v.size())
            refuseLine(file, line, "引用符で始まる値が閉じていません。");
        const char e = v[i++];
        switch (e) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            const int hi = i < v.size() ? hexDigit(v[i]) : -1;
            const int lo = i + 1 < v.size() ? hexDigit(v[i + 1]) : -1;
            if (hi < 0 || lo < 0)
                refuseLine(file, line, "「\\x」の後に 16 進数 2 桁がありません。");
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            refuseLine(file, line,
                       std::string("使えないエスケープ「\\") + quoteForMessage(std::string(1, e)) +
                           "」があります。");
        }
    }
    if (!onlyComment(v.substr(i)))
        refuseLine(file, line, "引用符で囲んだ値の後に余分な文字があります。");
    return out;
}

// The lines of the file grouped by section, each key once.
std::vector<Section> sectionsOf(std::string_view text, const fs::path& file) {
    // Tolerated for a file saved by a text editor: a byte order mark and CR LF.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<Section> sections(1);
    std::set<std::string> headings;
    int lineNo = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (lineNo == 1) {
            std::string_view magic = trimmed(line);
            if (!magic.starts_with(kMagic) || magic.size() < kMagic.size() + 2 ||
                magic[kMagic.size()] != ' ')
                refuseLine(
                    file, 1,
                    "年末調整のファイルではありません(1 行目が「#PD3NENCHO 1」ではありません)。");
            std::optional<std::int64_t> version =
                integerOf(trimmed(magic.substr(kMagic.size() + 1)));
            if (!version || *version < 1)
                refuseLine(
                    file, 1,
                    "年末調整のファイルではありません(1 行目が「#PD3NENCHO 1」ではありません)。");
            if (*version != kVersion)
                refuseLine(file, 1,
                           "新しい版(#PD3NENCHO " + std::to_string(*version) +
                               ")のファイルです。このプログラムでは読めません。");
            continue;
        }
        if (!validUtf8(line))
            refuseLine(file, lineNo, "UTF-8 の文字として読めないバイトがあります。");
        if (std::any_of(line.begin(), line.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return (u < 0x20 && c != '\t') || u == 0x7F;
            }))
            refuseLine(file, lineNo, "制御文字があります。");
        line = trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos || !onlyComment(line.substr(close + 1)))
                refuseLine(file, lineNo,
                           "見出しの形が正しくありません(「[shain レコードID]」の形です)。");
            const std::string_view inside = trimmed(line.substr(1, close - 1));
            const std::size_t blank = inside.find_first_of(" \t");
            Section s;
            s.kind = std::string(inside.substr(0, blank));
            s.id = blank == std::string_view::npos ? std::string()
                                                   : std::string(trimmed(inside.substr(blank)));
            s.line = lineNo;
            const bool known = (s.kind == "kaisha" && s.id.empty()) ||
                               ((s.kind == "shain" || s.kind == "kekka") && validRecordId(s.id));
            if (!known)
                refuseLine(file, lineNo,
                           "不明な見出し「" + std::string(line.substr(0, close + 1)) + "」です。");
            const std::string heading = s.kind + " " + s.id;
            if (!headings.insert(heading).second)
                refuseLine(file, lineNo,
                           "見出し「" + std::string(line.substr(0, close + 1)) +
                               "」が二度あります。");
            sections.push_back(std::move(s));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            refuseLine(file, lineNo, "「項目 = 値」の形ではありません。");
        const std::string key(trimmed(line.substr(0, eq)));
        if (!validKey(key))
            refuseLine(file, lineNo,
                       "項目名「" + quoteForMessage(key) +
                           "」が正しくありません(英小文字、数字、「_」と「.」です)。");
        std::string_view raw = trimmed(line.substr(eq + 1));
        std::string value;
        if (!raw.empty() && raw.front() == '"') {
            value = unquote(raw, file, lineNo);
        } else {
            value = std::string(trimmed(raw.substr(0, raw.find(';'))));
        }
        Section& current = sections.back();
        auto [it, inserted] = current.entries.emplace(key, Entry{std::move(value), lineNo, false});
        if (!inserted)
            refuseLine(file, lineNo,
                       "項目「" + key + "」が二度あります(" + std::to_string(it->second.line) +
                           " 行目にもあります)。");
    }
    if (lineNo == 0)
        refuseLine(file, 1, "年末調整のファイルではありません(空のファイルです)。");
    return sections;
}

void readEmployer(const fs::path& file, Section& s, EmployerYearEnd& e) {
    Reader r{file, s, ""};
    employerFields(r, e);
    constexpr std::string_view kShitei = "shitei.";
    for (auto& [key, entry] : s.entries) {
        if (!key.starts_with(kShitei))
            continue;
        const std::string code = key.substr(kShitei.size());
        if (code.empty() || !digitsProblem(key, code, 6).empty())
            continue; // left unused: refused as unknown
        entry.used = true;
        r.check(entry, textProblem(key, entry.value));
        e.municipalityNumbers[code] = entry.value;
    }
}

EmployeeDeclarations readEmployee(const fs::path& file, Section& s) {
    EmployeeDeclarations d;
    d.recordId = s.id;
    Reader r{file, s, ""};
    employeeHead(r, d);
    if (hasGroup(s, "haigusha.")) {
        Relative spouse;
        r.prefix = "haigusha.";
        relativeFields(r, spouse);
        d.spouse = spouse;
    }
    for (int n : groupIndices(s, "shinzoku.", kMaxRelatives)) {
        Relative relative;
        r.prefix = "shinzoku." + std::to_string(n) + ".";
        relativeFields(r, relative);
        d.relatives.push_back(std::move(relative));
    }
    r.prefix.clear();
    insuranceFields(r, d.insurance);
    housingFields(r, d.housing);
    for (int n : groupIndices(s, "jutaku.", kMaxResidences)) {
        HousingResidence residence;
        r.prefix = "jutaku." + std::to_string(n) + ".";
        residenceFields(r, residence);
        d.housing.residences.push_back(std::move(residence));
    }
    if (hasGroup(s, "zenshoku.")) {
        r.prefix = "zenshoku.";
        d.previous.present = true;
        previousFields(r, d.previous);
    }
    r.prefix.clear();
    employeeTail(r, d);
    return d;
}

// The boxes of a result: the box numbers of the 源泉徴収簿 as circled numbers.
std::string boxLabel(const std::string& key) {
    if (key.size() != 3 || key[0] != 'b' || key[1] < '0' || key[1] > '9' || key[2] < '0' ||
        key[2] > '9')
        return {};
    const int n = (key[1] - '0') * 10 + (key[2] - '0');
    // ① .. ⑳ are U+2460.., ㉑ .. ㉟ U+3251..
    char32_t cp = 0;
    if (n >= 1 && n <= 20)
        cp = 0x2460 + static_cast<char32_t>(n - 1);
    else if (n >= 21 && n <= 35)
        cp = 0x3251 + static_cast<char32_t>(n - 21);
    else
        return {};
    std::string utf8;
    utf8 += static_cast<char>(0xE0 | (cp >> 12));
    utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    return "源泉徴収簿の" + utf8;
}

constexpr std::string_view kFixedOn = "kakutei";
constexpr std::string_view kInputHash = "nyuuryoku_hash";

bool validBoxKey(std::string_view key) {
    return validKey(key) && key.find('.') == std::string_view::npos && key != kFixedOn &&
           key != kInputHash && key.size() <= 32;
}

StoredYearEndResult readResult(const fs::path& file, Section& s) {
    StoredYearEndResult result;
    Reader r{file, s, ""};
    r.date("kakutei", "", result.fixedOn);
    r.text("nyuuryoku_hash", "", result.inputHash);
    for (auto& [key, entry] : s.entries) {
        if (entry.used || !validBoxKey(key))
            continue;
        entry.used = true;
        const std::int64_t n = r.integer(entry, key.c_str());
        r.check(entry, rangeProblem(key, n, -kMaxAmount, kMaxAmount));
        result.boxes[key] = n;
    }
    return result;
}

} // namespace

std::string yearEndFileName(int taxYear) {
    return formatEraDate("ggge\"年年末調整.txt\"", Date{taxYear, 12, 31});
}

std::optional<int> parseYearEndFileName(std::string_view name) {
    const std::string lower = lowerAscii(name);
    if (!std::string_view(lower).ends_with(kSuffix))
        return std::nullopt;
    std::string_view stem = std::string_view(name).substr(0, name.size() - kSuffix.size());
    // The era name is two kanji, three bytes each.
    constexpr std::size_t kEraBytes = 6;
    if (stem.size() <= kEraBytes || stem[kEraBytes] == '0')
        return std::nullopt;
    std::optional<std::int64_t> eraYear = integerOf(stem.substr(kEraBytes));
    if (!eraYear || *eraYear < 1 || *eraYear > 9999)
        return std::nullopt;
    std::optional<int> year = gregorianYear(stem.substr(0, kEraBytes), static_cast<int>(*eraYear));
    if (!year || *year < kFirstYear || *year > kLastYear)
        return std::nullopt;
    // Only the name the program itself gives that year.
    if (yearEndFileName(*year) != std::string(stem) + std::string(kSuffix))
        return std::nullopt;
    return year;
}

std::string maskIndividualNumber(std::string_view number) {
    constexpr std::size_t kShown = 4;
    if (number.size() <= kShown)
        return std::string(number.size(), '*');
    return std::string(number.size() - kShown, '*') +
           std::string(number.substr(number.size() - kShown));
}

std::string formatYearEndData(const YearEndData& data) {
    Writer w;
    if (data.taxYear < kFirstYear || data.taxYear > kLastYear)
        w.refuse(rangeProblem("nen", data.taxYear, kFirstYear, kLastYear));
    w.out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    w.line("nen", std::to_string(data.taxYear), "年分");

    w.out += "\n[kaisha]\n";
    w.where = "[kaisha] の";
    employerFields(w, data.employer);
    for (const auto& [code, number] : data.employer.municipalityNumbers) {
        w.check(digitsProblem("shitei の地方公共団体コード", code, 6));
        if (code.empty())
            w.refuse("「shitei」の地方公共団体コードが空です。");
        w.text(("shitei." + code).c_str(), "特別徴収義務者の指定番号", number);
    }

    for (const auto& [id, d] : data.employees) {
        w.where = "[shain " + id + "] の";
        if (!validRecordId(id))
            throw std::invalid_argument("レコードID「" + quoteForMessage(id) + "」は書けません。");
        if (!d.recordId.empty() && d.recordId != id)
            throw std::invalid_argument("レコードID「" + d.recordId + "」が「" + id +
                                        "」の下にあります。");
        w.out += "\n[shain " + id + "]\n";
        employeeHead(w, d);
        if (d.spouse) {
            w.prefix = "haigusha.";
            relativeFields(w, *d.spouse);
        }
        if (d.relatives.size() > static_cast<std::size_t>(kMaxRelatives))
            w.refuse("親族が多過ぎます(" + std::to_string(kMaxRelatives) + " 人まで)。");
        for (std::size_t i = 0; i < d.relatives.size(); ++i) {
            w.prefix = "shinzoku." + std::to_string(i + 1) + ".";
            relativeFields(w, d.relatives[i]);
        }
        w.prefix.clear();
        insuranceFields(w, d.insurance);
        housingFields(w, d.housing);
        if (d.housing.residences.size() > static_cast<std::size_t>(kMaxResidences))
            w.refuse("住宅は " + std::to_string(kMaxResidences) + " 件までです。");
        for (std::size_t i = 0; i < d.housing.residences.size(); ++i) {
            w.prefix = "jutaku." + std::to_string(i + 1) + ".";
            residenceFields(w, d.housing.residences[i]);
        }
        if (d.previous.present) {
            w.prefix = "zenshoku.";
            previousFields(w, d.previous);
        }
        w.prefix.clear();
        employeeTail(w, d);
    }

    for (const auto& [id, result] : data.results) {
        w.where = "[kekka " + id + "] の";
        if (!validRecordId(id))
            throw std::invalid_argument("レコードID「" + quoteForMessage(id) + "」は書けません。");
        w.out += "\n[kekka " + id + "]\n";
        w.date("kakutei", "確定した日", result.fixedOn);
        for (const auto& [key, value] : result.boxes) {
            if (!validBoxKey(key))
                w.refuse("結果の項目名「" + quoteForMessage(key) + "」は書けません。");
            w.amount(key.c_str(), boxLabel(key).c_str(), value, true);
        }
        w.text("nyuuryoku_hash", "計算に使った入力の要約", result.inputHash);
    }
    return w.out;
}

YearEndData parseYearEndData(std::string_view text, const fs::path& file) {
    std::vector<Section> sections = sectionsOf(text, file);
    YearEndData data;
    Section& preamble = sections.front();
    {
        Reader r{file, preamble, ""};
        std::optional<int> year;
        if (Entry* e = r.find("nen")) {
            const std::int64_t n = r.integer(*e, "nen");
            r.check(*e, rangeProblem("nen", n, kFirstYear, kLastYear));
            year = static_cast<int>(n);
        }
        refuseUnused(file, preamble);
        if (!year)
            refuseLine(file, sections.size() > 1 ? sections[1].line : 2,
                       "最初の見出しの前に年分(「nen = 2026」の形)がありません。");
        data.taxYear = *year;
    }
    for (std::size_t i = 1; i < sections.size(); ++i) {
        Section& s = sections[i];
        if (s.kind == "kaisha")
            readEmployer(file, s, data.employer);
        else if (s.kind == "shain")
            data.employees[s.id] = readEmployee(file, s);
        else
            data.results[s.id] = readResult(file, s);
        refuseUnused(file, s);
    }
    return data;
}

YearEndData readYearEndFile(const fs::path& path, int taxYear) {
    std::optional<std::string> text = readWholeFile(path);
    if (!text) {
        YearEndData empty;
        empty.taxYear = taxYear;
        return empty;
    }
    YearEndData data = parseYearEndData(*text, path);
    if (data.taxYear != taxYear)
        throw IoError(path,
                      std::to_string(data.taxYear) + " 年分のファイルです(" +
                          std::to_string(taxYear) + " 年分のはずです)。",
                      EINVAL);
    return data;
}

void writeYearEndFile(const fs::path& path, const YearEndData& data) {
    const std::string bytes = formatYearEndData(data);
    const FolderLock lock(path);
    writeFileAtomically(path, bytes);
}

} // namespace paydesk
