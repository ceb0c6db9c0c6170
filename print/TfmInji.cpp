#include "TfmInji.h"

#include "Codec.h"
#include "FileIo.h"
#include "CsvFiles.h"
#include "Fonts.h"
#include "Messages.h"
#include "PrinterSettings.h"
#include "QtText.h"
#include "TypingRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

namespace paydesk {

using report::ReportKind;

namespace {

const char* const kFormTypeNames[report::kFormTypes] = {
    "専用用紙(HISAGO GB1150)",     "Ｂ５用紙 (GB1150形式､1名/枚)", "Ａ４用紙 (GB1150形式､1名/枚)",
    "Ａ４用紙 (GB1150形式､2名/枚)", "専用用紙(HISAGO GB1172)",     "Ｂ５用紙 (GB1172形式､1名/枚)",
    "Ａ４用紙 (GB1172形式､1名/枚)", "Ａ４用紙 (GB1172形式､2名/枚)",
};

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string twoWide(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d", v);
    return buf;
}

// A label drawn like a sunken information panel.
QLabel* infoPanel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumHeight(22);
    return l;
}

} // namespace

TfmInji::TfmInji(PrintSource source, MessageBox& messages, QWidget* parent)
    : QDialog(parent), src_(std::move(source)), messages_(messages) {
    setObjectName(QStringLiteral("TfmInji"));
    setWindowTitle(QStringLiteral("帳票の印刷"));
    setModal(true);
    build();
    // The form type and the corrections live for the run; the memo too.
    formType_ = src_.store.formType();
    if (formType_ < 0 || formType_ >= report::kFormTypes)
        formType_ = 3;
    corrections_.horizontalMm = src_.store.prAdjustH() / 10.0;
    corrections_.verticalMm = src_.store.prAdjustV() / 10.0;
    mmEditMemo->clear();
}

TfmInji::~TfmInji() = default;

