// The year-end window and the declarations entry form, offscreen: the
// declarations of two employees through the form into the side file, the
// checks reaching the operator, the computed figures in the window's table,
// and the employee's copies as PDF without any individual number.
#include "Codec.h"
#include "FileIo.h"
#include "InputHelpers.h"
#include "QtText.h"
#include "TfmNencho.h"
#include "TfmNenchoInput.h"
#include "ToolTray.h"
#include "YearEndPapers.h"
#include "YearEndSession.h"
#include "YearlyDataFile.h"
#include "support/CommandOutput.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;
namespace fs = std::filesystem;

namespace {

using Emp = EmployeeRecord;

struct Worker {
    const char* recordId;
    const char* code;
    const char* name;
    std::int32_t pay; // 課税支給合計 every month
};
constexpr Worker kA{"251201_090000", "0001", "山田太郎", 300'000};
constexpr Worker kB{"251201_090100", "0002", "佐藤花子", 250'000};

// A data folder with the twelve salary months of 2026 saved, paid on the
// 25th of the month; 社会保険料 a tenth of the pay, income tax a fixed
// 5,000 and 3,000.
class YearFolder {
public:
    YearFolder() {
        const fs::path file = dir.path() / yearlyFileName(EraYear{"令和", 8});
        createYearlyFile(file);
        for (int month = 1; month <= 12; ++month) {
            PeriodBlock block;
            BasicInfo info = block.basicInfo();
            info.setCompanyName("K");
            info.set(BasicInfo::Int::Payday, 25);
            int slot = 1;
            for (const Worker& w : {kA, kB}) {
                Emp e = block.employee(slot);
                e.set(Emp::Text::RecordId, w.recordId);
                e.set(Emp::Text::Code, w.code);
                e.set(Emp::Text::Name, toCp932(w.name));
                block.payment(slot).set(Payment::TaxableTotal, w.pay);
                DeductionRecord d = block.deduction(slot);
                d.set(Deduction::SocialInsuranceTotal, w.pay / 10);
                d.set(Deduction::AfterSocialInsurance, w.pay - w.pay / 10);
                d.set(Deduction::IncomeTax, slot == 1 ? 5'000 : 3'000);
                ++slot;
            }
            FileHeader header = readHeader(file);
            savePeriod(file, header, month, block);
        }
    }
    fs::path sideFile() const { return dir.path() / yearEndFileName(2026); }

    TempDir dir;
};

class Nencho : public ::testing::Test {
public:
    Nencho() : window(messages) { window.open(folder.dir.path(), 2026); }

    TfmNenchoInput& form() { return *window.inputForm(); }
    QLineEdit* edit(const char* name) { return qobject_cast<QLineEdit*>(form().control(name)); }
    QCheckBox* box(const char* name) { return qobject_cast<QCheckBox*>(form().control(name)); }
    void type(const char* name, const QString& text) {
        QLineEdit* e = edit(name);
        ASSERT_NE(e, nullptr) << name;
        e->setText(text);
    }
    // An individual number typed as the operator does: focus, text, leave.
    void typeNumber(const char* name, const QString& digits) {
        auto* e = qobject_cast<IndividualNumberEdit*>(form().control(name));
        ASSERT_NE(e, nullptr) << name;
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(e, &in);
        e->setText(digits);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(e, &out);
    }
    void setCell(int row, int column, const QString& text) {
        QTableWidget* t = form().relatives();
        if (column == TfmNenchoInput::ColNumber) {
            t->item(row, column)->setData(Qt::UserRole, text);
            t->item(row, column)->setText(fromUtf8(maskIndividualNumber(text.toStdString())));
        } else {
            t->item(row, column)->setText(text);
        }
    }
    void openInput(const Worker& w) {
        form().edit(*window.session(), w.recordId, fromUtf8(std::string(w.code) + " " + w.name));
    }

    // The first employee: spouse with pay, a 特定親族 son and a child under
    // 16, his number and address.
    void enterFirst() {
        openInput(kA);
        box("spouse")->setChecked(true);
        type("spouse.name", QStringLiteral("山田花子"));
        type("spouse.birthDate", QStringLiteral("1980-04-01"));
        type("spouse.payIncome", QStringLiteral("1,500,000"));
        typeNumber("spouse.individualNumber", QStringLiteral("314159265352"));
        form().addRelativeClick();
        setCell(0, TfmNenchoInput::ColName, QStringLiteral("山田一郎"));
        setCell(0, TfmNenchoInput::ColRelation, QStringLiteral("子"));
        setCell(0, TfmNenchoInput::ColBirth, QStringLiteral("2006-05-10"));
        setCell(0, TfmNenchoInput::ColPay, QStringLiteral("1500000"));
        form().relatives()->item(0, TfmNenchoInput::ColSpecified)->setCheckState(Qt::Checked);
        form().addRelativeClick();
        setCell(1, TfmNenchoInput::ColName, QStringLiteral("山田次郎"));
        setCell(1, TfmNenchoInput::ColBirth, QStringLiteral("2015-08-01"));
        setCell(1, TfmNenchoInput::ColNumber, QStringLiteral("111111111118"));
        typeNumber("individualNumber", QStringLiteral("123456789018"));
        type("addressOnJan1", QStringLiteral("東京都千代田区神田1-2-3"));
        type("municipalityCode", QStringLiteral("131016"));
        box("previous.none")->setChecked(true);
    }

    // The second employee: insurance and the previous employer's slip.
    void enterSecond() {
        openInput(kB);
        type("insurance.newGeneralLife", QStringLiteral("100,000"));
        type("insurance.earthquake", QStringLiteral("30000"));
        type("insurance.individualDc", QStringLiteral("276000"));
        box("previous.present")->setChecked(true);
        type("previous.name", QStringLiteral("株式会社まえの"));
        type("previous.leftOn", QStringLiteral("2026/3/31"));
        type("previous.pay", QStringLiteral("900000"));
        type("previous.socialInsurance", QStringLiteral("130000"));
        type("previous.withheld", QStringLiteral("12000"));
        qobject_cast<QSpinBox*>(form().control("settlementPeriod"))->setValue(13);
    }

    YearFolder folder;
    ScriptedMessages messages;
    TfmNencho window;
};

} // namespace

TEST_F(Nencho, TwoEmployeesDeclarationsGoThroughTheFormIntoTheSideFile) {
    enterFirst();
    EXPECT_EQ(form().relatives()->item(0, TfmNenchoInput::ColSummary)->text().toStdString(),
              "20歳 所得 760,000円 特定親族");
    EXPECT_EQ(form().relatives()->item(1, TfmNenchoInput::ColSummary)->text().toStdString(),
              "11歳 所得 0円 16歳未満");
    form().bbOkClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{});
    EXPECT_EQ(form().result(), QDialog::Accepted);
    enterSecond();
    form().bbOkClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{});

