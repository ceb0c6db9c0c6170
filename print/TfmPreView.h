#pragma once

#include <QDialog>
#include <QImage>

class QPushButton;
class QScrollArea;
class QWidget;

namespace paydesk {

class TfmInji;

// The print preview (印刷プレビュー): one sheet of the print dialog's job at a
// time, drawn by the same render entry as the printout on a white sheet of
// the printer's paper scaled to the screen, whole or enlarged to twice the
// height. "印刷実行" prints the whole job.
class TfmPreView : public QDialog {
    Q_OBJECT
public:
    explicit TfmPreView(QWidget* parent = nullptr);

    // Shows the job maximised and modal; true when it printed.
    bool preview(TfmInji& job);

    int page() const { return page_; }
    int zoomMode() const { return zoomMode_; } // the Tag of sbWDisp: 1 whole page, 2 enlarged
    int zoomPercent() const { return zoomPercent_; }

    void sbBackPageClick();
    void sbNextPageClick();
    void sbWDispClick();
    void sbPrintClick();
    // Lays the sheet out for the scroll box's size and the zoom mode.
    void layoutSheet();
    // Draws the current page into a painter covering the paint box.
    void paintPage(class QPainter& painter);

    // Pictures of the two pre-printed forms, A4 portrait.
    static QImage formPicture(bool gb1172);

    QPushButton* sbPrint;
    QPushButton* sbWDisp;
    QPushButton* sbBackPage;
    QPushButton* sbNextPage;
    QPushButton* sbClose;
    QScrollArea* ScrollBox;
    QWidget* pnPaper;
    QWidget* pbImage;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPageButtons();

    TfmInji* job_ = nullptr;
    bool failed_ = false; // a page could not be drawn; the preview closes
    int page_ = 1;
    int zoomMode_ = 1;
    int zoomPercent_ = 100;
    QImage GB1150;
    QImage GB1172;
};

} // namespace paydesk
