// The employee editor.
#include "Codec.h"
#include "FileIo.h"
#include "Platform.h"
#include "TfmKenhoHyo.h"
#include "TfmMembEdit.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;
using Emp = EmployeeRecord;

namespace {

class MembEdit : public ::testing::Test {
protected:
    MembEdit()
        : grades(loadReferenceTables({executableDir()}).healthGrades),
          form(TfmMembEdit::Context{period, settings, dir.path(), grades, [this] { return nextId(); }}, messages),
          fmKenhoHyo(grades) {
        form.setForms(&fmKenhoHyo, nullptr);
        BasicInfo info = period.basicInfo();
        info.set(BasicInfo::Real::HealthRate, 4.925);
        info.set(BasicInfo::Real::NursingRate, 0.81);
        info.set(BasicInfo::Real::PensionRate, 9.15);
    }
    std::string nextId() { return "261212_0900" + std::to_string(10 + ids++); }

    // Opens the editor afresh, as the list does for each employee.
    void open(int slot) {
        form.hide();
        form.setSlot(slot);
        form.show();
    }
    void set(const char* name, const char* text) { form.field(name)->setText(QString::fromUtf8(text)); }
    // A new employee with a name and a base pay, stored with OK.
    int add(const char* name, const char* code = "") {
        open(-1);
        set("edSimei", name);
        set("edChingin1", "250,000");
        set("edSyaCod", code);
        form.bbOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted) << name;
        return form.slot();
    }

    TempDir dir;
    PeriodBlock period;
    SettingsRecord settings = SettingsRecord::defaults();
    ScriptedMessages messages;
    std::optional<HealthGradeTable> grades;
    int ids = 0;
    TfmMembEdit form;
    TfmKenhoHyo fmKenhoHyo;
};

} // namespace

TEST_F(MembEdit, OkChecksInOrderAndTheUniqueCode) {
    open(-1);
    form.bbOkClick();
    EXPECT_EQ(messages.texts().back(), "氏名を入力して下さい。");
    set("edSimei", "山田太郎");
    form.bbOkClick();
    EXPECT_EQ(messages.texts().back(), "基本給が入力されていません。");
    EXPECT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_FALSE(period.slotInUse(1)) << "nothing stored after a failure";

    EXPECT_EQ(add("山田太郎", "A01"), 1);
    EXPECT_EQ(period.employee(1).get(Emp::Text::RecordId), "261212_090010");
    EXPECT_EQ(add("鈴木花子"), 2);
    EXPECT_EQ(add("佐藤一郎"), 3) << "two empty codes are fine";
    open(-1);
    set("edSimei", "田中");
    set("edChingin1", "1");
    set("edSyaCod", "A01");
    form.bbOkClick();
    EXPECT_EQ(messages.texts().back(), "社員コードが重複しています。");
    EXPECT_FALSE(period.slotInUse(4));

    // Saving again keeps the record ID of the first save.
    open(1);
    set("edBusyo", "営業部");
    form.bbOkClick();
    EXPECT_EQ(period.employee(1).get(Emp::Text::RecordId), "261212_090010");
    EXPECT_EQ(fromCp932(period.employee(1).get(Emp::Text::Department)), "営業部");
}

TEST_F(MembEdit, MovingIsRefusedWhileTheEmployeeHasChanges) {
    add("山田太郎");
    add("鈴木花子");
    open(1);
    EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("sbBackData"))->isEnabled());
    EXPECT_TRUE(form.findChild<QPushButton*>(QStringLiteral("sbNextData"))->isEnabled());
    set("edBusyo", "総務");
    form.sbBackNextDataClick(1);
    EXPECT_EQ(messages.texts().back(), "データ内容に変更がある場合は出来ません。");
    EXPECT_EQ(form.slot(), 1);
    set("edBusyo", "");
    form.sbBackNextDataClick(1);
    EXPECT_EQ(form.slot(), 2);
    EXPECT_EQ(form.field("edSimei")->text(), QStringLiteral("鈴木花子"));
}

