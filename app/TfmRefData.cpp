#include "TfmRefData.h"

#include "AppContext.h"
#include "FieldRules.h"
#include "Messages.h"
#include "QtText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace paydesk {

TfmRefData::TfmRefData(AppContext& ctx, MessageBox& messages, QWidget* parent)
    : QDialog(parent), ctx_(ctx), messages_(messages), ListBox_(new QListWidget(this)) {
    setObjectName(QStringLiteral("TfmRefData"));
    setWindowTitle(QStringLiteral("参照データの選択"));
    setModal(true);
    ListBox_->setObjectName(QStringLiteral("ListBox"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfmRefData::bbOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox_, &QListWidget::itemDoubleClicked, this, &TfmRefData::bbOkClick);
    installDialogKeys(this, {ok}); // Enter in the list takes the chosen month
}

int TfmRefData::choose(bool laterData) {
    laterData_ = laterData;
    return exec();
}

void TfmRefData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ctx_.period.clear();
    entries_ = referenceEntries(ctx_.dataFolder);
    ListBox_->clear();
    for (const ReferenceEntry& e : entries_)
        ListBox_->addItem(fromUtf8(e.text));
    if (entries_.empty()) {
        messages_.information("選択された月の前月のデータが無いので、基本情報と\r"
                              "社員名簿情報を引き継ぐ事が出来ませんでした。\r\r"
                              "基本情報と社員名簿情報の設定を行って下さい。");
        closingEmpty_ = true;
        QTimer::singleShot(50, this, [this] { QDialog::reject(); });
        return;
    }
    closingEmpty_ = false;
    const auto era = parseYearlyFileName(ctx_.currentYearFile.filename().string());
    ListBox_->setCurrentRow(era ? preselectedReference(entries_, *era, ctx_.currentPeriod) : 0);
    messages_.information(laterData_ ? "選択された月の前月のデータと、前月データより新しい\r"
                                       "データの両方が存在します。\r\r"
                                       "参照するデータをリストから選択して下さい。"
                                     : "選択された月の前月のデータが無いので、基本情報と\r"
                                       "社員名簿情報を引き継ぐ事が出来ませんでした。\r\r"
                                       "参照するデータをリストから選択して下さい。");
}

void TfmRefData::bbOkClick() {
    const int row = ListBox_->currentRow();
    if (row < 0)
        return;
    if (takeReference(entries_[static_cast<std::size_t>(row)], ctx_.period)) {
        messages_.information("参照したデータと保険料率等が違う可能性があるので、\r"
                              "基本情報と社員名簿情報の設定を確認して下さい。");
        accept();
    } else {
        reject();
    }
}

void TfmRefData::reject() {
    if (!closingEmpty_ && !entries_.empty())
        messages_.information("参照しない場合、全て新規入力となります。\r"
                              "基本情報と社員名簿情報の設定を行って下さい。");
    QDialog::reject();
}

} // namespace paydesk
