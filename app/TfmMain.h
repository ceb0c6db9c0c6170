#pragma once

#include <QMainWindow>

namespace paydesk {

struct AppContext;
struct AppForms;
class MessageBox;

// The main window: its creation loads the tables and prepares the data
// folder and this year's data file; its first activation checks the tables,
// restores the placement, asks for the password and shows the period
// selection; closing asks, then stores the window state.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    TfmMain(AppContext& ctx, MessageBox& messages);

    // The other forms, once they all exist.
    void setForms(AppForms* forms) { forms_ = forms; }

    // True when creation failed and the program must end without showing
    // the window.
    bool terminated() const { return terminated_; }

    void FormActivate();
    bool FormCloseQuery();
    void FormClose();

    // Shows the period now chosen in the context.
    void openPeriod();

    // A second start asked this instance to come forward.
    void restoreAndRaise();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // The save question of the close sequence; the grid's change test comes
    // with the grid. Returns false when the operator cancels.
    bool askToSaveChanges();

    AppContext& ctx_;
    MessageBox& messages_;
    AppForms* forms_ = nullptr;
    bool terminated_ = false;
    bool activationScheduled_ = false;
    bool activated_ = false;
    bool placementRestored_ = false;
};

} // namespace paydesk