TEST_F(MembEdit, TheTemplateKeepsAmountsButNoIdentity) {
    add("山田太郎", "A01");
    open(1);
    set("edJuumin", "12,000");
    form.findChild<QCheckBox*>(QStringLiteral("cbKoyou"))->setChecked(true);
    messages.answer(MessageAnswer::Yes);
    form.sbNewBaseClick();
    ASSERT_TRUE(std::filesystem::exists(dir / "社員情報.dat"));
    EXPECT_EQ(std::filesystem::file_size(dir / "社員情報.dat"), 700u);

    open(-1);
    EXPECT_EQ(form.field("edSimei")->text(), QString());
    EXPECT_EQ(form.field("edSyaCod")->text(), QString());
    EXPECT_EQ(form.field("edJuumin")->text(), QStringLiteral(" 12,000"));
    EXPECT_EQ(form.field("edChingin1")->text(), QStringLiteral("  250,000"));
    EXPECT_TRUE(form.findChild<QCheckBox*>(QStringLiteral("cbKoyou"))->isChecked());
    EXPECT_TRUE(form.fromFields().record().get(Emp::Text::RecordId).empty());

    // Clearing it brings the built-in template back.
    messages.answer(MessageAnswer::No);
    messages.answer(MessageAnswer::Yes);
    form.sbNewBaseClick();
    EXPECT_FALSE(std::filesystem::exists(dir / "社員情報.dat"));
    EXPECT_EQ(form.field("edJuumin")->text(), QStringLiteral("      0"));
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("cbKubun"))->currentText(), QStringLiteral("一般社員"));
}

TEST_F(MembEdit, InsuranceBoxesEnableTheirPremiums) {
    open(-1);
    auto* health = form.findChild<QCheckBox*>(QStringLiteral("cbKenkou"));
    auto* nursing = form.findChild<QCheckBox*>(QStringLiteral("cbKaigo"));
    health->click();
    nursing->click();
    set("edKaigoRyo", "2,268");
    EXPECT_TRUE(form.field("edKaigoRyo")->isEnabled());
    EXPECT_TRUE(form.field("edSienkin")->isEnabled());
    health->click();
    EXPECT_FALSE(nursing->isChecked());
    EXPECT_FALSE(form.field("edKenhoRyo")->isEnabled());
    EXPECT_FALSE(form.field("edSienkin")->isEnabled()) << "子育て支援金 goes with health insurance";
    EXPECT_FALSE(form.field("edKaigoRyo")->isEnabled());
    EXPECT_EQ(form.fromFields().record().get(Emp::Int::NursingPremium), 2268) << "the amount stays";
    // A birth date without a year is none.
    form.findChild<QComboBox*>(QStringLiteral("cbBirthG"))->setCurrentIndex(3);
    set("edBirthM", "4");
    EXPECT_EQ(form.fromFields().record().get(Emp::Byte::BirthEra), 0);
    EXPECT_EQ(form.fromFields().record().get(Emp::Byte::BirthMonth), 0);
}

TEST_F(MembEdit, PremiumsFromTheGradeTable) {
    period.basicInfo().set(BasicInfo::Real::ChildSupportRate, 0.115);
    open(-1);
    form.pages()->setCurrentIndex(1);
    struct Case {
        int grade;
        const char* health;
        const char* pension;
        const char* support;
    };
    // 4.925% of 280,000 = 13,790; grade 3 (78,000) pays pension on grade 4's 88,000.
    // 子育て支援金: 0.115% of 280,000 = 322, of 78,000 = 89.7.
    messages.answer(MessageAnswer::Yes); // asked once per run
    for (Case c :
         {Case{21, " 13,790", " 25,620", "    322"}, Case{3, "  3,841", "  8,052", "     90"}}) {
        onModal(QStringLiteral("TfmKenhoHyo"), [grade = c.grade](QDialog* d) {
            auto* table = static_cast<TfmKenhoHyo*>(d);
            table->ListBox()->setCurrentRow(grade - 1);
            table->bbOkClick();
        });
        form.sbAutoSetClick();
        EXPECT_EQ(form.field("edKenhoRyo")->text(), QString::fromUtf8(c.health)) << c.grade;
        EXPECT_EQ(form.field("edKoseiRyo")->text(), QString::fromUtf8(c.pension)) << c.grade;
        EXPECT_EQ(form.field("edSienkin")->text(), QString::fromUtf8(c.support)) << c.grade;
        EXPECT_EQ(form.fromFields().record().get(Emp::Int::ChildSupportPremium),
                  std::stoi(c.support))
            << c.grade;
        EXPECT_EQ(form.fromFields().record().healthGrade(), c.grade);
    }
    const std::vector<std::string> texts = messages.texts();
    EXPECT_EQ(texts, std::vector<std::string>{"健康保険等級表から健康･介護･厚生年金保険料と\r厚生年金基金の掛け金をセットします。"});
}

