// The common settings form: its pages, checks and keys.
#include "Codec.h"
#include "ConfigSettings.h"
#include "FileIo.h"
#include "support/TempDir.h"
#include "AppContext.h"
#include "TfmConfig.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::TempDir;

namespace {

class ConfigForm : public ::testing::Test {
protected:
    ConfigForm() : ctx(SettingsStore(dir.path())), form(ctx, messages) {
        form.show();
        QApplication::setActiveWindow(&form);
    }
    void set(const char* field, const char* text) {
        form.field(QString::fromLatin1(field))->setText(QString::fromUtf8(text));
    }
    template <class W = QWidget> W* child(const char* name) { return form.findChild<W*>(QString::fromLatin1(name)); }
    static void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    TempDir dir;
    AppContext ctx;
    paydesk::test::ScriptedMessages messages;
    TfmConfig form;
};

} // namespace

TEST_F(ConfigForm, AFailedCheckShowsItsPageAndStoresNothing) {
    EXPECT_EQ(form.field("edKoyRitu")->text(), QStringLiteral(" 0.500"));
    EXPECT_EQ(form.field("edNenRitu")->text(), QStringLiteral(" 9.150"));
    EXPECT_EQ(form.field("edSienRitu")->text(), QStringLiteral(" 0.115"));
    set("edSyamei", "有限会社テスト");
    set("edSikyubi", "32");
    set("edJikanD", "8:00");
    set("edKenRitu", "4.925");
    form.btSysSaveClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"給与支給日の入力に誤りがあります。"});
    EXPECT_FALSE(std::filesystem::exists(ctx.settings.file()));
    EXPECT_FALSE(ctx.period.basicInfo().isSet());
    EXPECT_TRUE(form.isVisible());

    set("edSikyubi", "31");
    set("edFree01", "住民税");
    form.btSysSaveClick();
    EXPECT_EQ(messages.texts().back(), "項目名｢住民税｣は既に設定されている項目名です。\r同じ項目名を複数設定する事は出来ません。");
    EXPECT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_FALSE(std::filesystem::exists(ctx.settings.file()));

    set("edFree01", "住宅手当");
    form.btSysSaveClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(fromCp932(ctx.period.basicInfo().companyName()), "有限会社テスト");
    EXPECT_EQ(ctx.period.basicInfo().get(BasicInfo::Int::Payday), 31);
    EXPECT_DOUBLE_EQ(ctx.period.basicInfo().get(BasicInfo::Real::HealthRate), 4.925);
    EXPECT_DOUBLE_EQ(ctx.period.basicInfo().get(BasicInfo::Real::ChildSupportRate), 0.115);
    EXPECT_EQ(fromCp932(ctx.settings.readRecord().freeNames[0]), "住宅手当");
    EXPECT_DOUBLE_EQ(ctx.settings.defJikanD(), 8.0);
    EXPECT_EQ(messages.texts().back(), "社員情報の編集画面で､保険料などの再設定が必要です。")
        << "the health rate went from 0 to 4.925";
}

TEST_F(ConfigForm, CancellingWithoutACompanyAsks) {
    messages.answer(MessageAnswer::No);
    form.reject();
    EXPECT_TRUE(form.isVisible());
    messages.answer(MessageAnswer::Yes);
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(messages.texts().front(), "基本情報が未設定の状態では、処理は正常に行われません。\r設定を行わず、この画面を閉じますか？");
}

TEST_F(ConfigForm, LeavingAnHourNameWithoutItsWordIsRefused) {
    form.pages()->setCurrentIndex(2);
    QLineEdit* overtime = form.field("edKintai09");
    overtime->setFocus();
    overtime->setText(QStringLiteral("早出"));
    form.field("edKintai10")->setFocus();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"｢時間｣か｢残業｣の文字を含む必要があります。"});
    EXPECT_TRUE(overtime->hasFocus());
}

TEST_F(ConfigForm, BusinessKindSetsTheEmploymentRate) {
    form.findChild<QRadioButton*>(QStringLiteral("rbIgai"))->click();
    EXPECT_EQ(form.field("edKoyRitu")->text(), QStringLiteral(" 0.600"));
    form.findChild<QRadioButton*>(QStringLiteral("rbJigyo"))->click();
    EXPECT_EQ(form.field("edKoyRitu")->text(), QStringLiteral(" 0.500"));
}

TEST_F(ConfigForm, EntersAfterAFreeItemNameGoThroughItsRowAndResetNothing) {
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
    }
    child<QTabWidget>("PageCtrl")->setCurrentIndex(1);
    auto* name = child<QLineEdit>("edFree04");
    name->setFocus();
    name->setText(QStringLiteral("歩合"));
    enter();
    EXPECT_EQ(QApplication::focusWidget(), child("cbKazei3"));
    enter();
    EXPECT_EQ(QApplication::focusWidget(), child("cbHoken3"));
    enter();
    EXPECT_EQ(QApplication::focusWidget(), child("edFree05"));
    // From the last name Enter leaves the page's buttons alone.
    child("edTokuSyoyo")->setFocus();
    enter();
    enter();
    EXPECT_TRUE(messages.shown.empty()) << "no reset question";
    EXPECT_EQ(name->text(), QStringLiteral("歩合"));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ConfigForm, EnterOnTheFocusedOkButtonChecksAndStores) {
    auto* ok = child<QPushButton>("btSysSave");
    ok->setFocus();
    enter();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"会社名が入力されていません。"});
    EXPECT_EQ(QApplication::focusWidget(), child("edSyamei"));
}

TEST_F(ConfigForm, TabFollowsTheBasicPage) {
    child("edKenRitu")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child("btKenRitu"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child("edKaiRitu"));
}

TEST_F(ConfigForm, NumericFieldsTakeTheCharactersOfTheirFormat) {
    struct Case {
        const char* field;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {{"edSikyubi", "123", "12"}, {"edKenRitu", "12.3456", "12.345"}, {"edJikanD", "12:3456", "12:345"}};
    for (const Case& c : cases) {
        QLineEdit* f = form.field(QString::fromLatin1(c.field));
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QString::fromLatin1(c.typed));
        EXPECT_EQ(f->text(), QString::fromLatin1(c.kept)) << c.field;
    }
}
