#include "TfmSelData.h"

#include "AppContext.h"
#include "PeriodText.h"
#include "QtText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace paydesk {

TfmSelData::TfmSelData(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ListBox_(new QListWidget(this)),
      bbOk_(new QPushButton(QStringLiteral("OK"), this)),
      bbCancel_(new QPushButton(QStringLiteral("終了"), this)) {
    setObjectName(QStringLiteral("TfmSelData"));
    setWindowTitle(QStringLiteral("給与・賞与の選択"));
    setModal(true);
    ListBox_->setObjectName(QStringLiteral("ListBox"));
    bbOk_->setObjectName(QStringLiteral("bbOk"));
    bbCancel_->setObjectName(QStringLiteral("bbCancel"));
    bbOk_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbOk_);
    buttons->addWidget(bbCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox_);
    layout->addLayout(buttons);

    connect(bbOk_, &QPushButton::clicked, this, &TfmSelData::bbOkClick);
    connect(bbCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox_, &QListWidget::itemActivated, this, &TfmSelData::bbOkClick);
}

void TfmSelData::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfmSelData::FormShow() {
    const std::string tokuSyoyo = fromCp932(ctx_.record.tokuSyoyo);
    ListBox_->clear();
    for (int p = 1; p <= 15; ++p)
        ListBox_->addItem(fromUtf8(periodListEntry(p, tokuSyoyo)));
    if (ctx_.currentPeriod == 0)
        ctx_.currentPeriod = ctx_.today().month;
    ListBox_->setCurrentRow(ctx_.currentPeriod - 1);
    ListBox_->setFocus();
}

void TfmSelData::bbOkClick() {
    if (ListBox_->currentRow() < 0)
        return;
    ctx_.currentPeriod = ListBox_->currentRow() + 1;
    returnRequested_ = false;
    accept();
}

} // namespace paydesk
