#pragma once

#include <QDialog>
#include <QRect>

class QLabel;
class QTimer;

namespace paydesk {

// Top-left corner of a notice of the given size centred on its owner.
QPoint noticePosition(const QRect& owner, const QSize& notice);

// A short-lived blue strip that confirms an action without needing a click:
// shown modally over its owner, it closes itself after 1.5 seconds.
class TfmNotice : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 1500;

    explicit TfmNotice(QWidget* parent = nullptr);

    // Shows the message centred over the owner and returns once it closed.
    void showMessage(QWidget* owner, const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();

    QLabel* pnMessage_;
    QTimer* Timer1_;
    QWidget* owner_ = nullptr;
};

} // namespace paydesk
