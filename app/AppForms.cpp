#include "AppForms.h"

#include "AppContext.h"
#include "Messages.h"

#include <ctime>
#include "TfmConfig.h"
#include "TfmDataEdit.h"
#include "PayslipFiles.h"
#include "TfmFolder.h"
#include "TfmInji.h"
#include "TfmInpPass.h"
#include "TfmKenhoHyo.h"
#include "TfmMain.h"
#include "TfmMembEdit.h"
#include "TfmMembList.h"
#include "TfmNotice.h"
#include "TfmPreView.h"
#include "TfmPrnFormK.h"
#include "TfmPrnFormS.h"
#include "TfmRefData.h"
#include "TfmSelData.h"
#include "TfmVersion.h"
#include "TfmNencho.h"
#include "YearEndPapers.h"

namespace paydesk {

// Member initialisers run in declaration order, which is the creation order.
AppForms::AppForms(AppContext& ctx, MessageBox& messages)
    : fmMain(std::make_unique<TfmMain>(ctx, messages)),
      fmSelData(new TfmSelData(ctx, messages, fmMain.get())),
      fmMembList(new TfmMembList(ctx.period, ctx.settings, messages, fmMain.get())),
      fmInji(new TfmInji(PrintSource{ctx.period, ctx.header, ctx.record, ctx.layout, ctx.settings,
                                     ctx.currentPeriod, ctx.currentYearFile, ctx.today,
                                     [this] { return fmMembList->selectedSlots(); }},
                         messages, fmMain.get())),
      fmConfig(new TfmConfig(ctx, messages, fmMain.get())),
      fmPreView(new TfmPreView(fmMain.get())),
      fmPrnFormK(new TfmPrnFormK(ctx.layout, ctx.settings, ctx.record, messages, fmMain.get())),
      fmMembEdit(new TfmMembEdit(
          TfmMembEdit::Context{ctx.period, ctx.record, ctx.settings.dataFolder(), ctx.tables.healthGrades,
                               [&ctx] {
                                   const std::time_t now = std::time(nullptr);
                                   std::tm local{};
                                   localtime_r(&now, &local);
                                   return recordIdAt(ctx.today(), local.tm_hour, local.tm_min, local.tm_sec);
                               }},
          messages, fmMain.get())),
      fmNotice(new TfmNotice(fmMain.get())),
      fmPrnFormS(new TfmPrnFormS(ctx.layout, ctx.settings, ctx.record, messages, fmMain.get())),
      fmDataEdit(new TfmDataEdit(TfmDataEdit::Context{ctx.period, ctx.record, ctx.layout,
                                                        [&ctx] { return ctx.currentPeriod; },
                                                        [&ctx] { return ctx.payroll(); }},
                                    messages, fmMain.get())),
      fmFolder(new TfmFolder(ctx.settings, messages, fmMain.get())),
      fmKenhoHyo(new TfmKenhoHyo(ctx.tables.healthGrades, fmMain.get())),
      fmInpPass(new TfmInpPass(ctx.settings, messages, fmMain.get())),
      fmSetPass(new TfmSetPass(ctx.settings, messages, fmMain.get())),
      fmVersion(new TfmVersion(ctx.shortVersion, fmMain.get())),
      fmRefData(new TfmRefData(ctx, messages, fmMain.get())),
      fmKenRitu(new TfmKenRitu(loadHealthRateList(ctx.tableDirs), messages, fmMain.get())),
      fmNencho(new TfmNencho(messages, fmMain.get())) {
    fmSelData->setReferenceForm(fmRefData);
    fmSelData->setFolderForm(fmFolder);
    fmConfig->setPasswordForm(fmSetPass);
    fmMembEdit->setForms(fmKenhoHyo, fmNotice);
    fmInji->setPreviewAction([this](TfmInji& job) { return fmPreView->preview(job); });
    fmMembList->setRosterPrint([this] {
        fmInji->setWindowTitle(QStringLiteral("社員名簿一覧表"));
        fmInji->setTag(100);
        fmInji->exec();
    });
    const FolderAsker askFolder = [this](const std::string& caption) -> std::optional<std::filesystem::path> {
        fmFolder->setWindowTitle(QString::fromStdString(caption));
        if (fmFolder->exec() != QDialog::Accepted)
            return std::nullopt;
        return fmFolder->chosenFolder();
    };
    fmInji->setExportAction(report::ReportKind::Payslips, [askFolder](TfmInji& dialog) {
        savePayslipFiles(dialog, report::PayslipFileFormat::Jpeg, askFolder);
    });
    fmInji->setPdfExportAction(
        [askFolder](TfmInji& dialog) { savePayslipFiles(dialog, report::PayslipFileFormat::Pdf, askFolder); });
    fmMembList->setEditor([this, &ctx, &messages](int slot) {
        fmMembEdit->setSlot(slot);
        if (fmMembEdit->exec() != QDialog::Accepted)
            return false;
        // A birth date or a box just changed: the age rule is checked again.
        if (const std::string notice = ctx.nursingCareNotice(); !notice.empty())
            messages.information(notice);
        return true;
    });
    fmConfig->setRateChooser([this]() -> std::optional<double> {
        if (fmKenRitu->exec() != QDialog::Accepted)
            return std::nullopt;
        return fmKenRitu->employeeShare();
    });
    fmNencho->setPaperAction([&messages](TfmNencho& window, NenchoPaper paper, const std::vector<std::string>& ids) {
        yearEndPaperMenu(window, messages, paper, ids);
    });
    fmMain->setForms(this);
}

AppForms::~AppForms() = default;

std::vector<QWidget*> AppForms::inCreationOrder() const {
    return {fmMain.get(), fmSelData,  fmMembList, fmInji,      fmConfig,  fmPreView,
            fmPrnFormK,   fmMembEdit, fmNotice,   fmPrnFormS,  fmDataEdit, fmFolder,
            fmKenhoHyo,   fmInpPass,  fmSetPass,  fmVersion,   fmRefData, fmKenRitu, fmNencho};
}

} // namespace paydesk
