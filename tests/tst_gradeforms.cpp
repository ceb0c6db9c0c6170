// The grade table and the rate list.
#include "Codec.h"
#include "Platform.h"
#include "TfmKenhoHyo.h"
#include "support/ScriptedMessages.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

TEST(GradeForms, GradeLinesShowTheRangeAndTheStandard) {
    EXPECT_EQ(gradeLine({270000, 290000, 280000}), "  270,000円以上   290,000円未満    280,000円");
    EXPECT_EQ(gradeLine({1355000, kNoUpperBound, 1390000}), "1,355,000円以上" + std::string(18, ' ') + "1,390,000円");
    // With the 子ども・子育て支援金 rate, the grade's amount: 0.115% of 280,000.
    EXPECT_EQ(gradeLine({270000, 290000, 280000}, 0.115),
              "  270,000円以上   290,000円未満    280,000円     322円");
    EXPECT_EQ(gradeLine({75000, 83000, 78000}, 0.115),
              "   75,000円以上    83,000円未満     78,000円      90円")
        << "89.7 is raised like a premium";
}

TEST(GradeForms, TheGradeTablePicksAGrade) {
    const std::optional<HealthGradeTable> table = loadReferenceTables({executableDir()}).healthGrades;
    TfmKenhoHyo form(table);
    form.setSelectedGrade(21);
    form.show();
    EXPECT_EQ(form.ListBox()->count(), 50);
    EXPECT_EQ(form.ListBox()->currentRow(), 20);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lbSelToKyu"))->text(), QStringLiteral("選択等級：21等級"));
    form.ListBox()->setCurrentRow(2);
    form.bbOkClick();
    EXPECT_EQ(form.selectedGrade(), 3);
    EXPECT_EQ(form.result(), QDialog::Accepted);

    form.setSelectedGrade(0);
    form.show();
    EXPECT_EQ(form.ListBox()->currentRow(), 0) << "no grade chosen yet: the first";
    EXPECT_EQ(form.ListBox()->count(), 50) << "filled once";

    // The rate of the period shows each grade's 子育て支援金.
    form.hide();
    form.setChildSupportRate(0.115);
    form.show();
    ASSERT_EQ(form.ListBox()->count(), 50);
    EXPECT_TRUE(form.ListBox()->item(20)->text().endsWith(QStringLiteral("    322円")))
        << form.ListBox()->item(20)->text().toStdString();
}

TEST(GradeForms, TheRateListGivesHalfTheChosenRate) {
    ScriptedMessages messages;
    TfmKenRitu form({{toCp932("北海道    10.28"), 10.28}, {toCp932("神奈川県  8.19"), 8.19}}, messages);
    EXPECT_EQ(form.ListBox()->item(1)->text(), QStringLiteral("神奈川県  8.19%"));
    form.ListBox()->setCurrentRow(1);
    form.btOkClick();
    EXPECT_DOUBLE_EQ(form.employeeShare(), 4.095);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"選択した健康保険料率の半分の値がセットされます。"});

    TfmKenRitu empty({}, messages);
    EXPECT_FALSE(empty.ListBox()->isEnabled());
    EXPECT_FALSE(empty.findChild<QPushButton*>()->isEnabled());
}