    // The file holds both, as typed.
    ASSERT_TRUE(fs::exists(folder.sideFile()));
    EXPECT_EQ(fs::status(folder.sideFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const YearEndData data = readYearEndFile(folder.sideFile(), 2026);
    ASSERT_EQ(data.employees.size(), 2u);
    const EmployeeDeclarations& a = data.employees.at(kA.recordId);
    EXPECT_EQ(a.individualNumber, "123456789018");
    EXPECT_EQ(a.addressOnJan1, "東京都千代田区神田1-2-3");
    EXPECT_EQ(a.municipalityCode, "131016");
    ASSERT_TRUE(a.spouse);
    EXPECT_EQ(a.spouse->name, "山田花子");
    EXPECT_EQ(a.spouse->birthDate, (Date{1980, 4, 1}));
    EXPECT_EQ(a.spouse->payIncome, 1'500'000);
    EXPECT_EQ(a.spouse->individualNumber, "314159265352");
    ASSERT_EQ(a.relatives.size(), 2u);
    EXPECT_EQ(a.relatives[0].name, "山田一郎");
    EXPECT_EQ(a.relatives[0].relation, "子");
    EXPECT_TRUE(a.relatives[0].specifiedRelative);
    EXPECT_EQ(a.relatives[0].payIncome, 1'500'000);
    EXPECT_EQ(a.relatives[1].birthDate, (Date{2015, 8, 1}));
    EXPECT_EQ(a.relatives[1].individualNumber, "111111111118");
    EXPECT_FALSE(a.previous.present);
    EXPECT_TRUE(a.previous.none);
    const EmployeeDeclarations& b = data.employees.at(kB.recordId);
    EXPECT_EQ(b.insurance.newGeneralLife, 100'000);
    EXPECT_EQ(b.insurance.earthquake, 30'000);
    EXPECT_EQ(b.insurance.mutualAid.individualDc, 276'000);
    EXPECT_TRUE(b.previous.present);
    EXPECT_EQ(b.previous.name, "株式会社まえの");
    EXPECT_EQ(b.previous.leftOn, (Date{2026, 3, 31}));
    EXPECT_EQ(b.previous.pay, 900'000);
    EXPECT_EQ(b.previous.withheld, 12'000);
    EXPECT_EQ(b.settlementPeriod, 13);
    EXPECT_FALSE(b.spouse);

    // Opened again, the form shows what the file holds, the numbers masked.
    openInput(kA);
    EXPECT_EQ(edit("spouse.name")->text().toStdString(), "山田花子");
    EXPECT_EQ(edit("spouse.payIncome")->text().toStdString(), "1,500,000");
    EXPECT_EQ(edit("individualNumber")->text().toStdString(), "********9018");
    EXPECT_EQ(form().relatives()->item(1, TfmNenchoInput::ColNumber)->text().toStdString(),
              "********1118");
    EXPECT_EQ(form().fromControls(), a) << "an unchanged form writes back what it read";
}

TEST_F(Nencho, AnIndividualNumberShowsWholeOnlyWhileTyped) {
    openInput(kA);
    auto* e = qobject_cast<IndividualNumberEdit*>(form().control("individualNumber"));
    e->setNumber(QStringLiteral("123456789018"));
    EXPECT_EQ(e->text().toStdString(), "********9018");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(e, &in);
    EXPECT_EQ(e->text().toStdString(), "123456789018");
    e->setText(QStringLiteral("314159265352"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(e, &out);
    EXPECT_EQ(e->text().toStdString(), "********5352");
    EXPECT_EQ(e->number().toStdString(), "314159265352");
}

TEST_F(Nencho, AFaultIsShownOnItsPageAndNothingIsSaved) {
    struct Case {
        std::function<void(Nencho&)> enter;
        std::string message;
        const char* page;
    };
    const std::vector<Case> cases = {
        {[](Nencho& t) { t.typeNumber("individualNumber", QStringLiteral("123456789010")); },
         "本人の個人番号が正しくありません。12桁の番号を確かめてください。", "tsJusyo"},
        {[](Nencho& t) {
             t.form().addRelativeClick();
             t.setCell(0, TfmNenchoInput::ColName, QStringLiteral("山田一郎"));
             t.setCell(0, TfmNenchoInput::ColBirth, QStringLiteral("2006-05-10"));
             t.form()
                 .relatives()
                 ->item(0, TfmNenchoInput::ColSpecified)
                 ->setCheckState(Qt::Checked);
         },
         "山田一郎さんは所得が0円で62万円以下なので、特定親族ではなく特定扶養親族です。",
         "tsFuyou"},
        {[](Nencho& t) {
             t.type("housing.credit", QStringLiteral("76550"));
             qobject_cast<QSpinBox*>(t.form().control("housing.count"))->setValue(1);
         },
         "住宅借入金等特別控除額は100円未満を切り捨てた額を入力してください。", "tsJutaku"},
        {[](Nencho& t) { t.box("previous.present")->setChecked(true); },
         "前職の支払者の名称を入力してください。", "tsZensyoku"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        openInput(kA);
        form().setResult(0);
        c.enter(*this);
        form().bbOkClick();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(form().result(), 0) << c.message;
        EXPECT_EQ(form().pages()->currentWidget()->objectName().toStdString(), c.page) << c.message;
        EXPECT_FALSE(fs::exists(folder.sideFile())) << c.message;
    }
}

TEST_F(Nencho, ASaveThatFailsIsReportedAndLeavesTheDeclarationsAsTheyWere) {
    fs::create_directory(folder.sideFile()); // a folder where the file goes
    openInput(kA);
    typeNumber("individualNumber", QStringLiteral("123456789018"));
    form().setResult(0);
    form().bbOkClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].text.rfind("保存できませんでした。", 0), 0u)
        << messages.shown[0].text;
    EXPECT_EQ(form().result(), 0);
    EXPECT_EQ(window.session()->data().employees.count(kA.recordId), 0u);
}

TEST_F(Nencho, TheWindowListsTheComputedFigures) {
    ASSERT_EQ(window.lines().size(), 2u);
    QTableWidget* t = window.table();
    ASSERT_EQ(t->rowCount(), 2);
    const auto text = [t](int row, int column) {
        return t->item(row, column)->text().toStdString();
    };
    EXPECT_EQ(text(0, 0), "0001");
    EXPECT_EQ(text(0, 1), "山田太郎");
    EXPECT_EQ(text(0, 2), "3,600,000");
    EXPECT_EQ(text(0, 3), "60,000");
    EXPECT_EQ(text(1, 2), "3,000,000");
    EXPECT_EQ(text(1, 3), "36,000");
    // ㉖ and ㉗ as the engine gives them for the same data.
    const YearEndResult a = window.session()->employees()[0].result;
    ASSERT_TRUE(a.adjusted) << a.notAdjustedWhy;
    EXPECT_EQ(a.b07, 3'600'000);
    EXPECT_EQ(a.b27, a.b26 - a.b08);
    EXPECT_EQ(text(0, 4), formatAmount(0, a.b26));
    EXPECT_EQ(text(0, 5),
              (a.b27 < 0 ? "超過 " + formatAmount(0, -a.b27) : "不足 " + formatAmount(0, a.b27)));
    EXPECT_EQ(text(0, 6), "未確定 (申告書なし)");

    // Declarations change the figures the window shows.
    enterFirst();
    form().bbOkClick();
    window.session()->compute();
    const YearEndResult after = window.session()->employees()[0].result;
    EXPECT_GT(after.b21, a.b21) << "the spouse and the 特定親族 add deductions";

    // 確定 stores the results; a later change of the data marks them.
    messages.answer(MessageAnswer::Yes);
    window.btFixClick();
    EXPECT_EQ(messages.texts().back(), "2人の年末調整の結果を確定しますか？");
    EXPECT_EQ(text(0, 6).rfind("確定 ", 0), 0u) << text(0, 6);
    auto& decl = window.session()->data().employees.at(kA.recordId);
    decl.otherIncome = 100'000;
    window.session()->saveDeclarations();
    window.btRecalcClick();
    EXPECT_NE(text(0, 6).find("※データ変更あり"), std::string::npos) << text(0, 6);
    EXPECT_EQ(text(1, 6).find("※"), std::string::npos) << text(1, 6);
}

TEST_F(Nencho, TheSettlementIsWrittenAfterTheQuestion) {
    messages.answer(MessageAnswer::No);
    window.btSettleClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("年末調整の過不足税額を2人の給与に反映します。", 0), 0u)
        << messages.shown[0].text;
    PeriodBlock december;
    const fs::path file = folder.dir.path() / yearlyFileName(EraYear{"令和", 8});
    loadPeriod(file, 12, december);
    EXPECT_EQ(december.deduction(1).get(Deduction::YearEndSettlement), 0) << "No writes nothing";

    messages.answer(MessageAnswer::Yes);
    window.btSettleClick();
    EXPECT_EQ(messages.texts().back(), "2人の過不足税額を給与に反映しました。");
    loadPeriod(file, 12, december);
    EXPECT_EQ(december.deduction(1).get(Deduction::YearEndSettlement), window.lines()[0].b27);
    EXPECT_NE(window.lines()[0].b27, 0);
}

TEST_F(Nencho, TheEmployeesCopiesArePdfsWithoutAnyIndividualNumber) {
    enterFirst();
    form().bbOkClick();
    window.session()->compute();
    EXPECT_EQ(window.chosenRecordIds(), (std::vector<std::string>{kA.recordId, kB.recordId}))
        << "none chosen: all";
    window.table()->selectRow(1);
    EXPECT_EQ(window.chosenRecordIds(), std::vector<std::string>{kB.recordId});
    window.table()->selectAll();
    const YearEndJob copies = yearEndJob(*window.session(), NenchoPaper::Slip,
                                         window.chosenRecordIds(), SlipLayout::EmployeeCopy);
    ASSERT_EQ(copies.sheets(), 2);
    const fs::path out = folder.dir.path() / "slips";
    ASSERT_TRUE(saveYearEndPdf(copies, out, messages));
    const fs::path pdf = out / fs::u8path("令和8年分 源泉徴収票（受給者交付用） 山田太郎.pdf");
    ASSERT_TRUE(fs::exists(pdf)) << "the reports' file name";
    EXPECT_TRUE(fs::exists(out / fs::u8path("令和8年分 源泉徴収票（受給者交付用） 佐藤花子.pdf")));
    EXPECT_EQ(fs::status(pdf).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string text = withoutBlanks(run("pdftotext -enc UTF-8 '" + pdf.string() + "' -"));
    EXPECT_NE(text.find("山田太郎"), std::string::npos);
    EXPECT_NE(text.find("3,600,000"), std::string::npos);
    for (const char* number : {"123456789018", "314159265352", "111111111118", "9018", "5352"})
        EXPECT_EQ(text.find(number), std::string::npos) << number;

    // The four copies show the numbers where the tax office's copy may.
    const fs::path sheet = folder.dir.path() / "four.pdf";
    ASSERT_TRUE(saveYearEndPdf(yearEndJob(*window.session(), NenchoPaper::Slip, {kA.recordId}),
                               sheet, messages));
    const std::string four = withoutBlanks(run("pdftotext -enc UTF-8 '" + sheet.string() + "' -"));
    EXPECT_NE(four.find("123456789018"), std::string::npos);
    // And the ledger: one page per employee.
    const fs::path ledger = folder.dir.path() / "ledger.pdf";
    ASSERT_TRUE(
        saveYearEndPdf(yearEndJob(*window.session(), NenchoPaper::Ledger, window.chosenRecordIds()),
                       ledger, messages));
    const std::string info = run("pdfinfo '" + ledger.string() + "'");
    ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 2);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{});

    // Two employees of one name would share a file name: nothing is written.
    YearEndJob twins = copies;
    twins.employees[1].pay.name = twins.employees[0].pay.name;
    const fs::path twinsOut = folder.dir.path() / "twins";
    EXPECT_FALSE(saveYearEndPdf(twins, twinsOut, messages));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("同じ名前の社員が2人以上いるため"), std::string::npos)
        << messages.texts()[0];
    EXPECT_FALSE(fs::exists(twinsOut));
}

// The papers of the whole year from their buttons, the folder or file as
// the operator would choose it.
TEST_F(Nencho, TheMunicipalReportsAndTheStatutoryTotalsAreSavedFromTheirButtons) {
    enterFirst(); // 山田 lives in 131016; 佐藤 declared no municipality
    form().bbOkClick();
    window.session()->compute();
    std::vector<PaperTarget> asked;
    std::optional<fs::path> answer;
    window.setPaperAction([&](TfmNencho& w, NenchoPaper paper, const std::vector<std::string>& ids) {
        yearEndPaperMenu(w, messages, paper, ids, [&](QWidget*, const PaperTarget& target) {
            asked.push_back(target);
            return answer;
        });
    });
    // Whatever is selected, the papers are of the whole year.
    window.table()->selectRow(1);

    const fs::path reports = folder.dir.path() / "reports";
    answer = reports;
    window.btMunicipal->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].folder);
    const fs::path report = reports / fs::u8path("令和8年分 給与支払報告書 131016.pdf");
    ASSERT_TRUE(fs::exists(report));
    EXPECT_EQ(std::distance(fs::directory_iterator(reports), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::status(reports).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(report).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string text = withoutBlanks(run("pdftotext -enc UTF-8 '" + report.string() + "' -"));
    EXPECT_NE(text.find("131016"), std::string::npos) << text;
    EXPECT_NE(text.find("山田太郎"), std::string::npos) << text;
    EXPECT_EQ(text.find("佐藤花子"), std::string::npos) << text;
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "給与支払報告書を1市区町村分、PDFファイルに保存しました。",
                  "次の社員は地方公共団体コードがないため、給与支払報告書に含めていません。"
                  "申告書入力の「住所・精算」で入力してください。\n佐藤花子"}));

    messages.shown.clear();
    const fs::path totals = folder.dir.path() / "totals.pdf";
    answer = totals;
    window.btTotals->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].folder);
    EXPECT_EQ(asked[1].suggestedName.toStdString(), "令和8年分 法定調書合計表.pdf");
    ASSERT_TRUE(fs::exists(totals));
    EXPECT_EQ(fs::status(totals).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string sums = withoutBlanks(run("pdftotext -enc UTF-8 '" + totals.string() + "' -"));
    EXPECT_NE(sums.find("6,600,000"), std::string::npos) << "both employees' pay: " << sums;
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"PDFファイルに保存しました。"});

    // Cancelled: nothing written, nothing said; a file in the way: said.
    messages.shown.clear();
    fs::remove(totals);
    answer.reset();
    window.btTotals->click();
    window.btMunicipal->click();
    EXPECT_FALSE(fs::exists(totals));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{});
    answer = totals / "under-a-file";
    writeFileAtomically(totals, "x");
    window.btMunicipal->click();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("保存できませんでした。", 0), 0u) << messages.texts()[0];
}

