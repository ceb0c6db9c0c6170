#include "TfmPreView.h"

#include "FileIo.h"
#include "Messages.h"
#include "Payslip.h"
#include "QtPageCanvas.h"
#include "TfmInji.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace paydesk {
namespace {

// Pre-printed forms come in a pale red ink.
const QColor kFormInk(236, 170, 170);
const QColor kFormFill(253, 236, 236);

constexpr int kPictureWidth = 593; // an A4 portrait sheet of 593 x 839 pixels
constexpr int kPictureHeight = 839;

} // namespace

QImage TfmPreView::formPicture(bool gb1172) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QtPageCanvas canvas(painter);
    setUpForImage(canvas.state(), kPictureWidth / 210.0 * 25.4);
    canvas.state().thickLine = 2;
    canvas.state().thinLine = 1;
    canvas.setPale(kFormInk, kFormFill);
    report::renderBlankForm(canvas, gb1172);
    return image;
}

TfmPreView::TfmPreView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmPreView"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    sbPrint = button(QStringLiteral("印刷実行"), "sbPrint");
    sbWDisp = button(QStringLiteral("拡大表示"), "sbWDisp");
    sbBackPage = button(QStringLiteral("前ページ"), "sbBackPage");
    sbNextPage = button(QStringLiteral("次ページ"), "sbNextPage");
    sbClose = button(QStringLiteral("閉じる"), "sbClose");

    auto* top = new QHBoxLayout;
    top->addWidget(sbPrint);
    top->addSpacing(16);
    top->addWidget(sbWDisp);
    top->addWidget(sbBackPage);
    top->addWidget(sbNextPage);
    top->addStretch();
    top->addWidget(sbClose);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setStyleSheet(QStringLiteral("QScrollArea { background: #404040; }"));
    ScrollBox->viewport()->setStyleSheet(QStringLiteral("background: #404040;"));
    ScrollBox->viewport()->installEventFilter(this);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("holder"));
    pnPaper = new QWidget(holder);
    pnPaper->setObjectName(QStringLiteral("pnPaper"));
    pnPaper->setAutoFillBackground(true);
    QPalette pale = pnPaper->palette();
    pale.setColor(QPalette::Window, QColor(255, 255, 240));
    pnPaper->setPalette(pale);
    pbImage = new QWidget(pnPaper);
    pbImage->setObjectName(QStringLiteral("pbImage"));
    pbImage->installEventFilter(this);
    ScrollBox->setWidget(holder);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addLayout(top);
    root->addWidget(ScrollBox, 1);

    GB1150 = formPicture(false);
    GB1172 = formPicture(true);

    connect(sbPrint, &QPushButton::clicked, this, [this] { sbPrintClick(); });
    connect(sbWDisp, &QPushButton::clicked, this, [this] { sbWDispClick(); });
    connect(sbBackPage, &QPushButton::clicked, this, [this] { sbBackPageClick(); });
    connect(sbNextPage, &QPushButton::clicked, this, [this] { sbNextPageClick(); });
    connect(sbClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfmPreView::preview(TfmInji& job) {
    job_ = &job;
    failed_ = false;
    page_ = 1;
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    refreshPageButtons();
    setWindowState(windowState() | Qt::WindowMaximized);
    layoutSheet();
    const bool printed = exec() == QDialog::Accepted;
    job_ = nullptr;
    return printed;
}

void TfmPreView::refreshPageButtons() {
    const int sheets = job_ ? job_->sheets() : 1;
    sbBackPage->setEnabled(page_ > 1);
    sbNextPage->setEnabled(page_ < sheets);
    pbImage->update();
}

void TfmPreView::sbBackPageClick() {
    if (page_ > 1)
        --page_;
    refreshPageButtons();
}

void TfmPreView::sbNextPageClick() {
    if (job_ && page_ < job_->sheets())
        ++page_;
    refreshPageButtons();
}

void TfmPreView::sbWDispClick() {
    zoomMode_ = zoomMode_ == 1 ? 2 : 1;
    sbWDisp->setText(zoomMode_ == 1 ? QStringLiteral("拡大表示") : QStringLiteral("全体表示"));
    layoutSheet();
}

void TfmPreView::sbPrintClick() {
    if (!job_)
        return;
    hide();
    QApplication::processEvents();
    if (job_->printWholeJob())
        done(QDialog::Accepted);
    else
        done(QDialog::Rejected);
}

void TfmPreView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutSheet();
}

