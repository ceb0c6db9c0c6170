#include "TfmNencho.h"

#include "DialogKeys.h"
#include "FileIo.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "QtText.h"
#include "TfmNenchoInput.h"
#include "YearEndSession.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

namespace paydesk {
namespace {

constexpr const char* kReadFailed = "データファイルを読み込めませんでした。";

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TfmNencho::TfmNencho(MessageBox& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), input_(new TfmNenchoInput(messages, this)),
      company_(new TfmNenchoCompany(messages, this)) {
    setObjectName(QStringLiteral("TfmNencho"));
    setWindowTitle(QStringLiteral("年末調整"));
    setModal(true);

    year_ = new QSpinBox(this);
    year_->setObjectName(QStringLiteral("edYear"));
    year_->setRange(2000, 2100);
    year_->setSuffix(QStringLiteral("年分"));
    connect(year_, &QSpinBox::valueChanged, this, [this] {
        if (!opening_)
            reload();
    });

    table_ = new QTableWidget(0, 7, this);
    table_->setObjectName(QStringLiteral("grEmployees"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("社員コード"), QStringLiteral("氏名"), QStringLiteral("⑦ 給与等の総額"),
         QStringLiteral("⑧ 徴収税額"), QStringLiteral("㉖ 年調年税額"),
         QStringLiteral("㉗ 超過額・不足額"), QStringLiteral("状態")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { btInputClick(); });

    warnings_ = new QLabel(this);
    warnings_->setObjectName(QStringLiteral("lbWarnings"));
    warnings_->setWordWrap(true);
    warnings_->setStyleSheet(QStringLiteral("color: #a00000;"));

    btInput = button(this, "btInput", "申告書入力");
    btCompany = button(this, "btCompany", "会社情報");
    btRecalc = button(this, "btRecalc", "再計算");
    btFix = button(this, "btFix", "確定");
    btSettle = button(this, "btSettle", "過不足を給与に反映");
    btLedger = button(this, "btLedger", "源泉徴収簿");
    btSlip = button(this, "btSlip", "源泉徴収票");
    btMunicipal = button(this, "btMunicipal", "給与支払報告書");
    btTotals = button(this, "btTotals", "法定調書合計表");
    btClose = button(this, "btClose", "閉じる");
    connect(btInput, &QPushButton::clicked, this, &TfmNencho::btInputClick);
    connect(btCompany, &QPushButton::clicked, this, &TfmNencho::btCompanyClick);
    connect(btRecalc, &QPushButton::clicked, this, &TfmNencho::btRecalcClick);
    connect(btFix, &QPushButton::clicked, this, &TfmNencho::btFixClick);
    connect(btSettle, &QPushButton::clicked, this, &TfmNencho::btSettleClick);
    connect(btLedger, &QPushButton::clicked, this, [this] { paperClick(NenchoPaper::Ledger); });
    connect(btSlip, &QPushButton::clicked, this, [this] { paperClick(NenchoPaper::Slip); });
    connect(btMunicipal, &QPushButton::clicked, this,
            [this] { paperClick(NenchoPaper::MunicipalReport); });
    connect(btTotals, &QPushButton::clicked, this,
            [this] { paperClick(NenchoPaper::StatutoryTotals); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("対象年"), this));
    top->addWidget(year_);
    top->addStretch();
    auto* side = new QVBoxLayout;
    for (QPushButton* b :
         {btInput, btCompany, btRecalc, btFix, btSettle, btLedger, btSlip, btMunicipal, btTotals})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(btClose);
    auto* middle = new QHBoxLayout;
    middle->addWidget(table_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(warnings_);
    installDialogKeys(this, {});
    resize(960, 520);
}

TfmNencho::~TfmNencho() = default;

void TfmNencho::open(const std::filesystem::path& dataFolder, int taxYear) {
    dataFolder_ = dataFolder;
    opening_ = true;
    year_->setValue(taxYear);
    opening_ = false;
    reload();
}

void TfmNencho::reload() {
    auto session = std::make_unique<YearEndSession>(dataFolder_, year_->value());
    try {
        session->load();
        session->compute();
    } catch (const std::exception& e) {
        messages_.error(fileErrorText(kReadFailed, e));
        session_.reset();
        lines_.clear();
        fill();
        return;
    }
    session_ = std::move(session);
    lines_ = yearEndLines(*session_);
    fill();
}

void TfmNencho::fill() {
    table_->setRowCount(0);
    const auto cell = [this](int row, int column, const std::string& text, bool right) {
        auto* item = new QTableWidgetItem(fromUtf8(text));
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, column, item);
    };
    for (const YearEndLine& l : lines_) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        cell(row, 0, l.code, false);
        cell(row, 1, l.name, false);
        cell(row, 2, formatAmount(0, l.b07), true);
        cell(row, 3, formatAmount(0, l.b08), true);
        cell(row, 4, l.adjusted ? formatAmount(0, l.b26) : std::string(), true);
        cell(row, 5, l.adjusted ? l.settlementText() : std::string(), true);
        cell(row, 6, l.stateText(), false);
        if (l.stale)
            for (int c = 0; c < table_->columnCount(); ++c)
                table_->item(row, c)->setForeground(QColor(0xb0, 0, 0));
    }
    table_->resizeColumnsToContents();
    std::string warnings;
    if (session_)
        for (const std::string& w : session_->yearPay().warnings)
            warnings += (warnings.empty() ? "" : "\n") + w;
    for (const YearEndLine& l : lines_)
        if (!l.deferral.empty())
            warnings += (warnings.empty() ? "" : "\n") + l.name + ": " + l.deferral;
    warnings_->setText(fromUtf8(warnings));
    warnings_->setVisible(!warnings.empty());
    const bool any = session_ && !lines_.empty();
    for (QPushButton* b : {btInput, btFix, btSettle, btLedger, btSlip, btMunicipal, btTotals})
        b->setEnabled(any);
    btCompany->setEnabled(session_ != nullptr);
    btRecalc->setEnabled(true);
    // The first line is current but not chosen: with nothing chosen the
    // papers and 確定 take every employee.
    if (any && table_->currentRow() < 0)
        table_->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
}

std::vector<std::string> TfmNencho::chosenRecordIds() const {
    std::set<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        rows.insert(i.row());
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (rows.empty() || rows.count(static_cast<int>(i)))
            ids.push_back(lines_[i].recordId);
    return ids;
}

void TfmNencho::btInputClick() {
    const int row = table_->currentRow();
    if (!session_ || row < 0 || row >= static_cast<int>(lines_.size()))
        return;
    const YearEndLine& l = lines_[static_cast<std::size_t>(row)];
    input_->edit(*session_, l.recordId, fromUtf8(l.code + " " + l.name));
    if (input_->exec() != QDialog::Accepted)
        return;
    session_->compute();
    lines_ = yearEndLines(*session_);
    fill();
    table_->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
}

void TfmNencho::btCompanyClick() {
    if (!session_)
        return;
    company_->edit(*session_);
    company_->exec();
}

void TfmNencho::btRecalcClick() {
    const int row = table_->currentRow();
    reload();
    if (row >= 0 && row < table_->rowCount())
        table_->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
}

void TfmNencho::btFixClick() {
    if (!session_)
        return;
    const std::vector<std::string> ids = chosenRecordIds();
    if (!messages_.confirm(std::to_string(ids.size()) + "人の年末調整の結果を確定しますか？"))
        return;
    try {
        session_->fix(today(), ids);
    } catch (const std::exception& e) {
        messages_.error(fileErrorText(kSaveFailed, e));
        return;
    }
    lines_ = yearEndLines(*session_);
    fill();
}

void TfmNencho::btSettleClick() {
    if (!session_)
        return;
    if (!messages_.confirm(settlementQuestion(lines_)))
        return;
    std::vector<std::string> written;
    try {
        written = session_->writeSettlements();
    } catch (const std::exception& e) {
        messages_.error(fileErrorText(kSaveFailed, e));
        return;
    }
    if (settlementsWritten_)
        settlementsWritten_();
    messages_.information(std::to_string(written.size()) + "人の過不足税額を給与に反映しました。");
    reload();
}

void TfmNencho::paperClick(NenchoPaper paper) {
    if (session_ && paperAction_)
        paperAction_(*this, paper, chosenRecordIds());
}

} // namespace paydesk