TEST_F(MembEdit, TheChildSupportAmountIsKeptWhenTheEmployeeIsSaved) {
    const int slot = add("山田太郎");
    open(slot);
    set("edSienkin", "414");
    form.bbOkClick();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(period.employee(slot).get(Emp::Int::ChildSupportPremium), 414);
    open(slot);
    EXPECT_EQ(form.field("edSienkin")->text().trimmed(), QStringLiteral("414"));
}

TEST_F(MembEdit, ANewEmployeeIsNeverLostWhenEverySlotIsTaken) {
    for (int slot = 1; slot <= kSlotCount; ++slot)
        period.employee(slot).set(Emp::Text::RecordId, "x" + std::to_string(slot));
    open(-1);
    set("edSimei", "八十一人目");
    set("edChingin1", "200000");
    form.bbOkClick();
    EXPECT_TRUE(form.isVisible()) << "the editor stays open with the input";
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(messages.texts().back(), "登録できる社員は80名までです。\r社員を削除してから登録して下さい。");
}

namespace {

// Enter pressed where the focus is now.
void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

} // namespace

TEST_F(MembEdit, NoButtonIsPressedByAnEnterMeantForAField) {
    open(-1);
    QApplication::setActiveWindow(&form);
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
    }
    // Enter goes from field to field through combos, radio buttons and check
    // boxes; it never reaches 等級表から入力 (its question would be unscripted).
    form.pages()->setCurrentIndex(1);
    auto* koyou = form.findChild<QCheckBox*>(QStringLiteral("cbKoyou"));
    koyou->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), form.findChild<QCheckBox*>(QStringLiteral("cbKenkou")));
    for (int i = 0; i < 12; ++i)
        enter();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.shown.empty());

    form.pages()->setCurrentIndex(0);
    form.field("edBusyo")->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), form.findChild<QComboBox*>(QStringLiteral("cbKubun")));
    enter();
    EXPECT_EQ(QApplication::focusWidget(), form.findChild<QComboBox*>(QStringLiteral("cbKeitai")));
    enter();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), form.field("edFuyou"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MembEdit, EnterLeadsFromTheReadingAndTheAccountNumberToTheNextField) {
    open(-1);
    QApplication::setActiveWindow(&form);
    form.field("edSimeiF")->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), form.field("edBusyo")) << "not stopped on the page tab";
    form.field("edKouzaNo")->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), form.field("edTesuryo"));
}

TEST_F(MembEdit, TheAccountNumberTakesDigitsOnly) {
    open(-1);
    QApplication::setActiveWindow(&form);
    QLineEdit* account = form.field("edKouzaNo");
    account->setFocus();
    QTest::keyClicks(account, QStringLiteral("12a-3"));
    EXPECT_EQ(account->text(), QStringLiteral("123"));
    QTest::keyClick(account, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(account->text(), QString());
}

TEST_F(MembEdit, BackspaceInTheClassTellsToUseDelete) {
    open(-1);
    QApplication::setActiveWindow(&form);
    auto* kubun = form.findChild<QComboBox*>(QStringLiteral("cbKubun"));
    kubun->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"この項目ではBackSpaceキーは使用できません。\rDeleteキーで編集を行って下さい。"});
    EXPECT_EQ(kubun->currentText(), QStringLiteral("一般社員"));
}

TEST_F(MembEdit, TheCalculatorFollowsTheFocusedField) {
    open(-1);
    QApplication::setActiveWindow(&form);
    auto* calculator = form.findChild<QPushButton*>(QStringLiteral("sbCalculator"));
    form.pages()->setCurrentIndex(1);
    form.field("edChingin1")->setFocus();
    EXPECT_TRUE(calculator->isEnabled());
    form.findChild<QCheckBox*>(QStringLiteral("cbKoyou"))->setFocus();
    EXPECT_FALSE(calculator->isEnabled()) << "a check box is no amount";
    form.field("edKoujo1")->setFocus();
    EXPECT_TRUE(calculator->isEnabled());
    form.field("edSimei")->setFocus();
    EXPECT_FALSE(calculator->isEnabled());
}

