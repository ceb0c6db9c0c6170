#pragma once

#include "ProfileFile.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

// The settings file "Paydesk.ini": where it lives, the start-up check of its
// folder, and the typed keys of its sections. Every read opens the file,
// reads what it needs and closes it; nothing is cached. Text values are code
// page 932 bytes.
namespace paydesk {

class MessageBox;

// Key and default (UTF-8) of one renamable item name.
struct NameKey {
    const char* key;
    const char* defaultName;
};

// The 15 attendance names (inSyoNisu..inYukZan), in catalogue order.
extern const std::array<NameKey, 15> kAttendanceNameKeys;
// The 11 renamable payment names (inKihon..inChiKojo), in catalogue order.
extern const std::array<NameKey, 11> kPaymentNameKeys;
// The 15 free item names: FixTeate1..3, VarTeate1..3, FixKoujo1..3,
// VarKoujo1..3, Sonota1..3.
extern const std::array<NameKey, 15> kFreeNameKeys;
// The third bonus's name.
extern const NameKey kTokuSyoyoKey;

// The Option values every calculation and screen consults, loaded once when
// the common settings form is created.
struct SettingsRecord {
    std::string tokuSyoyo;
    std::array<std::string, 15> attendanceNames;
    std::array<std::string, 11> paymentNames;
    std::array<std::string, 15> freeNames;
    std::array<bool, 12> kazei{}; // taxable flag per free payment/deduction item
    std::array<bool, 12> syaho{}; // social-insurance-base flag, same order
    int hasuuSik = 1;             // payments: 1 round up, 2 half up
    int hasuuGen = 0;             // reductions: 0 truncate, 2 half up
    int hasuuKou = 0;             // deductions: 0 truncate, 2 half up
    int timeStyle = 1;            // 0 decimal hours, 1 hours:minutes
    bool autoSelect = true;
    bool inputOverN = true;
    bool prnRuikei = true;
    bool use2kSatu = true;
    std::string corpName = "Nil";

    // All names and options at their defaults.
    static SettingsRecord defaults();
    // The record as a profile holds it.
    static SettingsRecord fromProfile(const ProfileFile& profile);
};

// Kazei/Syaho text <-> flags: flag i is true when character i+1 is "1".
std::array<bool, 12> flagsFromText(std::string_view text);
std::string flagsToText(const std::array<bool, 12>& flags);

// Section Window.
struct WindowPlacement {
    std::string state = "wsMaximized";
    int posX = 0;
    int posY = 0;
    int width = 640;
    int height = 440;
    int membListWidth = kMembListDesignedWidth;
    int membListHeight = kMembListDesignedHeight;

    bool maximized() const { return state == "wsMaximized"; }

    static constexpr int kMembListDesignedWidth = 677;
    static constexpr int kMembListDesignedHeight = 471;
};

// Section PrintInfo: the last printer and its page settings.
struct PrintInfo {
    std::string deviceName;
    int paperSize = 0;
    int paperWidth = 0;
    int paperLength = 0;
    int orientation = 0;
    int defaultSource = 0;
    int printQuality = 0;
};

class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path folder);

    // The folder in use: the settings folder of this user.
    static SettingsStore forCurrentUser();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file() const { return folder_ / "Paydesk.ini"; }
    std::filesystem::path writeTestFile() const { return folder_ / "Write.chk"; }
    std::filesystem::path dataFolder() const { return folder_ / "Data" / ""; }

    // Creates the folder when missing and checks that the settings can be
    // written, reporting a failure through the message box. See the .cpp for
    // the error codes.
    bool startupCheck(MessageBox& messages) const;

    // A snapshot of the file for a reader that needs several keys, and the
    // way to change several keys in one write.
    ProfileFile open() const { return ProfileFile::load(file()); }
    void save(const ProfileFile& profile) const { profile.save(file()); }

    SettingsRecord readRecord() const;
    // Writes the Option keys the settings form owns (names, flags, options,
    // CorpName).
    void writeRecord(const SettingsRecord& record) const;

    std::string corpName() const;
    double defJikanD() const; // daily scheduled hours; 0 = never set up
    void setDefJikanD(double hours) const;
    std::string backupPath() const;
    void setBackupPath(std::string_view path) const;
    std::string listFile() const; // the stored password, empty when none
    void setListFile(std::string_view stored) const;
    int formType() const;
    void setFormType(int type) const;
    int prAdjustH() const;
    int prAdjustV() const;
    void setPrAdjust(int horizontal, int vertical) const;

    WindowPlacement readWindow() const;
    void writeWindow(const WindowPlacement& placement) const;

    PrintInfo readPrintInfo() const;
    void writePrintInfo(const PrintInfo& info) const;

private:
    std::filesystem::path folder_;
};

} // namespace paydesk
