#pragma once

#include "PeriodSetup.h"

#include <QDialog>

class QListWidget;

namespace paydesk {

struct AppContext;
class MessageBox;

// Picks a saved salary month of any year to start a new period from, when
// the previous month cannot be carried over.
class TfmRefData : public QDialog {
    Q_OBJECT
public:
    TfmRefData(AppContext& ctx, MessageBox& messages, QWidget* parent = nullptr);

    // Shows the list and returns Accepted when a month with basic info was
    // taken into the open period.
    int choose(bool laterData);

    void bbOkClick();
    QListWidget* ListBox() const { return ListBox_; }
    const std::vector<ReferenceEntry>& entries() const { return entries_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    AppContext& ctx_;
    MessageBox& messages_;
    QListWidget* ListBox_;
    std::vector<ReferenceEntry> entries_;
    bool laterData_ = false;
    bool closingEmpty_ = false;
};

} // namespace paydesk