TEST_F(MembEdit, AmountsTakeTheDigitsTheirFormatAllowsAndRefusedOnesBecomeZero) {
    open(-1);
    QApplication::setActiveWindow(&form);
    form.pages()->setCurrentIndex(1);
    struct Case {
        const char* field;
        const char* kept;
    };
    for (Case c : {Case{"edChingin1", "1234567"}, Case{"edJuumin", "123456"}, Case{"edKoujo1", "123456"}}) {
        QLineEdit* f = form.field(c.field);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QStringLiteral("123456789"));
        EXPECT_EQ(f->text(), QString::fromUtf8(c.kept)) << c.field;
    }
    // Eight digits pasted into 基本給 are refused on leaving: a formatted zero.
    QLineEdit* pay = form.field("edChingin1");
    pay->setFocus();
    pay->setMaxLength(9);
    pay->setText(QStringLiteral("12345678"));
    form.field("edChingin2")->setFocus();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"入力した数値が上限を超えました。"});
    EXPECT_EQ(pay->text(), QStringLiteral("        0"));
    EXPECT_EQ(form.fromFields().record().get(Emp::Int::BasicPay), 0);
}

TEST_F(MembEdit, ButtonsWithoutFocusSeeTheTypedFieldChecked) {
    open(-1);
    QApplication::setActiveWindow(&form);
    form.pages()->setCurrentIndex(1);
    QLineEdit* pay = form.field("edChingin1");
    pay->setFocus();
    pay->setMaxLength(9);
    pay->setText(QStringLiteral("12345678"));
    messages.onShow = [this] { form.field("edSimei")->setFocus(); }; // as a message box takes the focus
    messages.answer(MessageAnswer::Yes);
    form.sbNewBaseClick(); // 基本に設定 takes no focus
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"入力した数値が上限を超えました。",
                                                          "現在の入力内容を新規作成時の基本に設定します。\r"
                                                          "( ｢いいえ｣を選択すると基本設定を解除します)"}));
    EXPECT_EQ(pay->text(), QStringLiteral("        0"));
    open(-1);
    EXPECT_EQ(form.fromFields().record().get(Emp::Int::BasicPay), 0) << "the template holds no refused amount";
}

namespace {

struct TypedFields {
    int era;
    const char* year;
    const char* month;
    const char* day;
};

} // namespace

