#pragma once

#include <QMainWindow>

namespace paydesk {

struct AppContext;
struct AppForms;
class MessageBox;
class PayrollGrid;
class ToolTray;
enum class MessageAnswer;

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

    // Commits the grid and recalculates every employee; in a bonus period
    // offers manual income tax entry for those whose tax cannot be computed.
    void recalculateAll();
    // Recalculates and saves the period; a real click (sender) shows the
    // notice.
    void sbFileSaveClick(QObject* sender);
    // Whether the period differs from what is stored.
    bool dataChanged();

    PayrollGrid* grid() const { return StrGrid_; }
    ToolTray* toolTray() const { return pnToolTray_; }

    // The toolbar's actions; each recalculates everything first.
    void imSyainEditClick();
    void openDetailEntry(int slot);
    void imReturnClick();
    void sbConfigClick();
    void editLayout(bool bonus);
    // 給与/賞与明細書: choose the employees, recalculate, then the print dialog.
    void sbMeisaihyoClick();
    // 社員別給与台帳: unsaved changes do not reach the ledger, which is read
    // from the file; choose the employees, then the print dialog.
    void sbKyuyoDaichoClick();
    // 月別給与/賞与一覧, 振込一覧, 支払金種表: recalculate, then the print dialog.
    void sbKyuyoIchiranClick();
    void sbFuriListClick();
    void sbKinsyuListClick();
    // 年末調整…: the open period is saved (or left unchanged) first, since
    // the year-end reads the files and may write the settlement into them;
    // the window opens on the open period's pay year.
    void sbNenchoClick();

    // A second start asked this instance to come forward.
    void restoreAndRaise();

private:
    void openPrintDialog(const QString& caption, int tag);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void fillGrid();

    AppContext& ctx_;
    MessageBox& messages_;
    PayrollGrid* StrGrid_;
    ToolTray* pnToolTray_;
    AppForms* forms_ = nullptr;
    bool terminated_ = false;
    bool activationScheduled_ = false;
    bool activated_ = false;
    bool placementRestored_ = false;
};

} // namespace paydesk
