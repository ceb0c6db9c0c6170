#include "CsvFiles.h"

#include "Codec.h"
#include "FileIo.h"

namespace paydesk::report {

namespace fs = std::filesystem;

std::string overwriteQuestion(const fs::path& file) {
    return "同名のファイルが存在します。上書きしますか？\r\r" + file.string();
}

namespace {

// True when the file may be written: it does not exist, or the operator
// answered Yes.
bool mayWrite(const fs::path& file, MessageBox& messages) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return true;
    return messages.confirm(overwriteQuestion(file));
}

} // namespace

bool writeMonthlyCsv(const fs::path& file, const std::string& bytes, MessageBox& messages) {
    if (!mayWrite(file, messages))
        return false;
    try {
        writeFileAtomically(file, bytes);
        return true;
    } catch (const std::exception& e) {
        messages.error(fileErrorText(kSaveFailed, e));
        return false;
    }
}

LedgerExportResult writeLedgerCsvFiles(const fs::path& chosen, const std::vector<int>& slots,
                                       const PeriodBlock& period, const SettingsRecord& settings,
                                       const StoredPeriodReader& read, MessageBox& messages) {
    LedgerExportResult result;
    const std::string chosenName = toCp932(chosen.filename().string());
    for (int slot : slots) {
        const EmployeeRecord e = period.employee(slot);
        const fs::path file =
            chosen.parent_path() /
            fromCp932(ledgerFileName(slot, e.get(EmployeeRecord::Text::Name), chosenName));
        if (!mayWrite(file, messages))
            return result;
        try {
            const LedgerData data = ledgerData(e.get(EmployeeRecord::Text::RecordId), read);
            writeFileAtomically(file, ledgerCsv(data, settings));
        } catch (const std::exception& err) {
            messages.error(fileErrorText(kWriteStoppedText, err));
            return result;
        }
        result.written.push_back(file);
    }
    result.complete = true;
    return result;
}

} // namespace paydesk::report