TEST_F(MembEdit, HireAndLeavingDatesAreEraDatesCheckedAtOk) {
    add("山田太郎");
    const auto type = [this](const char* prefix, TypedFields t) {
        form.findChild<QComboBox*>(QString::fromLatin1("cb%1G").arg(QLatin1String(prefix)))
            ->setCurrentIndex(t.era);
        set((std::string("ed") + prefix + "Y").c_str(), t.year);
        set((std::string("ed") + prefix + "M").c_str(), t.month);
        set((std::string("ed") + prefix + "D").c_str(), t.day);
    };
    const auto shown = [this](const char* prefix) {
        const auto text = [&](const char* part) {
            return form.field((std::string("ed") + prefix + part).c_str())->text().toStdString();
        };
        return std::to_string(form.findChild<QComboBox*>(
                                      QString::fromLatin1("cb%1G").arg(QLatin1String(prefix)))
                                  ->currentIndex()) +
               "|" + text("Y") + "|" + text("M") + "|" + text("D");
    };
    struct Case {
        const char* what;
        TypedFields hired;
        TypedFields left;
        const char* message;          // "" when stored
        std::int32_t hiredOn, leftOn; // stored, or kept from before on a refusal
    };
    const Case cases[] = {
        {"令和8年4月1日 in service", {5, "8", "4", "1"}, {0, "", "", ""}, "", 20260401, 0},
        {"平成31年5月1日 is 令和元年",
         {4, "31", "5", "1"},
         {5, "8", "11", "30"},
         "",
         20190501,
         20261130},
        {"an era alone is no date", {5, "", "", ""}, {3, "", "", ""}, "", 0, 0},
        {"a day the month lacks",
         {5, "8", "2", "29"},
         {0, "", "", ""},
         "入社年月日が正しくありません。",
         0,
         0},
        {"a year without its era",
         {0, "8", "4", "1"},
         {0, "", "", ""},
         "入社年月日が正しくありません。",
         0,
         0},
        {"no day", {5, "8", "4", ""}, {0, "", "", ""}, "入社年月日が正しくありません。", 0, 0},
        {"a leaving month 13",
         {5, "8", "4", "1"},
         {5, "8", "13", "1"},
         "退職年月日が正しくありません。",
         0,
         0},
        {"leaving before the hire",
         {5, "8", "4", "1"},
         {5, "8", "3", "31"},
         "退職年月日が入社年月日より前です。",
         0,
         0},
        {"leaving on the day of the hire",
         {5, "8", "4", "1"},
         {5, "8", "4", "1"},
         "",
         20260401,
         20260401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(1);
        QApplication::setActiveWindow(&form); // where a refusal puts the focus
        const std::int32_t hiredBefore = period.employee(1).get(Emp::Int::HiredOn);
        const std::int32_t leftBefore = period.employee(1).get(Emp::Int::LeftOn);
        type("Nyusya", c.hired);
        type("Taisya", c.left);
        messages.shown.clear();
        form.bbOkClick();
        if (*c.message) {
            EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(
                QApplication::focusWidget(),
                form.field(std::string(c.message).starts_with("入社") ? "edNyusyaY" : "edTaisyaY"));
            EXPECT_EQ(period.employee(1).get(Emp::Int::HiredOn), hiredBefore) << "nothing stored";
            EXPECT_EQ(period.employee(1).get(Emp::Int::LeftOn), leftBefore);
            continue;
        }
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(period.employee(1).get(Emp::Int::HiredOn), c.hiredOn);
        EXPECT_EQ(period.employee(1).get(Emp::Int::LeftOn), c.leftOn);
    }

    // Reopened, a date shows in the era of its day.
    open(1);
    EXPECT_EQ(shown("Nyusya"), "5| 8| 4| 1");
    type("Taisya", {0, "", "", ""});
    form.bbOkClick();
    open(1);
    EXPECT_EQ(shown("Taisya"), "0|||");
    type("Nyusya", {4, "31", "4", "30"});
    form.bbOkClick();
    open(1);
    EXPECT_EQ(shown("Nyusya"), "4|31| 4|30");
    type("Nyusya", {4, "31", "5", "1"});
    form.bbOkClick();
    open(1);
    EXPECT_EQ(shown("Nyusya"), "5| 1| 5| 1");

    // Saving keeps the dates but clears the reserved bytes after them.
    period.employee(1).setByteAt(600, 7);
    open(1);
    form.bbOkClick();
    EXPECT_EQ(period.employee(1).get(Emp::Int::HiredOn), 20190501);
    EXPECT_EQ(period.employee(1).byteAt(600), 0);

    // The template never carries one employee's dates to the next.
    type("Taisya", {5, "8", "12", "31"});
    messages.answer(MessageAnswer::Yes);
    form.sbNewBaseClick();
    open(-1);
    EXPECT_EQ(shown("Nyusya"), "0|||");
    EXPECT_EQ(shown("Taisya"), "0|||");
}

TEST(EmployeeEditing, TypedServiceDatesAndTheirRecordNumbers) {
    struct Case {
        TypedDate typed;
        std::int32_t value;
    } cases[] = {
        {{0, 0, 0, 0}, 0},         {{5, 0, 0, 0}, 0},        {{5, 8, 4, 1}, 20260401},
        {{3, 64, 1, 7}, 19890107}, {{4, 1, 1, 8}, 19890108}, {{5, 8, 2, 30}, 20260230},
        {{0, 8, 4, 1}, -1},        {{5, 0, 4, 1}, -1},       {{6, 8, 4, 1}, -1},
        {{-1, 8, 4, 1}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serviceDateValue(c.typed), c.value) << c.typed.era << " " << c.typed.year;
    struct Back {
        std::int32_t value;
        TypedDate typed;
    } backs[] = {
        {0, {}},
        {20260401, {5, 8, 4, 1}},
        {20190430, {4, 31, 4, 30}},
        {20190501, {5, 1, 5, 1}},
        {20260230, {}},
        {-1, {}},
        {19000101, {1, 33, 1, 1}},
    };
    for (const Back& b : backs)
        EXPECT_EQ(typedServiceDate(b.value), b.typed) << b.value;
}

TEST(EmployeeTemplate, IsPrivateAndADamagedOneIsRefused) {
    TempDir dir;
    EmployeeBytes employee = newEmployeeTemplate(dir.path());
    employee.record().set(Emp::Int::ResidentTaxOther, 12000);
    saveTemplate(dir.path(), employee);
    EXPECT_EQ(std::filesystem::status(dir / "社員情報.dat").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(newEmployeeTemplate(dir.path()).record().get(Emp::Int::ResidentTaxOther), 12000);

    std::string bytes = *readWholeFile(dir / "社員情報.dat");
    bytes[82] = 7; // pay form
    writeFileAtomically(dir / "社員情報.dat", bytes);
    try {
        newEmployeeTemplate(dir.path());
        ADD_FAILURE() << "a damaged template was taken";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), dir / "社員情報.dat");
        EXPECT_EQ(e.reason(),
                  "社員情報の「給与形態」が正しくありません(値 7)。データが壊れています。");
    }
}
