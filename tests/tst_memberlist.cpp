// The employee list form: choosing, deleting and the buttons by roster size.
#include "Codec.h"
#include "support/Roster.h"
#include "TfmMembList.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

namespace {

class MemberForm : public ::testing::Test {
protected:
    MemberForm() : settings("/nonexistent"), period(kFive), form(period, settings, messages) {}
    SettingsStore settings;
    paydesk::test::ScriptedMessages messages;
    PeriodBlock period;
    TfmMembList form;
};

} // namespace

TEST_F(MemberForm, ChoosingModesPreselectTheEmployed) {
    form.setMode(1);
    form.show();
    EXPECT_EQ(form.selectedSlots(), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("sbAllOnOff"))->text(), QStringLiteral("全て解除"));
    form.sbAllOnOffClick();
    EXPECT_TRUE(form.selectedSlots().empty());
    form.bbOkClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"印刷対象が選択されていません。"});
    form.ListBox()->item(2)->setSelected(true); // someone on leave may be chosen by hand
    form.sbAllOnOffClick();
    EXPECT_EQ(form.selectedSlots(), (std::vector<int>{1, 2, 5})) << "全て選択 drops those not employed";
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(MemberForm, DeletingSlotThreeOfFive) {
    form.setMode(0);
    form.show();
    form.ListBox()->setCurrentRow(2);
    messages.answer(MessageAnswer::Yes);
    form.sbDeleteClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"この登録データを削除します｡"});
    ASSERT_EQ(form.ListBox()->count(), 4);
    EXPECT_TRUE(form.ListBox()->item(3)->text().startsWith(QStringLiteral("  4  伊藤")));
    EXPECT_FALSE(period.slotInUse(5));
}

TEST_F(MemberForm, ButtonsFollowTheRoster) {
    form.setMode(0);
    form.show();
    EXPECT_TRUE(form.button("sbNewEnter")->isEnabled());
    EXPECT_TRUE(form.button("sbDelete")->isEnabled());
    int rosterPrints = 0;
    form.setRosterPrint([&] { ++rosterPrints; });
    ASSERT_TRUE(form.button("sbPrint")->isEnabled());
    form.button("sbPrint")->click();
    EXPECT_EQ(rosterPrints, 1) << "名簿印刷 opens the roster print";
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        period.employee(slot).set(Emp::Text::RecordId, "x");
        period.employee(slot).set(Emp::Text::Name, "n");
    }
    form.fill(MemberSort::No);
    EXPECT_FALSE(form.button("sbNewEnter")->isEnabled()) << "80 employees: no room for a new one";
    period.clear();
    form.fill(MemberSort::No);
    EXPECT_FALSE(form.button("sbDelete")->isEnabled());
    form.sbModifyClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"データが未選択です。"});
}

TEST_F(MemberForm, EnterOnALineOpensTheEditorInRosterEditingOnly) {
    std::vector<int> opened;
    form.setEditor([&opened](int slot) {
        opened.push_back(slot);
        return false;
    });
    form.setMode(0);
    form.show();
    QApplication::setActiveWindow(&form);
    form.ListBox()->setCurrentRow(1);
    QTest::keyClick(form.ListBox(), Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<int>{2});
    form.hide();
    form.setMode(1);
    form.show();
    QApplication::setActiveWindow(&form);
    QTest::keyClick(form.ListBox(), Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<int>{2}) << "choosing: Enter opens nothing";
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("sbAllOnOff"))->text(), QStringLiteral("全て解除"))
        << "nor does it press a button";
}

TEST_F(MemberForm, TheLinesAreNeverShortened) {
    form.show();
    EXPECT_EQ(form.ListBox()->textElideMode(), Qt::ElideNone);
    EXPECT_EQ(form.findChild<QHeaderView*>(QStringLiteral("HeadCtrl"))->textElideMode(), Qt::ElideNone);
    // The list has the form's whole width for its fixed-width lines.
    EXPECT_EQ(form.ListBox()->width(), form.width());
}
