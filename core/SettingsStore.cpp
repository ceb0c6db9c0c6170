#include "SettingsStore.h"

#include "Codec.h"
#include "FileIo.h"
#include "Messages.h"
#include "Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace paydesk {

const std::array<NameKey, 15> kAttendanceNameKeys{{
    {"inSyoNisu", "所定労働日数"},
    {"inSyuNisu", "出勤日数"},
    {"inYukNisu", "有休日数"},
    {"inKekNisu", "欠勤日数"},
    {"inKyuNisu", "休日出勤日数"},
    {"inTokNisu", "特別休暇日数"},
    {"inSyoJikn", "所定労働時間"},
    {"inJitJikn", "実働時間"},
    {"inFutZan", "普通残業時間"},
    {"inSinZan", "深夜残業時間"},
    {"inKyuZanF", "休日普通残業"},
    {"inKyuZanS", "休日深夜残業"},
    {"inCikoSuu", "遅刻早退回数"},
    {"inCikoJik", "遅刻早退時間"},
    {"inYukZan", "有休残日数"},
}};

const std::array<NameKey, 11> kPaymentNameKeys{{
    {"inKihon", "基本給"},
    {"inYakuTea", "役職手当"},
    {"inFamiTea", "家族手当"},
    {"inFutuTea", "普通残業手当"},
    {"inSinTea", "深夜残業手当"},
    {"inKyFuTea", "休日普通残業"},
    {"inKySnTea", "休日深夜残業"},
    {"inTuukin0", "非課税通勤費"},
    {"inTuukin1", "課税通勤費"},
    {"inKekKojo", "欠勤控除"},
    {"inChiKojo", "遅刻早退控除"},
}};

const std::array<NameKey, 15> kFreeNameKeys{{
    {"FixTeate1", "固定手当１"},
    {"FixTeate2", "固定手当２"},
    {"FixTeate3", "固定手当３"},
    {"VarTeate1", "変動手当１"},
    {"VarTeate2", "変動手当２"},
    {"VarTeate3", "変動手当３"},
    {"FixKoujo1", "固定控除１"},
    {"FixKoujo2", "固定控除２"},
    {"FixKoujo3", "固定控除３"},
    {"VarKoujo1", "変動控除１"},
    {"VarKoujo2", "変動控除２"},
    {"VarKoujo3", "変動控除３"},
    {"Sonota1", "その他１"},
    {"Sonota2", "その他２"},
    {"Sonota3", "その他３"},
}};

const NameKey kTokuSyoyoKey{"TokuSyoyo", "特別賞与"};

namespace {

constexpr std::string_view kOption = "Option";
constexpr std::string_view kWindow = "Window";
constexpr std::string_view kPrintInfo = "PrintInfo";
constexpr std::string_view kDefaultFlags = "111111000000";

template <std::size_t N>
void readNames(const ProfileFile& p, const std::array<NameKey, N>& keys,
               std::array<std::string, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        names[i] = p.readString(kOption, keys[i].key, toCp932(keys[i].defaultName));
}

template <std::size_t N>
void writeNames(ProfileFile& p, const std::array<NameKey, N>& keys,
                const std::array<std::string, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        p.writeQuoted(kOption, keys[i].key, names[i]);
}

SettingsRecord recordFrom(const ProfileFile& p) {
    SettingsRecord r;
    r.tokuSyoyo = p.readString(kOption, kTokuSyoyoKey.key, toCp932(kTokuSyoyoKey.defaultName));
    readNames(p, kAttendanceNameKeys, r.attendanceNames);
    readNames(p, kPaymentNameKeys, r.paymentNames);
    readNames(p, kFreeNameKeys, r.freeNames);
    r.kazei = flagsFromText(p.readString(kOption, "Kazei", kDefaultFlags));
    r.syaho = flagsFromText(p.readString(kOption, "Syaho", kDefaultFlags));
    r.hasuuSik = p.readInteger(kOption, "HasuuSik", 1);
    r.hasuuGen = p.readInteger(kOption, "HasuuGen", 0);
    r.hasuuKou = p.readInteger(kOption, "HasuuKou", 0);
    r.timeStyle = p.readInteger(kOption, "TimeStyle", 1);
    r.autoSelect = p.readBoolean(kOption, "AutoSelect", true);
    r.inputOverN = p.readBoolean(kOption, "InputOverN", true);
    r.prnRuikei = p.readBoolean(kOption, "PrnRuikei", true);
    r.use2kSatu = p.readBoolean(kOption, "Use2kSatu", true);
    r.corpName = p.readString(kOption, "CorpName", "Nil");
    return r;
}

} // namespace