void TfmPreView::layoutSheet() {
    if (!job_)
        return;
    QPrinter& printer = job_->printer();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    const QPointF offset = printable.topLeft() - paper.topLeft();
    // The scroll bars come and go with the zoom; lay out for the whole box.
    const int boxHeight = ScrollBox->height() - 2 * ScrollBox->frameWidth();
    const int boxWidth = ScrollBox->width() - 2 * ScrollBox->frameWidth();
    const int panelHeight = boxHeight * zoomMode_ - 1;
    const int panelWidth =
        static_cast<int>(std::lround(paper.width() * boxHeight * zoomMode_ / paper.height())) - 1;
    const int left = std::max(0, (boxWidth - panelWidth) / 2);
    pnPaper->setGeometry(left, 0, std::max(1, panelWidth), std::max(1, panelHeight));
    pnPaper->parentWidget()->resize(std::max(boxWidth - 2, left + panelWidth), panelHeight);

    const double screenDpi = logicalDpiY();
    const double printerDpi = printer.logicalDpiY();
    zoomPercent_ = static_cast<int>(std::lround(panelWidth / paper.width() / (screenDpi / printerDpi) * 100.0));
    const double t = screenDpi / printerDpi * zoomPercent_ / 100.0;
    pbImage->setGeometry(static_cast<int>(std::lround(offset.x() * t)), static_cast<int>(std::lround(offset.y() * t)),
                         static_cast<int>(std::lround(printable.width() * t)),
                         static_cast<int>(std::lround(printable.height() * t)));
    pbImage->update();
}

void TfmPreView::paintPage(QPainter& painter) {
    painter.fillRect(QRect(QPoint(0, 0), pbImage->size()), Qt::white);
    if (!job_)
        return;
    if (job_->kind() == report::ReportKind::Payslips) {
        const int formType = job_->payslipInputs().options.formType;
        if (report::isPreprinted(formType)) {
            // The picture covers the whole paper; the paint box only its printable part.
            const QRect paper(-pbImage->pos(), pnPaper->size());
            painter.drawImage(paper, formType == 0 ? GB1150 : GB1172);
        }
    }
    QtPageCanvas canvas(painter);
    setUpForScreen(canvas.state(), job_->printer(), logicalDpiY(), zoomPercent_);
    canvas.state().correctionX = job_->corrections().horizontalMm;
    canvas.state().correctionY = job_->corrections().verticalMm;
    if (failed_)
        return;
    try {
        job_->renderSheet(canvas, page_, zoomMode_ == 1);
    } catch (const std::exception& e) {
        // Not from inside the paint event: the message box runs its own loop.
        failed_ = true;
        const std::string text = fileErrorText("プレビューできませんでした。", e);
        QTimer::singleShot(0, this, [this, text] {
            if (job_)
                job_->messages().show(MessageKind::Error, text, MessageButtons::Ok);
            reject();
        });
    }
}

bool TfmPreView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pbImage && event->type() == QEvent::Paint) {
        QPainter painter(pbImage);
        paintPage(painter);
        return true;
    }
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int notches = wheel->angleDelta().y() / 120;
        QScrollBar* bar = ScrollBox->verticalScrollBar();
        bar->setValue(bar->value() - 10 * notches); // away from the user scrolls up
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmPreView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* h = ScrollBox->horizontalScrollBar();
    QScrollBar* v = ScrollBox->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageDown:
        if (sbNextPage->isEnabled())
            sbNextPageClick();
        return;
    case Qt::Key_PageUp:
        if (sbBackPage->isEnabled())
            sbBackPageClick();
        return;
    case Qt::Key_Left:
        h->setValue(h->value() - 20);
        return;
    case Qt::Key_Right:
        h->setValue(h->value() + 20);
        return;
    case Qt::Key_Up:
        v->setValue(v->value() - 20);
        return;
    case Qt::Key_Down:
        v->setValue(v->value() + 20);
        return;
    default:
        QDialog::keyPressEvent(event); // Esc closes
    }
}

} // namespace paydesk