TEST(NenchoMenu, TheSetupMenuOffersTheYearEnd) {
    QWidget window;
    ToolTray tray(&window);
    ASSERT_NE(tray.sbNencho, nullptr);
    EXPECT_EQ(tray.sbNencho->text().toStdString(), "年末調整…");
    EXPECT_EQ(tray.sbNencho->parentWidget(), tray.pnSetup);
}

TEST_F(Nencho, TheEmployersPageSavesIntoTheSideFileAndRefusesABadCode) {
    TfmNenchoCompany& company = *window.companyForm();
    company.edit(*window.session());
    company.field("corporateNumber")->setText(QStringLiteral("1234567890123"));
    company.field("name")->setText(QStringLiteral("株式会社みどり商会"));
    company.field("address")->setText(QStringLiteral("東京都千代田区神田1-2-3"));
    company.specialDates()->setChecked(true);
    QTableWidget* m = company.municipalities();
    m->insertRow(0);
    m->setItem(0, 0, new QTableWidgetItem(QStringLiteral("13101")));
    m->setItem(0, 1, new QTableWidgetItem(QStringLiteral("00012345")));
    company.setResult(0);
    company.bbOkClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "地方公共団体コード「13101」は6桁の数字で入力してください。"});
    EXPECT_EQ(company.result(), 0);
    EXPECT_FALSE(fs::exists(folder.sideFile()));

    m->item(0, 0)->setText(QStringLiteral("131016"));
    company.bbOkClick();
    EXPECT_EQ(company.result(), QDialog::Accepted);
    const EmployerYearEnd e = readYearEndFile(folder.sideFile(), 2026).employer;
    EXPECT_EQ(e.corporateNumber, "1234567890123");
    EXPECT_EQ(e.name, "株式会社みどり商会");
    EXPECT_EQ(e.address, "東京都千代田区神田1-2-3");
    EXPECT_TRUE(e.specialPaymentDates);
    EXPECT_EQ(e.municipalityNumbers, (std::map<std::string, std::string>{{"131016", "00012345"}}));

    // Shown again as stored.
    company.edit(*window.session());
    EXPECT_EQ(company.field("name")->text().toStdString(), "株式会社みどり商会");
    EXPECT_EQ(company.municipalities()->rowCount(), 1);
}
