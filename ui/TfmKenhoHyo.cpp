#include "TfmKenhoHyo.h"

#include "FieldRules.h"
#include "Fonts.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "QtText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace paydesk {

std::string gradeLine(const HealthGradeTable::Grade& g, std::optional<double> childSupportRate) {
    const std::string upper = g.upper == kNoUpperBound ? std::string(9, ' ') + "      " : formatAmount(9, g.upper) + "円未満";
    std::string line =
        formatAmount(9, g.lower) + "円以上 " + upper + "  " + formatAmount(9, g.standard) + "円";
    if (childSupportRate)
        line += "  " +
                formatAmount(6, RoundPremium(static_cast<long double>(*childSupportRate) / 100.0L *
                                             g.standard)) +
                "円";
    return line;
}

TfmKenhoHyo::TfmKenhoHyo(const std::optional<HealthGradeTable>& table, QWidget* parent)
    : QDialog(parent), table_(table), ListBox_(new QListWidget(this)), lbSelToKyu_(new QLabel(this)) {
    setObjectName(QStringLiteral("TfmKenhoHyo"));
    setWindowTitle(QStringLiteral("健康保険等級表"));
    setModal(true);
    ListBox_->setObjectName(QStringLiteral("ListBox"));
    ListBox_->setFont(japaneseFont(FontFace::Gothic, 11));
    lbSelToKyu_->setObjectName(QStringLiteral("lbSelToKyu"));
    auto* ok = new QPushButton(QStringLiteral("ＯＫ"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfmKenhoHyo::bbOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox_, &QListWidget::itemDoubleClicked, this, &TfmKenhoHyo::bbOkClick);
    installDialogKeys(this, {ok}); // Enter in the list chooses the grade
    connect(ListBox_, &QListWidget::currentRowChanged, this, [this](int row) {
        lbSelToKyu_->setText(QStringLiteral("選択等級：%1等級").arg(row + 1));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbSelToKyu_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox_);
    layout->addLayout(buttons);
    resize(460, 480);
}

void TfmKenhoHyo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filled on the first showing; later showings reuse the list unless the
    // 子ども・子育て支援金 rate changed.
    if (table_ && (ListBox_->count() == 0 || listedRate_ != childSupportRate_)) {
        ListBox_->clear();
        for (const HealthGradeTable::Grade& g : table_->grades)
            ListBox_->addItem(fromUtf8(gradeLine(g, childSupportRate_)));
        listedRate_ = childSupportRate_;
    }
    ListBox_->setCurrentRow(selected_ >= 1 && selected_ <= ListBox_->count() ? selected_ - 1 : 0);
    ListBox_->setFocus();
}

void TfmKenhoHyo::bbOkClick() {
    if (ListBox_->currentRow() < 0)
        return;
    selected_ = ListBox_->currentRow() + 1;
    accept();
}

TfmKenRitu::TfmKenRitu(const std::vector<HealthRateLine>& lines, MessageBox& messages, QWidget* parent)
    : QDialog(parent), lines_(lines), messages_(messages), ListBox_(new QListWidget(this)),
      btOk_(new QPushButton(QStringLiteral("ＯＫ"), this)) {
    setObjectName(QStringLiteral("TfmKenRitu"));
    setWindowTitle(QStringLiteral("健康保険料率選択"));
    setModal(true);
    ListBox_->setObjectName(QStringLiteral("ListBox"));
    ListBox_->setFont(japaneseFont(FontFace::Gothic, 11));
    for (const HealthRateLine& line : lines_)
        ListBox_->addItem(fromSjis(line.text) + QStringLiteral("%"));
    ListBox_->setEnabled(!lines_.empty());
    btOk_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    connect(btOk_, &QPushButton::clicked, this, &TfmKenRitu::btOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox_, &QListWidget::currentRowChanged, this, [this](int row) { btOk_->setEnabled(row >= 0); });
    connect(ListBox_, &QListWidget::itemDoubleClicked, this, &TfmKenRitu::btOkClick);
    installDialogKeys(this, {btOk_}); // Enter in the list chooses the rate
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox_);
    layout->addLayout(buttons);
    resize(260, 420);
}

void TfmKenRitu::btOkClick() {
    const int row = ListBox_->currentRow();
    if (row < 0)
        return;
    messages_.information("選択した健康保険料率の半分の値がセットされます。");
    share_ = lines_[static_cast<std::size_t>(row)].totalRate / 2;
    accept();
}

} // namespace paydesk