void TfmInji::build() {
    const QFont fixed = japaneseFont(FontFace::Gothic, 10);

    btPrnSetup = new QPushButton(QStringLiteral("プリンタ設定"), this);
    btPrnSetup->setObjectName(QStringLiteral("btPrnSetup"));
    pnPrinter = infoPanel(this, "pnPrinter");
    pnLType = infoPanel(this, "pnLType");
    pnPrnInfo = infoPanel(this, "pnPrnInfo");
    cbFormType = new QComboBox(this);
    cbFormType->setObjectName(QStringLiteral("cbFormType"));
    for (const char* name : kFormTypeNames)
        cbFormType->addItem(QString::fromUtf8(name));

    // The pay date: the edits sit in the blanks of the label's caption.
    auto* dateRow = new QWidget(this);
    lbNengappi1 = new QLabel(dateRow);
    lbNengappi1->setObjectName(QStringLiteral("lbNengappi1"));
    lbNengappi1->setFont(fixed);
    const int half = QFontMetrics(fixed).horizontalAdvance(QLatin1Char('0'));
    auto dateEdit = [&](const char* name, int column) {
        auto* e = new QLineEdit(dateRow);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(2);
        e->setFont(fixed);
        e->setAlignment(Qt::AlignRight);
        e->setGeometry(column * half, 0, 4 * half, 22);
        e->setTextMargins(0, 0, 0, 0);
        e->installEventFilter(this);
        return e;
    };
    lbNengappi1->setGeometry(0, 0, 22 * half, 22);
    edPrnDateYY = dateEdit("edPrnDateYY", 4);
    edPrnDateMM = dateEdit("edPrnDateMM", 10);
    edPrnDateDD = dateEdit("edPrnDateDD", 16);
    dateRow->setMinimumSize(22 * half, 22);

    pnPrnMethod = new QWidget(this);
    pnPrnMethod->setObjectName(QStringLiteral("pnPrnMethod"));
    rbNormal = new QRadioButton(QStringLiteral("通常"), pnPrnMethod);
    rbSyaKbn = new QRadioButton(QStringLiteral("社員区分別"), pnPrnMethod);
    rbBusyo = new QRadioButton(QStringLiteral("部署別"), pnPrnMethod);
    rbNormal->setObjectName(QStringLiteral("rbNormal"));
    rbSyaKbn->setObjectName(QStringLiteral("rbSyaKbn"));
    rbBusyo->setObjectName(QStringLiteral("rbBusyo"));
    rbNormal->setChecked(true);
    auto* methodRow = new QHBoxLayout(pnPrnMethod);
    methodRow->setContentsMargins(0, 0, 0, 0);
    methodRow->addWidget(rbNormal);
    methodRow->addWidget(rbSyaKbn);
    methodRow->addWidget(rbBusyo);
    methodRow->addStretch();

    lbDate = new QLabel(QStringLiteral("支給日"), this);
    lbMemo = new QLabel(QStringLiteral("コメント欄"), this);
    mmEditMemo = new QPlainTextEdit(this);
    mmEditMemo->setObjectName(QStringLiteral("mmEditMemo"));
    mmEditMemo->setFont(japaneseFont(FontFace::Mincho, 10));
    mmEditMemo->setFixedHeight(QFontMetrics(mmEditMemo->font()).lineSpacing() * 5 + 12);
    mmEditMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    cbBikoPrn = new QCheckBox(QStringLiteral("詳細入力の備考欄をコメントとして印刷"), this);
    cbBikoPrn->setObjectName(QStringLiteral("cbBikoPrn"));
    cbAllPrint = new QCheckBox(QStringLiteral("振込支給者も印刷する"), this);
    cbAllPrint->setObjectName(QStringLiteral("cbAllPrint"));

    auto* position = new QGroupBox(QStringLiteral("印刷位置補正"), this);
    auto tool = [&](const QString& text, const char* name) {
        auto* b = new QToolButton(position);
        b->setText(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(36, 26);
        return b;
    };
    sbPosUp = tool(QStringLiteral("↑"), "sbPosUp");
    sbPosDown = tool(QStringLiteral("↓"), "sbPosDown");
    sbPosLeft = tool(QStringLiteral("←"), "sbPosLeft");
    sbPosRight = tool(QStringLiteral("→"), "sbPosRight");
    sbPosReset = tool(QStringLiteral("ﾘｾｯﾄ"), "sbPosReset");
    auto correctionEdit = [&](const char* name) {
        auto* e = new QLineEdit(position);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(fixed);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(7 * half + 8);
        return e;
    };
    edPrAdjustV = correctionEdit("edPrAdjustV");
    edPrAdjustH = correctionEdit("edPrAdjustH");
    auto* posGrid = new QGridLayout(position);
    posGrid->addWidget(sbPosUp, 0, 1);
    posGrid->addWidget(sbPosLeft, 1, 0);
    posGrid->addWidget(sbPosReset, 1, 1);
    posGrid->addWidget(sbPosRight, 1, 2);
    posGrid->addWidget(sbPosDown, 2, 1);
    posGrid->setColumnMinimumWidth(3, 12);
    posGrid->addWidget(new QLabel(QStringLiteral("縦位置"), position), 0, 4);
    posGrid->addWidget(edPrAdjustV, 0, 5);
    posGrid->addWidget(new QLabel(QStringLiteral("mm"), position), 0, 6);
    posGrid->addWidget(new QLabel(QStringLiteral("横位置"), position), 2, 4);
    posGrid->addWidget(edPrAdjustH, 2, 5);
    posGrid->addWidget(new QLabel(QStringLiteral("mm"), position), 2, 6);

    btPreView = new QPushButton(QStringLiteral("プレビュー"), this);
    btPrint = new QPushButton(QStringLiteral("印刷"), this);
    btCsvFile = new QPushButton(QStringLiteral("CSV書き出し"), this);
    btCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btPdfFile = new QPushButton(QStringLiteral("PDFに保存"), this);
    btPdfFile->setObjectName(QStringLiteral("btPdfFile"));
    btPreView->setObjectName(QStringLiteral("btPreView"));
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btCsvFile->setObjectName(QStringLiteral("btCsvFile"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btPrint->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("プリンタ"), this), 0, 0);
    grid->addWidget(pnPrinter, 0, 1);
    grid->addWidget(btPrnSetup, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("用紙"), this), 1, 0);
    grid->addWidget(cbFormType, 1, 1);
    grid->addWidget(pnLType, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("枚数"), this), 2, 0);
    grid->addWidget(pnPrnInfo, 2, 1);
    grid->addWidget(lbDate, 3, 0);
    grid->addWidget(dateRow, 3, 1);
    grid->addWidget(pnPrnMethod, 3, 1); // the monthly list has no pay date
    grid->addWidget(lbMemo, 4, 0, Qt::AlignTop);
    grid->addWidget(mmEditMemo, 4, 1, 1, 2);
    grid->addWidget(cbBikoPrn, 5, 1, 1, 2);
    grid->addWidget(cbAllPrint, 5, 1, 1, 2); // never both visible
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btCsvFile);
    buttons->addWidget(btPdfFile);
    buttons->addStretch();
    buttons->addWidget(btPreView);
    buttons->addWidget(btPrint);
    buttons->addWidget(btCancel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addWidget(position);
    root->addLayout(buttons);
    setMinimumWidth(520);

    connect(cbFormType, &QComboBox::activated, this, [this] { cbFormTypeChange(); });
    connect(sbPosUp, &QToolButton::clicked, this, [this] { sbPosClick(0, -1); });
    connect(sbPosDown, &QToolButton::clicked, this, [this] { sbPosClick(0, +1); });
    connect(sbPosLeft, &QToolButton::clicked, this, [this] { sbPosClick(-1, 0); });
    connect(sbPosRight, &QToolButton::clicked, this, [this] { sbPosClick(+1, 0); });
    connect(sbPosReset, &QToolButton::clicked, this, [this] { sbPosResetClick(); });
    for (QLineEdit* e : {edPrAdjustV, edPrAdjustH})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            double mm = 0;
            if (correctionOf(e, mm))
                e->setText(qs(report::correctionText(mm)));
        });
    connect(mmEditMemo, &QPlainTextEdit::textChanged, this, [this] { mmEditMemoChange(); });
    connect(cbBikoPrn, &QCheckBox::toggled, this, [this](bool on) { mmEditMemo->setEnabled(!on); });
    connect(cbAllPrint, &QCheckBox::clicked, this, [this] { recount(); });
    for (QRadioButton* rb : {rbNormal, rbSyaKbn, rbBusyo})
        connect(rb, &QRadioButton::clicked, this, [this] { recount(); });
    connect(btPrnSetup, &QPushButton::clicked, this, [this] { btPrnSetupClick(); });
    connect(btPreView, &QPushButton::clicked, this, [this] { btPreViewClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
    connect(btCsvFile, &QPushButton::clicked, this, [this] { btCsvFileClick(); });
    connect(btPdfFile, &QPushButton::clicked, this, [this] { btPdfFileClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmInji::placeDateEdits() {
    // Each edit covers the four blanks before its 年, 月 or 日.
    const QFontMetrics fm(lbNengappi1->font());
    const QString text = lbNengappi1->text();
    const int height = edPrnDateYY->sizeHint().height();
    int from = 0;
    for (QLineEdit* e : {edPrnDateYY, edPrnDateMM, edPrnDateDD}) {
        const int blank = static_cast<int>(text.indexOf(QStringLiteral("    "), from));
        if (blank < 0)
            return;
        const int left = fm.horizontalAdvance(text.left(blank));
        const int right = fm.horizontalAdvance(text.left(blank + 4));
        e->setGeometry(left, 0, right - left, height);
        from = blank + 4;
    }
    lbNengappi1->setGeometry(0, (height - fm.height()) / 2, fm.horizontalAdvance(text) + 4, fm.height());
    lbNengappi1->parentWidget()->setMinimumSize(fm.horizontalAdvance(text) + 4, height);
}

void TfmInji::setRenderer(ReportKind kind, SheetRenderer renderer) { renderers_[kind] = std::move(renderer); }

void TfmInji::setExportAction(ReportKind kind, std::function<void(TfmInji&)> action) {
    exports_[kind] = std::move(action);
}

void TfmInji::printToFile(const QString& path) {
    pdfPath_ = path;
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
}

void TfmInji::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfmInji::FormShow() {
    const ReportKind k = kind();
    const bool payslips = k == ReportKind::Payslips;

    // The pay date: the period's own, month ends by the calendar.
    const std::optional<EraYear> payrollEra = parseYearlyFileName(src_.yearlyFile.filename().string());
    const EraYear era = payrollEra.value_or(eraOf(src_.today()).value_or(EraYear{"令和", 1}));
    if (src_.currentPeriod >= 1 && src_.currentPeriod <= kPeriodCount) {
        const PaydayTexts pay = report::defaultPayDate(src_.currentPeriod, src_.period.basicInfo(), src_.header, era);
        edPrnDateYY->setText(qs(pay.year));
        edPrnDateMM->setText(qs(pay.month));
        edPrnDateDD->setText(qs(pay.day));
    }

    const QString suffix = QStringLiteral("の印刷");
    if (!windowTitle().endsWith(suffix))
        setWindowTitle(windowTitle() + suffix);

    if (pdfPath_.isEmpty())
        restorePrinter(printer_, src_.store.readPrintInfo());

    if (payslips) {
        cbFormType->setVisible(true);
        cbFormType->setCurrentIndex(formType_);
        pnLType->setVisible(false);
        selectPaper(kPaperA4, kPortrait);
    } else {
        pnLType->setText(QStringLiteral(" Ａ４用紙・横 [297mm×210mm]"));
        pnLType->setVisible(true);
        cbFormType->setVisible(false);
        selectPaper(kPaperA4, kLandscape);
    }

    for (QWidget* w : std::initializer_list<QWidget*>{edPrnDateYY, edPrnDateMM, edPrnDateDD, lbNengappi1, lbMemo,
                                                       mmEditMemo, cbBikoPrn})
        w->setEnabled(payslips);
    cbBikoPrn->setChecked(false);
    mmEditMemo->setEnabled(payslips);
    const bool monthly = k == ReportKind::MonthlyList;
    lbDate->setText(monthly ? QStringLiteral("印刷方法") : QStringLiteral("支給日"));
    pnPrnMethod->setVisible(monthly);
    lbNengappi1->parentWidget()->setVisible(!monthly);

    recount();

    btCsvFile->setEnabled(payslips || k == ReportKind::Ledger || monthly);
    btCsvFile->setText(payslips ? QStringLiteral("画像に保存") : QStringLiteral("CSV書き出し"));
    btPdfFile->setVisible(payslips);
    cbBikoPrn->setVisible(payslips);
    cbAllPrint->setVisible(k == ReportKind::Denominations);

    const std::optional<EraYear> now = eraOf(src_.today());
    lbNengappi1->setText(qs(now ? now->eraName : std::string("令和")) + QStringLiteral("    年    月    日"));
    placeDateEdits();
    edPrAdjustV->setText(qs(report::correctionText(corrections_.verticalMm)));
    edPrAdjustH->setText(qs(report::correctionText(corrections_.horizontalMm)));
    btPrint->setFocus();
}

void TfmInji::recount() {
    const ReportKind k = kind();
    selected_ = (k == ReportKind::Payslips || k == ReportKind::Ledger) && src_.selectedSlots ? src_.selectedSlots()
                                                                                             : std::vector<int>{};
    if (selected_.size() > static_cast<std::size_t>(kSlotCount))
        selected_.resize(kSlotCount);
    if (k == ReportKind::Payslips) {
        cbFormTypeChange();
    } else {
        report::JobQuery q;
        q.kind = k;
        q.selected = static_cast<int>(selected_.size());
        q.period = report::kindArgumentOf(tag_);
        q.mode = rbSyaKbn->isChecked()  ? report::ListMode::ByClass
                 : rbBusyo->isChecked() ? report::ListMode::ByDepartment
                                        : report::ListMode::Normal;
        q.allPrint = cbAllPrint->isChecked();
        q.tokuSyoyo = src_.settings.tokuSyoyo;
        const report::JobCount c = report::countJob(src_.period, q);
        sheets_ = c.sheets;
        persons_ = c.persons;
        pages_ = c.pages;
        pnPrnInfo->setText(qs(c.panelText));
    }
    const bool renderable = canRender();
    btPrint->setEnabled(renderable);
    btPreView->setEnabled(renderable);
}

void TfmInji::cbFormTypeChange() {
    formType_ = std::max(0, cbFormType->currentIndex());
    report::JobQuery q;
    q.kind = ReportKind::Payslips;
    q.selected = static_cast<int>(selected_.size());
    q.formType = formType_;
    const report::JobCount c = report::countJob(src_.period, q);
    sheets_ = c.sheets;
    persons_ = c.persons;
    pnPrnInfo->setText(qs(c.panelText));
    if (report::isB5(formType_))
        selectPaper(kPaperB5, kLandscape);
    else
        selectPaper(kPaperA4, kPortrait);
}

void TfmInji::selectPaper(int code, int orientation) {
    paydesk::selectPaper(printer_, code, orientation);
    refreshPrinterPanel();
}

void TfmInji::refreshPrinterPanel() {
    const QString name = printer_.outputFormat() == QPrinter::PdfFormat
                             ? QStringLiteral("PDF: ") + printer_.outputFileName()
                             : printer_.printerName();
    pnPrinter->setText(QStringLiteral(" ") + name);
}

bool TfmInji::correctionOf(QLineEdit* edit, double& mm) {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        messages_.show(MessageKind::Error,
                       "'" + edit->text().toStdString() + "' は正しい浮動小数点数ではありません。",
                       MessageButtons::Ok);
        return false;
    }
    mm = v;
    return true;
}

bool TfmInji::readCorrections() {
    double v = 0, h = 0;
    if (!correctionOf(edPrAdjustV, v) || !correctionOf(edPrAdjustH, h))
        return false;
    corrections_.verticalMm = v;
    corrections_.horizontalMm = h;
    return true;
}

void TfmInji::sbPosClick(int horizontalTenths, int verticalTenths) {
    QLineEdit* edit = horizontalTenths != 0 ? edPrAdjustH : edPrAdjustV;
    double mm = 0;
    if (!correctionOf(edit, mm))
        return;
    mm = report::stepCorrection(mm, horizontalTenths + verticalTenths);
    edit->setText(qs(report::correctionText(mm)));
}

void TfmInji::sbPosResetClick() {
    edPrAdjustV->setText(qs(report::correctionText(0.0)));
    edPrAdjustH->setText(qs(report::correctionText(0.0)));
}

void TfmInji::mmEditMemoChange() {
    if (limitingMemo_)
        return;
    const std::string typed = mmEditMemo->toPlainText().toStdString();
    const std::string kept = report::limitComment(typed);
    if (kept == typed)
        return;
    limitingMemo_ = true;
    mmEditMemo->setPlainText(qs(kept));
    QTextCursor cursor = mmEditMemo->textCursor();
    cursor.movePosition(QTextCursor::End);
    mmEditMemo->setTextCursor(cursor);
    limitingMemo_ = false;
}

bool TfmInji::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || (edit != edPrnDateYY && edit != edPrnDateMM && edit != edPrnDateDD))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn && src_.settings.autoSelect) {
        QTimer::singleShot(150, edit, [edit] { edit->selectAll(); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    // A blank or a digit, through the overwrite rule when the settings ask.
    return applyTypingRules(
        edit, key, [](QChar c) { return c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); },
        src_.settings.inputOverN);
}

report::PrintDate TfmInji::printDate() const {
    report::PrintDate d;
    if (kind() != ReportKind::Payslips) {
        const Date t = src_.today();
        d.eraYear = toCp932(formatEraDate("ggg e", t));
        d.month = twoWide(t.month);
        d.day = twoWide(t.day);
        return d;
    }
    // The era name's bytes and a blank from the label, then the typed year.
    d.eraYear = toSjis(lbNengappi1->text()).substr(0, 5) + toSjis(edPrnDateYY->text());
    auto part = [](const QLineEdit* e) {
        bool ok = false;
        const int v = e->text().trimmed().toInt(&ok);
        return ok ? twoWide(v) : toSjis(e->text());
    };
    d.month = part(edPrnDateMM);
    d.day = part(edPrnDateDD);
    return d;
}

report::PayslipInputs TfmInji::payslipInputs() const {
    report::PayslipInputs in(src_.period, src_.header, src_.settings, src_.layout);
    in.currentPeriod = src_.currentPeriod;
    const std::optional<EraYear> era = parseYearlyFileName(src_.yearlyFile.filename().string());
    in.era = era.value_or(eraOf(src_.today()).value_or(EraYear{"令和", 1}));
    in.yearlyFile = src_.yearlyFile;
    in.options.formType = formType_;
    in.options.comment = report::commentLines(mmEditMemo->toPlainText().toStdString());
    in.options.remarksAsComment = cbBikoPrn->isChecked();
    in.options.date = printDate();
    return in;
}

bool TfmInji::canRender() const {
    switch (kind()) {
    case ReportKind::Payslips:
    case ReportKind::Roster:
    case ReportKind::Ledger:
    case ReportKind::MonthlyList:
    case ReportKind::TransferList:
    case ReportKind::Denominations:
        return true;
    }
    return renderers_.count(kind()) > 0;
}

report::ListInputs TfmInji::listInputs() const {
    report::ListInputs in(src_.period, src_.settings);
    in.currentPeriod = src_.currentPeriod;
    in.today = src_.today();
    const std::optional<EraYear> era = parseYearlyFileName(src_.yearlyFile.filename().string());
    in.era = era.value_or(eraOf(in.today).value_or(EraYear{"令和", 1}));
    return in;
}

report::ListMode TfmInji::listMode() const {
    return rbSyaKbn->isChecked() ? report::ListMode::ByClass
           : rbBusyo->isChecked() ? report::ListMode::ByDepartment
                                  : report::ListMode::Normal;
}

void TfmInji::renderList(report::PageCanvas& canvas, int sheet) {
    const report::ListInputs in = listInputs();
    switch (kind()) {
    case ReportKind::Roster:
        report::renderRoster(canvas, in, sheet);
        break;
    case ReportKind::Ledger:
        if (sheet >= 1 && sheet <= static_cast<int>(selected_.size())) {
            const std::filesystem::path file = src_.yearlyFile;
            report::renderLedger(canvas, in, selected_[static_cast<std::size_t>(sheet - 1)],
                                 [&file](int p, PeriodBlock& block) { loadPeriod(file, p, block); });
        }
        break;
    case ReportKind::MonthlyList:
        report::renderMonthlyList(canvas, in, report::MonthlyListPage{sheet, sheets_, listMode(), pages_});
        break;
    case ReportKind::TransferList:
        report::renderTransferList(canvas, in, sheet);
        break;
    case ReportKind::Denominations:
        report::renderDenominations(canvas, in, sheet, cbAllPrint->isChecked());
        break;
    case ReportKind::Payslips:
        break;
    }
}

void TfmInji::renderSheet(report::PageCanvas& canvas, int sheet, bool wholePagePreview) {
    if (kind() == ReportKind::Payslips) {
        const auto sheets = report::payslipSheets(formType_, selected_);
        if (sheet < 1 || sheet > static_cast<int>(sheets.size()))
            return;
        report::PayslipInputs in = payslipInputs();
        in.options.wholePagePreview = wholePagePreview;
        const auto [first, second] = sheets[static_cast<std::size_t>(sheet - 1)];
        report::renderPayslipSheet(canvas, in, first, second);
        return;
    }
    if (auto it = renderers_.find(kind()); it != renderers_.end())
        it->second(canvas, sheet);
    else
        renderList(canvas, sheet);
}

void TfmInji::saveSettings() {
    src_.store.writePrintInfo(capturePrinter(printer_));
    src_.store.setFormType(formType_);
    src_.store.setPrAdjust(report::correctionTenths(corrections_.horizontalMm),
                           report::correctionTenths(corrections_.verticalMm));
}

void TfmInji::btPrintClick() {
    hide();
    QApplication::processEvents();
    if (!readCorrections()) {
        show();
        return;
    }
    if (printWholeJob())
        accept();
}

bool TfmInji::printWholeJob() {
    saveSettings();
    const QString title = QApplication::applicationDisplayName();
    try {
        const bool done = printSheets(printer_, title.toStdString(), sheets_, corrections_,
                                      [this](report::PageCanvas& canvas, int sheet) { renderSheet(canvas, sheet); });
        if (!done)
            messages_.show(MessageKind::Error, "印刷を開始できませんでした。", MessageButtons::Ok);
        return done;
    } catch (const std::exception& e) {
        // The year-to-date amounts read the yearly data file.
        messages_.show(MessageKind::Error, fileErrorText("印刷できませんでした。", e), MessageButtons::Ok);
        return false;
    }
}

void TfmInji::btPreViewClick() {
    if (!readCorrections() || !preview_)
        return;
    const bool printed = preview_(*this);
    if (printed) {
        accept();
        return;
    }
    if (isVisible())
        activateWindow();
    else if (parentWidget())
        parentWidget()->activateWindow();
}

void TfmInji::btPrnSetupClick() {
    QPrintDialog dialog(&printer_, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() == QDialog::Accepted)
        pdfPath_ = printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName() : QString();
    refreshPrinterPanel();
}

void TfmInji::btCsvFileClick() {
    if (auto it = exports_.find(kind()); it != exports_.end())
        it->second(*this);
    else if (kind() == ReportKind::Ledger || kind() == ReportKind::MonthlyList)
        exportCsv();
}

void TfmInji::exportCsv() {
    const bool ledger = kind() == ReportKind::Ledger;
    const std::optional<std::filesystem::path> chosen =
        chooseCsv_(this, csvSaveRequest(src_.store.folder(), ledger ? report::kLedgerCsvName : report::kMonthlyCsvName));
    if (!chosen)
        return;
    if (ledger) {
        const std::filesystem::path file = src_.yearlyFile;
        report::writeLedgerCsvFiles(*chosen, selected_, src_.period, src_.settings,
                                    [&file](int p, PeriodBlock& block) { loadPeriod(file, p, block); }, messages_);
    } else {
        report::writeMonthlyCsv(*chosen, report::monthlyListCsv(src_.period, src_.settings, listMode()), messages_);
    }
}

void TfmInji::btPdfFileClick() {
    if (kind() == ReportKind::Payslips && pdfExport_)
        pdfExport_(*this);
}

} // namespace paydesk
