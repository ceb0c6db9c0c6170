#include "PayrollSession.h"

#include "FileIo.h"
#include "Messages.h"
#include "NursingCare.h"
#include "YearPay.h"

#include <memory>

namespace paydesk {

std::string PayrollSession::nursingCareNotice() const {
    if (currentPeriod < 1 || currentPeriod > 12)
        return {};
    const std::optional<EraYear> era = parseYearlyFileName(currentYearFile.filename().string());
    const std::optional<int> year = era ? gregorianYear(era->eraName, era->year) : std::nullopt;
    if (!year)
        return {};
    const bool january = currentPeriod == 1;
    return nursingCareMessage(
        nursingCareChanges(period, january ? *year - 1 : *year, january ? 12 : currentPeriod - 1));
}

std::string PayrollSession::taxTableNotice() const {
    const std::optional<int> year = periodPayYear(currentPeriod, currentYearFile, period.basicInfo(), header);
    return year ? missingTaxTablesNotice(*year, taxTablesFor(tables, *year)) : std::string();
}

void PayrollSession::attachGrid(const GridColumnSource* grid, std::function<void()> commitEditing) {
    grid_ = grid;
    commitEditing_ = std::move(commitEditing);
}

void PayrollSession::openStored(const std::filesystem::path& yearFile, int periodNumber,
                                const ProfileFile& profile) {
    FileHeader storedHeader = readHeader(yearFile);
    PeriodBlock block;
    loadPeriod(yearFile, periodNumber, block);
    // Only a complete read replaces what is open.
    currentYearFile = yearFile;
    currentPeriod = periodNumber;
    header = storedHeader;
    period = block;
    loadLayout(profile);
}

void PayrollSession::openForTool(const std::filesystem::path& yearFile, int periodNumber, const ProfileFile& profile,
                                 std::vector<std::filesystem::path> tableFolders) {
    record = SettingsRecord::fromProfile(profile);
    tableDirs = std::move(tableFolders);
    tables = loadReferenceTables(tableDirs);
    // Without a table the tax or the premiums would silently come out 0.
    const std::filesystem::path folder = tableDirs.empty() ? std::filesystem::path() : tableDirs.front();
    if (!tables.salaryTax)
        throw IoError(folder / kSalaryTaxTable.name, "表データファイルがありません。", ENOENT);
    if (!tables.bonusTax)
        throw IoError(folder / kBonusTaxTable.name, "表データファイルがありません。", ENOENT);
    if (!tables.healthGrades)
        throw IoError(folder / kHealthGradeTable.name, "表データファイルがありません。", ENOENT);
    std::error_code ec;
    if (!std::filesystem::exists(yearFile, ec))
        throw IoError(yearFile, "", ENOENT);
    if (std::filesystem::file_size(yearFile, ec) != kYearlyFileSize)
        throw IoError(yearFile, "年度データファイルではありません(大きさが違います)。", EINVAL);
    openStored(yearFile, periodNumber, profile);
}

PreparedPeriod PayrollSession::preparePeriod(int periodNumber) {
    auto block = std::make_unique<PeriodBlock>();
    const PreparedPeriod prepared = paydesk::preparePeriod(currentYearFile, header, periodNumber, *block);
    period = *block;
    currentPeriod = periodNumber;
    return prepared;
}

void PayrollSession::loadLayout(const ProfileFile& profile) {
    layout.load(profile, bonusPeriod() ? PayslipLayout::Kind::Bonus : PayslipLayout::Kind::Salary, true);
}

Payroll PayrollSession::payroll() {
    return Payroll(PayrollInputs{period, header, record, layout, tables, tableDirs, currentPeriod, currentYearFile});
}

std::vector<int> PayrollSession::recalculateAll() {
    if (commitEditing_)
        commitEditing_();
    return payroll().recalculateAll(grid_);
}

void PayrollSession::recalculateAll(MessageBox& messages) {
    const std::vector<int> manual = recalculateAll();
    if (manual.empty())
        return;
    const bool yes = messages.show(MessageKind::Warning,
                                   std::string(kBonusTaxExceptions) + "該当する社員の所得税を手入力モードに変更しますか？",
                                   MessageButtons::YesNo) == MessageAnswer::Yes;
    if (!yes)
        return;
    for (int slot : manual)
        period.deduction(slot).setManual(Deduction::IncomeTax, true);
    messages.information("該当社員の所得税計算を手入力モードに変更しました。\r"
                         "詳細入力画面にて該当社員の確認と入力を行って下さい。");
}

void PayrollSession::save(MessageBox& messages) {
    recalculateAll(messages);
    writePeriod();
}

void PayrollSession::writePeriod() { savePeriod(currentYearFile, header, currentPeriod, period); }

bool PayrollSession::saveReporting(MessageBox& messages) {
    try {
        save(messages);
        return true;
    } catch (const std::exception& e) {
        messages.error(fileErrorText(kSaveFailed, e));
        return false;
    }
}

bool PayrollSession::dataChanged(MessageBox& messages) {
    recalculateAll(messages);
    PeriodBlock stored;
    loadPeriod(currentYearFile, currentPeriod, stored);
    return periodDataDiffers(period, stored);
}

bool PayrollSession::askToSaveChanges(MessageBox& messages) {
    for (;;) {
        bool changed = false;
        try {
            changed = dataChanged(messages);
        } catch (const std::exception& e) {
            messages.error(fileErrorText(kReadFailed, e));
            return false;
        }
        if (!changed)
            return true;
        messages.beep();
        switch (messages.show(MessageKind::Warning, kSaveQuestion, MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            if (!saveReporting(messages))
                return false;
            continue;
        case MessageAnswer::No:
            return true;
        default:
            return false;
        }
    }
}

} // namespace paydesk
