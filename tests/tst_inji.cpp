#include "Codec.h"
#include "InputHelpers.h"
#include "TfmInji.h"
#include "support/PrintDialogFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include "support/CommandOutput.h"
#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::run;
using paydesk::test::withoutBlanks;
using paydesk::test::PayslipFixture;
using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;

namespace {

// The payslip job's dialog.
struct InjiFixture : paydesk::test::PrintDialogFixture {
    InjiFixture() {
        dialog.setWindowTitle(QStringLiteral("給与明細書"));
        dialog.setTag(299);
    }
};

} // namespace

TEST(TfmInji, SheetCountsFollowTheFormType) {
    InjiFixture f;
    f.dialog.show();
    EXPECT_EQ(f.dialog.windowTitle(), QStringLiteral("給与明細書の印刷"));
    EXPECT_EQ(f.dialog.cbFormType->currentIndex(), 3);
    EXPECT_EQ(f.dialog.sheets(), 2);
    EXPECT_EQ(f.dialog.pnPrnInfo->text(), QStringLiteral(" 2枚 [3名]"));
    f.dialog.cbFormType->setCurrentIndex(2);
    f.dialog.cbFormTypeChange();
    EXPECT_EQ(f.dialog.sheets(), 3);
    EXPECT_EQ(f.dialog.pnPrnInfo->text(), QStringLiteral(" 3枚 [3名]"));
    f.dialog.cbFormType->setCurrentIndex(1);
    f.dialog.cbFormTypeChange();
    EXPECT_EQ(f.dialog.printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(f.dialog.printer().pageLayout().pageSize().id(), QPageSize::JisB5);
    EXPECT_EQ(f.dialog.btCsvFile->text(), QStringLiteral("画像に保存"));
    f.dialog.hide();
}

TEST(TfmInji, PayDateAndCaptionDefaults) {
    InjiFixture f;
    f.data.period.basicInfo().set(BasicInfo::Int::Payday, 31);
    f.period = 2;
    f.dialog.show();
    EXPECT_EQ(f.dialog.lbNengappi1->text(), QStringLiteral("令和    年    月    日"));
    EXPECT_EQ(f.dialog.edPrnDateYY->text(), QStringLiteral(" 8"));
    EXPECT_EQ(f.dialog.edPrnDateMM->text(), QStringLiteral(" 2"));
    EXPECT_EQ(f.dialog.edPrnDateDD->text(), QStringLiteral("28"));
    const report::PrintDate d = f.dialog.printDate();
    EXPECT_EQ(d.eraYear, sj("令和  8"));
    EXPECT_EQ(d.month, " 2");
    EXPECT_EQ(d.day, "28");
    f.dialog.hide();
}

TEST(TfmInji, RosterCountsAndRendersWithoutACsvButton) {
    InjiFixture f;
    f.dialog.setWindowTitle(QStringLiteral("社員名簿一覧表"));
    f.dialog.setTag(100);
    f.dialog.show();
    EXPECT_EQ(f.dialog.pnPrnInfo->text(), QStringLiteral("  1枚 [3名]"));
    EXPECT_FALSE(f.dialog.cbFormType->isVisible());
    EXPECT_TRUE(f.dialog.pnLType->isVisible());
    EXPECT_EQ(f.dialog.printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(f.dialog.btPrint->isEnabled());
    EXPECT_TRUE(f.dialog.btPreView->isEnabled());
    EXPECT_FALSE(f.dialog.btCsvFile->isEnabled());
    f.dialog.hide();
}

TEST(TfmInji, CommentKeepsFiveLines) {
    InjiFixture f;
    f.dialog.show();
    f.dialog.mmEditMemo->setPlainText(QStringLiteral("一\n二\n三\n四\n五\n六"));
    EXPECT_EQ(f.dialog.mmEditMemo->toPlainText(), QStringLiteral("一\n二\n三\n四\n五"));
    EXPECT_EQ(f.dialog.payslipInputs().options.comment.size(), 5u);
    f.dialog.hide();
}

TEST(TfmInji, CorrectionButtonsAndABadNumber) {
    InjiFixture f;
    f.dialog.show();
    for (int i = 0; i < 3; ++i)
        f.dialog.sbPosUp->click();
    EXPECT_EQ(f.dialog.edPrAdjustV->text(), QStringLiteral(" -0.3"));
    f.dialog.sbPosRight->click();
    EXPECT_EQ(f.dialog.edPrAdjustH->text(), QStringLiteral("  0.1"));
    f.dialog.edPrAdjustH->setText(QStringLiteral("abc"));
    f.dialog.sbPosLeft->click();
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(f.dialog.edPrAdjustH->text(), QStringLiteral("abc"));
    f.dialog.sbPosReset->click();
    EXPECT_EQ(f.dialog.edPrAdjustH->text(), QStringLiteral("  0.0"));
    EXPECT_EQ(f.dialog.edPrAdjustV->text(), QStringLiteral("  0.0"));
    f.dialog.hide();
}

TEST(TfmInji, PrintingThreePayslipsToPdfSavesTheSettings) {
    InjiFixture f;
    const std::string pdf = (f.dir.path() / "payslips.pdf").string();
    f.dialog.printToFile(QString::fromStdString(pdf));
    f.dialog.show();
    for (int i = 0; i < 3; ++i)
        f.dialog.sbPosUp->click();
    EXPECT_EQ(f.dialog.edPrAdjustV->text(), QStringLiteral(" -0.3"));
    f.dialog.btPrint->click();
    EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.store.prAdjustV(), -3);
    EXPECT_EQ(f.store.prAdjustH(), 0);
    EXPECT_EQ(f.store.formType(), 3);
    EXPECT_EQ(f.store.readPrintInfo().paperSize, 9);
    EXPECT_EQ(f.store.readPrintInfo().orientation, 1);

    const std::string info = run("pdfinfo '" + pdf + "'");
    ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 2);
    const std::string text = withoutBlanks(run("pdftotext -enc UTF-8 '" + pdf + "' -"));
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_NE(text.find(withoutBlanks(fromCp932(f.data.period.employee(slot).get(EmployeeRecord::Text::Name)))),
                  std::string::npos)
            << slot;
        EXPECT_NE(text.find(withoutBlanks(formatAmount(10, PayslipFixture::net(slot)))), std::string::npos) << slot;
    }
}

TEST(TfmInji, AGoneOrBrokenSavedPrinterFallsBackQuietly) {
    InjiFixture f;
    PrintInfo saved;
    saved.deviceName = "no-such-printer";
    saved.paperSize = 70000; // beyond its 16-bit field
    f.store.writePrintInfo(saved);
    f.dialog.show();
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.dialog.printer().pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(f.dialog.printer().pageLayout().orientation(), QPageLayout::Portrait);
    f.dialog.hide();
}

TEST(TfmInji, PayDateEditsTakeDigitsAndBlanksOnly) {
    InjiFixture f;
    f.data.settings.inputOverN = false;
    f.dialog.show();
    f.dialog.activateWindow();
    QLineEdit* dd = f.dialog.edPrnDateDD;
    dd->setFocus();
    QTest::keyClick(dd, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dd->text(), QString());
    QTest::keyClicks(dd, QStringLiteral("1x"));
    EXPECT_EQ(dd->text(), QStringLiteral("1"));
    QTest::keyClicks(dd, QStringLiteral("0"));
    EXPECT_EQ(dd->text(), QStringLiteral("10"));
    EXPECT_EQ(f.dialog.printDate().day, "10");
    f.dialog.hide();
}