SettingsRecord SettingsRecord::defaults() { return recordFrom(ProfileFile{}); }

SettingsRecord SettingsRecord::fromProfile(const ProfileFile& profile) { return recordFrom(profile); }

std::array<bool, 12> flagsFromText(std::string_view text) {
    std::array<bool, 12> flags{};
    for (std::size_t i = 0; i < flags.size() && i < text.size(); ++i)
        flags[i] = text[i] == '1';
    return flags;
}

std::string flagsToText(const std::array<bool, 12>& flags) {
    std::string text;
    for (bool f : flags)
        text += f ? '1' : '0';
    return text;
}

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

SettingsStore SettingsStore::forCurrentUser() { return SettingsStore(settingsFolder()); }

// Error codes of the start-up check are errno values. The folder-level
// failures that mean "this place cannot take the settings" show the plain
// message first: ENOENT (2, the folder could not be made; the same number
// the original codes use), EACCES (13, no write permission on the folder) and
// EROFS (30, a read-only file system, the counterpart of a write-protected
// medium). Any other errno shows only "プログラム起動不可[n]".
bool SettingsStore::startupCheck(MessageBox& messages) const {
    constexpr std::string_view kCannotWrite = "設定ファイルに書き込み出来ません。";
    try {
        createPrivateFolder(folder_);
    } catch (const IoError&) {
        // The write test below reports a folder that could not be made.
    }

    int code = -1;
    struct stat st {};
    const std::filesystem::path settings = file();
    // The counterpart of the read-only attribute is a missing owner write
    // bit; it is checked as such because root would write through it.
    if (::stat(settings.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & S_IWUSR) == 0 || (::geteuid() != 0 && ::access(settings.c_str(), W_OK) != 0))) {
        messages.error(kCannotWrite);
        code = 0;
    } else {
        const std::filesystem::path probe = writeTestFile();
        int fd = ::open(probe.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            code = errno;
            if (code == ENOENT || code == EACCES || code == EROFS)
                messages.error(kCannotWrite);
        } else {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
    if (code < 0)
        return true;
    messages.error("プログラム起動不可[" + std::to_string(code) + "]");
    return false;
}

SettingsRecord SettingsStore::readRecord() const { return recordFrom(open()); }

void SettingsStore::writeRecord(const SettingsRecord& r) const {
    ProfileFile p = open();
    p.writeString(kOption, "CorpName", r.corpName);
    writeNames(p, kFreeNameKeys, r.freeNames);
    p.writeQuoted(kOption, kTokuSyoyoKey.key, r.tokuSyoyo);
    p.writeString(kOption, "Kazei", flagsToText(r.kazei));
    p.writeString(kOption, "Syaho", flagsToText(r.syaho));
    writeNames(p, kAttendanceNameKeys, r.attendanceNames);
    writeNames(p, kPaymentNameKeys, r.paymentNames);
    p.writeInteger(kOption, "HasuuSik", r.hasuuSik);
    p.writeInteger(kOption, "HasuuGen", r.hasuuGen);
    p.writeInteger(kOption, "HasuuKou", r.hasuuKou);
    p.writeInteger(kOption, "TimeStyle", r.timeStyle);
    p.writeBoolean(kOption, "AutoSelect", r.autoSelect);
    p.writeBoolean(kOption, "InputOverN", r.inputOverN);
    p.writeBoolean(kOption, "PrnRuikei", r.prnRuikei);
    p.writeBoolean(kOption, "Use2kSatu", r.use2kSatu);
    save(p);
}

std::string SettingsStore::corpName() const { return open().readString(kOption, "CorpName", "Nil"); }

double SettingsStore::defJikanD() const { return open().readDecimal(kOption, "DefJikanD", 0.0); }

void SettingsStore::setDefJikanD(double hours) const {
    ProfileFile p = open();
    p.writeDecimal(kOption, "DefJikanD", hours);
    save(p);
}

// The counterpart of "the executable's drive" is the data home.
std::string SettingsStore::backupPath() const {
    return open().readString(kOption, "BackupPath", toCp932(homeFolder().string()));
}

void SettingsStore::setBackupPath(std::string_view path) const {
    ProfileFile p = open();
    p.writeString(kOption, "BackupPath", path);
    save(p);
}

std::string SettingsStore::listFile() const { return open().readString(kOption, "ListFile", ""); }

void SettingsStore::setListFile(std::string_view stored) const {
    ProfileFile p = open();
    p.writeQuoted(kOption, "ListFile", stored);
    save(p);
}

int SettingsStore::formType() const { return open().readInteger(kOption, "FormType", 3); }

void SettingsStore::setFormType(int type) const {
    ProfileFile p = open();
    p.writeInteger(kOption, "FormType", type);
    save(p);
}

int SettingsStore::prAdjustH() const { return open().readInteger(kOption, "PrAdjustH", 0); }
int SettingsStore::prAdjustV() const { return open().readInteger(kOption, "PrAdjustV", 0); }

void SettingsStore::setPrAdjust(int horizontal, int vertical) const {
    ProfileFile p = open();
    p.writeInteger(kOption, "PrAdjustH", horizontal);
    p.writeInteger(kOption, "PrAdjustV", vertical);
    save(p);
}

namespace {

// The integer keys of a section and the members they fill; defaults are the
// members' initial values.
template <typename T>
struct IntKey {
    const char* key;
    int T::*member;
};

constexpr IntKey<WindowPlacement> kWindowKeys[] = {
    {"Pos_X", &WindowPlacement::posX},         {"Pos_Y", &WindowPlacement::posY},
    {"Width", &WindowPlacement::width},        {"Height", &WindowPlacement::height},
    {"MembList_X", &WindowPlacement::membListWidth},
    {"MembList_Y", &WindowPlacement::membListHeight},
};

constexpr IntKey<PrintInfo> kPrintInfoKeys[] = {
    {"PaperSize", &PrintInfo::paperSize},         {"PaperWidth", &PrintInfo::paperWidth},
    {"PaperLength", &PrintInfo::paperLength},     {"Orientation", &PrintInfo::orientation},
    {"DefaultSource", &PrintInfo::defaultSource}, {"PrintQuality", &PrintInfo::printQuality},
};

template <typename T, std::size_t N>
void readInts(const ProfileFile& p, std::string_view section, const IntKey<T> (&keys)[N], T& out) {
    for (const auto& k : keys)
        out.*k.member = p.readInteger(section, k.key, out.*k.member);
}

template <typename T, std::size_t N>
void writeInts(ProfileFile& p, std::string_view section, const IntKey<T> (&keys)[N], const T& in) {
    for (const auto& k : keys)
        p.writeInteger(section, k.key, in.*k.member);
}

} // namespace

WindowPlacement SettingsStore::readWindow() const {
    const ProfileFile p = open();
    WindowPlacement w;
    w.state = p.readString(kWindow, "State", w.state);
    readInts(p, kWindow, kWindowKeys, w);
    return w;
}

void SettingsStore::writeWindow(const WindowPlacement& w) const {
    ProfileFile p = open();
    p.writeString(kWindow, "State", w.state);
    writeInts(p, kWindow, kWindowKeys, w);
    save(p);
}

PrintInfo SettingsStore::readPrintInfo() const {
    const ProfileFile p = open();
    PrintInfo i;
    i.deviceName = p.readString(kPrintInfo, "DeviceName", "");
    readInts(p, kPrintInfo, kPrintInfoKeys, i);
    return i;
}

void SettingsStore::writePrintInfo(const PrintInfo& i) const {
    ProfileFile p = open();
    p.writeString(kPrintInfo, "DeviceName", i.deviceName);
    writeInts(p, kPrintInfo, kPrintInfoKeys, i);
    save(p);
}

} // namespace paydesk
