// The payslip item layout forms.
#include "Codec.h"
#include "TfmPrnFormK.h"
#include "TfmPrnFormS.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

namespace {

class LayoutForm : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore settings{dir.path()};
    SettingsRecord names = SettingsRecord::defaults();
    PayslipLayout layout;
    ScriptedMessages messages;
};

void click(QTableWidget* grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
    QApplication::processEvents();
}

} // namespace

TEST_F(LayoutForm, SelectingANameFlipsItsUseForTheActivePayForm) {
    TfmPrnFormK form(layout, settings, names, messages);
    form.show();
    QTableWidget* kintai = form.grid(LayoutGroup::Attendance);
    ASSERT_EQ(kintai->rowCount(), 16);
    EXPECT_EQ(kintai->item(4, 0)->text(), QStringLiteral("休日出勤日数"));
    EXPECT_EQ(kintai->item(4, 0)->background().color(), QColor(204, 221, 221)) << "unused by 月給";

    form.setPayForm(2);
    click(kintai, 0); // 所定労働日数: unused by 日給 -> used
    EXPECT_TRUE(layout.list(LayoutGroup::Attendance)[0].used[1]);
    EXPECT_TRUE(layout.list(LayoutGroup::Attendance)[0].used[0]) << "月給 untouched";
    click(kintai, 0); // the same name again restores it
    EXPECT_FALSE(layout.list(LayoutGroup::Attendance)[0].used[1]);
    form.reject();
    EXPECT_FALSE(settings.open().value("KyuyoKeitai2", "Kintai").has_value()) << "Cancel writes nothing";
}

TEST_F(LayoutForm, OkWritesTheMovedOrderAndAppliesIt) {
    TfmPrnFormK form(layout, settings, names, messages);
    form.show();
    form.moveRow(LayoutGroup::Attendance, 1, 15);
    EXPECT_EQ(form.grid(LayoutGroup::Attendance)->item(15, 0)->text(), QStringLiteral("出勤日数"));
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const ProfileFile p = settings.open();
    EXPECT_EQ(fromCp932(p.readString("KyuyoItemName", "Kintai15", "")), "V出勤日数");
    EXPECT_EQ(fromCp932(p.readString("KyuyoItemName", "Kintai01", "")), "V有休日数");
    EXPECT_EQ(p.readString("KyuyoKeitai3", "Sonota", ""), "000");
    EXPECT_EQ(fromCp932(layout.activeCode(1, LayoutGroup::Attendance, 15)), "V出勤日数");
}

TEST_F(LayoutForm, DefaultsAskFirstAndCancelKeepsTheStoredLayout) {
    ProfileFile p;
    p.writeString("KyuyoKeitai1", "Kintai", "0000000000000000");
    settings.save(p);
    TfmPrnFormK form(layout, settings, names, messages);
    form.show();
    EXPECT_FALSE(layout.list(LayoutGroup::Attendance)[1].used[0]);
    messages.answer(MessageAnswer::No);
    form.sbDefaultClick();
    EXPECT_FALSE(layout.list(LayoutGroup::Attendance)[1].used[0]);
    messages.answer(MessageAnswer::Yes);
    form.sbDefaultClick();
    EXPECT_TRUE(layout.list(LayoutGroup::Attendance)[1].used[0]);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"項目使用有無と順序の変更を初期状態に戻します。",
                                                          "項目使用有無と順序の変更を初期状態に戻します。"}));
    form.reject();
    EXPECT_EQ(settings.open().readString("KyuyoKeitai1", "Kintai", ""), "0000000000000000");
}

TEST_F(LayoutForm, TheBonusFormHasNoAttendanceAndWritesItsOwnSections) {
    TfmPrnFormS form(layout, settings, names, messages);
    form.show();
    EXPECT_EQ(form.grid(LayoutGroup::Attendance), nullptr);
    EXPECT_EQ(form.grid(LayoutGroup::Payment)->item(0, 0)->text(), QStringLiteral("賞与"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("賞与明細書印刷項目の設定"));
    form.bbOkClick();
    const ProfileFile p = settings.open();
    EXPECT_EQ(fromCp932(p.readString("SyoyoItemName", "Sikyu01", "")), "V役員報酬");
    EXPECT_EQ(p.readString("SyoyoKeitai2", "Sikyu", ""), "111000100011111111");
    EXPECT_FALSE(p.value("SyoyoItemName", "Kintai00").has_value());
    for (int pos = 0; pos < 16; ++pos)
        EXPECT_EQ(layout.activeCode(1, LayoutGroup::Attendance, pos), "F");
}

TEST_F(LayoutForm, AClickedNameShowsAtOnceWhetherItIsUsed) {
    TfmPrnFormK form(layout, settings, names, messages);
    form.show();
    QApplication::setActiveWindow(&form);
    form.setPayForm(2);
    QTableWidget* kintai = form.grid(LayoutGroup::Attendance);
    // The colour the cell is drawn in, away from its text.
    const auto shown = [kintai] {
        const QRect r = kintai->visualItemRect(kintai->item(0, 0));
        return kintai->viewport()->grab().toImage().pixelColor(r.right() - 3, r.center().y());
    };
    click(kintai, 0); // 所定労働日数 becomes used by 日給
    EXPECT_EQ(shown(), form.palette().color(QPalette::Base));
    click(kintai, 0);
    EXPECT_EQ(shown(), QColor(204, 221, 221));
}
