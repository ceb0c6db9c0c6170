#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace paydesk {

struct AppContext;

// Chooses the period to work on. OK leaves the chosen period in the context;
// Cancel ("終了") means the program is to end. The days and hours fields,
// the carry-over of a new period, deleting and the year list arrive with the
// month's workflow; the list and the choice are here already.
class TfmSelData : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelData(AppContext& ctx, QWidget* parent = nullptr);

    // Set by the toolbar's return button; a confirmed selection clears it.
    bool returnRequested() const { return returnRequested_; }
    void setReturnRequested(bool on) { returnRequested_ = on; }

    void FormShow();
    void bbOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    QListWidget* ListBox_;
    QPushButton* bbOk_;
    QPushButton* bbCancel_;
    bool returnRequested_ = false;
};

} // namespace paydesk
