#include "TfmNotice.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace paydesk {

QPoint noticePosition(const QRect& owner, const QSize& notice) {
    return {owner.left() + (owner.width() - notice.width()) / 2,
            owner.top() + (owner.height() - notice.height()) / 2};
}

TfmNotice::TfmNotice(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      pnMessage_(new QLabel(this)), Timer1_(new QTimer(this)) {
    setObjectName(QStringLiteral("TfmNotice"));
    setModal(true);
    setFixedSize(256, 28);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnMessage_);
    pnMessage_->setObjectName(QStringLiteral("pnMessage"));
    pnMessage_->setAlignment(Qt::AlignCenter);
    pnMessage_->setAutoFillBackground(true);
    pnMessage_->setStyleSheet(QStringLiteral("background: #0000ff; color: white;"));
    Timer1_->setSingleShot(true);
    Timer1_->setInterval(kShowMilliseconds);
    connect(Timer1_, &QTimer::timeout, this, &TfmNotice::Timer1Timer);
}

void TfmNotice::showMessage(QWidget* owner, const QString& message) {
    owner_ = owner;
    pnMessage_->setText(message);
    exec();
}

void TfmNotice::showEvent(QShowEvent* event) {
    if (owner_)
        move(noticePosition(owner_->frameGeometry(), size()));
    Timer1_->start();
    QDialog::showEvent(event);
}

void TfmNotice::Timer1Timer() {
    Timer1_->stop();
    accept();
}

} // namespace paydesk
