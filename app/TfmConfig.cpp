#include "TfmConfig.h"

#include "AppContext.h"
#include "Codec.h"
#include "FieldRules.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace paydesk {
namespace {

QString rateText(double v) { return QString::asprintf("%6.3f", v); }
double number(const QLineEdit* field) { return parseDecimal(toSjis(field->text())); }

QRadioButton* radio(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QWidget* pair(QRadioButton* a, QRadioButton* b, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(a);
    row->addWidget(b);
    row->addStretch();
    auto* group = new QButtonGroup(box);
    group->addButton(a);
    group->addButton(b);
    return box;
}

} // namespace

TfmConfig::TfmConfig(AppContext& ctx, MessageBox& messages, QWidget* parent)
    : QDialog(parent), ctx_(ctx), messages_(messages), PageCtrl_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("TfmConfig"));
    setWindowTitle(QStringLiteral("共通設定画面"));
    setModal(true);
    ctx_.record = ctx_.settings.readRecord();

    // 基本情報設定
    auto* corp = new QWidget;
    corp->setObjectName(QStringLiteral("tsCorpInfo"));
    auto* corpForm = new QFormLayout(corp);
    edSyamei_ = text("edSyamei", 44);
    edSikyubi_ = numeric("edSikyubi", 20, QString());
    cbSikyubi_ = new QCheckBox(QStringLiteral("入力月の翌月を支給日とする"), corp);
    cbSikyubi_->setObjectName(QStringLiteral("cbSikyubi"));
    edJikanD_ = numeric("edJikanD", 62, QStringLiteral(".:"));
    edKenRitu_ = numeric("edKenRitu", 63, QStringLiteral("."));
    edKaiRitu_ = numeric("edKaiRitu", 63, QStringLiteral("."));
    edNenRitu_ = numeric("edNenRitu", 63, QStringLiteral("."));
    edKknRitu_ = numeric("edKknRitu", 63, QStringLiteral("."));
    edSienRitu_ = numeric("edSienRitu", 63, QStringLiteral("."));
    edKoyRitu_ = numeric("edKoyRitu", 63, QStringLiteral("."));
    rbJigyo_ = radio("rbJigyo", QStringLiteral("一般事業所"), corp);
    rbIgai_ = radio("rbIgai", QStringLiteral("それ以外"), corp);
    auto* btKenRitu = new QPushButton(QStringLiteral("健康保険料率選択"), corp);
    btKenRitu->setObjectName(QStringLiteral("btKenRitu"));
    auto* btSetPass = new QPushButton(QStringLiteral("パスワード設定"), corp);
    btSetPass->setObjectName(QStringLiteral("btSetPass"));
    auto* payday = new QHBoxLayout;
    payday->addWidget(edSikyubi_);
    payday->addWidget(new QLabel(QStringLiteral("日 (月末は31を入力)"), corp));
    payday->addWidget(cbSikyubi_);
    auto* health = new QHBoxLayout;
    health->addWidget(edKenRitu_);
    health->addWidget(new QLabel(QStringLiteral("%"), corp));
    health->addWidget(btKenRitu);
    auto* employment = new QHBoxLayout;
    employment->addWidget(edKoyRitu_);
    employment->addWidget(new QLabel(QStringLiteral("%"), corp));
    employment->addWidget(pair(rbJigyo_, rbIgai_, corp));
    corpForm->addRow(QStringLiteral("会社名"), edSyamei_);
    corpForm->addRow(QStringLiteral("給与支給日"), payday);
    corpForm->addRow(QStringLiteral("１日の所定労働時間"), edJikanD_);
    corpForm->addRow(QStringLiteral("健康保険料率"), health);
    corpForm->addRow(QStringLiteral("介護保険料率 (%)"), edKaiRitu_);
    corpForm->addRow(QStringLiteral("子ども・子育て支援金率 (%)"), edSienRitu_);
    corpForm->addRow(QStringLiteral("厚生年金保険料率 (%)"), edNenRitu_);
    corpForm->addRow(QStringLiteral("厚生年金基金率 (%)"), edKknRitu_);
    corpForm->addRow(QStringLiteral("雇用保険料率"), employment);
    corpForm->addRow(QString(), btSetPass);
    // Tab follows the page as it stands: the rate choice beside the health rate.
    QWidget* const corpOrder[] = {edSyamei_,  edSikyubi_, cbSikyubi_,  edJikanD_,  edKenRitu_,
                                  btKenRitu,  edKaiRitu_, edSienRitu_, edNenRitu_, edKknRitu_,
                                  edKoyRitu_, rbJigyo_,   rbIgai_,     btSetPass};
    for (std::size_t i = 1; i < std::size(corpOrder); ++i)
        QWidget::setTabOrder(corpOrder[i - 1], corpOrder[i]);
    connect(rbJigyo_, &QRadioButton::clicked, this, [this] { edKoyRitu_->setText(rateText(kEmploymentRateGeneral)); });
    connect(rbIgai_, &QRadioButton::clicked, this, [this] { edKoyRitu_->setText(rateText(kEmploymentRateOther)); });
    connect(btKenRitu, &QPushButton::clicked, this, [this] {
        if (chooseRate_)
            if (std::optional<double> half = chooseRate_())
                edKenRitu_->setText(rateText(*half));
    });
    connect(btSetPass, &QPushButton::clicked, this, [this] {
        if (passwordForm_)
            passwordForm_->exec();
    });

    // 自由項目設定
    auto* free = new QWidget;
    free->setObjectName(QStringLiteral("tsFreeItem"));
    auto* freeGrid = new QGridLayout(free);
    freeGrid->addWidget(new QLabel(QStringLiteral("課税対象"), free), 0, 2);
    freeGrid->addWidget(new QLabel(QStringLiteral("社保算定対象"), free), 0, 3);
    for (int i = 0; i < 15; ++i) {
        const auto n = static_cast<std::size_t>(i);
        edFree_[n] = text(QStringLiteral("edFree%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(), 12);
        freeGrid->addWidget(new QLabel(fromUtf8(kFreeNameKeys[n].defaultName), free), i + 1, 0);
        freeGrid->addWidget(edFree_[n], i + 1, 1);
        if (i < 12) {
            cbKazei_[n] = new QCheckBox(free);
            cbKazei_[n]->setObjectName(QStringLiteral("cbKazei%1").arg(i));
            cbHoken_[n] = new QCheckBox(free);
            cbHoken_[n]->setObjectName(QStringLiteral("cbHoken%1").arg(i));
            freeGrid->addWidget(cbKazei_[n], i + 1, 2);
            freeGrid->addWidget(cbHoken_[n], i + 1, 3);
        }
    }
    edTokuSyoyo_ = text("edTokuSyoyo", 8);
    freeGrid->addWidget(new QLabel(QStringLiteral("特別賞与の名称"), free), 16, 0);
    freeGrid->addWidget(edTokuSyoyo_, 16, 1);
    auto* btDefault1 = new QPushButton(QStringLiteral("初期状態に戻す"), free);
    btDefault1->setObjectName(QStringLiteral("btDefault1"));
    freeGrid->addWidget(btDefault1, 17, 1);
    connect(btDefault1, &QPushButton::clicked, this, [this] { btDefaultClick(1); });

    // 項目名称変更
    auto* names = new QWidget;
    names->setObjectName(QStringLiteral("tsItemName"));
    auto* namesGrid = new QGridLayout(names);
    namesGrid->addWidget(new QLabel(QStringLiteral("勤怠項目"), names), 0, 0, 1, 2);
    namesGrid->addWidget(new QLabel(QStringLiteral("支給項目"), names), 0, 2, 1, 2);
    for (int i = 0; i < 15; ++i) {
        const auto n = static_cast<std::size_t>(i);
        edKintai_[n] = text(QStringLiteral("edKintai%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(), 12);
        edKintai_[n]->setProperty("attendanceIndex", i);
        edKintai_[n]->installEventFilter(this);
        namesGrid->addWidget(new QLabel(fromUtf8(kAttendanceNameKeys[n].defaultName), names), i + 1, 0);
        namesGrid->addWidget(edKintai_[n], i + 1, 1);
    }
    for (int i = 0; i < 11; ++i) {
        const auto n = static_cast<std::size_t>(i);
        edSikyu_[n] = text(QStringLiteral("edSikyu%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(), 12);
        namesGrid->addWidget(new QLabel(fromUtf8(kPaymentNameKeys[n].defaultName), names), i + 1, 2);
        namesGrid->addWidget(edSikyu_[n], i + 1, 3);
    }
    auto* btDefault2 = new QPushButton(QStringLiteral("初期状態に戻す"), names);
    btDefault2->setObjectName(QStringLiteral("btDefault2"));
    namesGrid->addWidget(btDefault2, 16, 3);
    connect(btDefault2, &QPushButton::clicked, this, [this] { btDefaultClick(2); });

    // 共通動作設定
    auto* config = new QWidget;
    config->setObjectName(QStringLiteral("tsConfig"));
    auto* configForm = new QFormLayout(config);
    rbTimeStyle10_ = radio("rbTimeStyle10", QStringLiteral("10進法（１時間45分→1.75）"), config);
    rbTimeStyle60_ = radio("rbTimeStyle60", QStringLiteral("60進法（１時間45分→1:45）"), config);
    rbSikCeil_ = radio("rbSikCeil", QStringLiteral("切り上げ"), config);
    rbSikRound_ = radio("rbSikRound", QStringLiteral("四捨五入"), config);
    rbGenTrunc_ = radio("rbGenTrunc", QStringLiteral("切り捨て"), config);
    rbGenRound_ = radio("rbGenRound", QStringLiteral("四捨五入"), config);
    rbKouTrunc_ = radio("rbKouTrunc", QStringLiteral("切り捨て"), config);
    rbKouRound_ = radio("rbKouRound", QStringLiteral("四捨五入"), config);
    cbPrRuikei_ = new QCheckBox(QStringLiteral("明細書(GB1150形式)の累計欄を印刷する"), config);
    cbPrRuikei_->setObjectName(QStringLiteral("cbPrRuikei"));
    cbUse2000_ = new QCheckBox(QStringLiteral("支払金種に２千円札を含める"), config);
    cbUse2000_->setObjectName(QStringLiteral("cbUse2000"));
    configForm->addRow(QStringLiteral("時間の表示"), pair(rbTimeStyle10_, rbTimeStyle60_, config));
    configForm->addRow(QStringLiteral("支給項目の１円未満"), pair(rbSikCeil_, rbSikRound_, config));
    configForm->addRow(QStringLiteral("減額項目の１円未満"), pair(rbGenTrunc_, rbGenRound_, config));
    configForm->addRow(QStringLiteral("控除項目の１円未満"), pair(rbKouTrunc_, rbKouRound_, config));
    configForm->addRow(QString(), cbPrRuikei_);
    configForm->addRow(QString(), cbUse2000_);

    PageCtrl_->setObjectName(QStringLiteral("PageCtrl"));
    PageCtrl_->setDocumentMode(true);
    PageCtrl_->addTab(corp, QStringLiteral("基本情報設定"));
    PageCtrl_->addTab(free, QStringLiteral("自由項目設定"));
    PageCtrl_->addTab(names, QStringLiteral("項目名称変更"));
    PageCtrl_->addTab(config, QStringLiteral("共通動作設定"));

    auto* btSysSave = new QPushButton(QStringLiteral("ＯＫ"), this);
    btSysSave->setObjectName(QStringLiteral("btSysSave"));
    btSysSave->setAutoDefault(false);
    auto* btCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    connect(btSysSave, &QPushButton::clicked, this, &TfmConfig::btSysSaveClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmConfig::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSysSave);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageCtrl_);
    layout->addLayout(buttons);
    installDialogKeys(this);
}

QLineEdit* TfmConfig::numeric(const char* name, int code, const QString& allowed) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    // The format's width: two for the payday, six for hours and rates.
    field->setMaxLength(code / 10);
    const bool hours = code == 62;
    NumericFieldRules::install(
        field, code, allowed,
        [this, code, hours](double v) {
            return hours ? fromUtf8(formatTime(v, ctx_.record.timeStyle).substr(1)) : formatByCode(code, v);
        },
        ctx_.record, messages_);
    return field;
}

QLineEdit* TfmConfig::text(const char* name, int maxBytes) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    installTextLimit(field, maxBytes);
    return field;
}

QLineEdit* TfmConfig::field(const QString& name) const { return findChild<QLineEdit*>(name); }

void TfmConfig::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfmConfig::FormShow() {
    BasicInfo info = ctx_.period.basicInfo();
    applyRateDefaults(info);
    shown_ = configValues(info, ctx_.record);
    showValues(shown_);
    PageCtrl_->setCurrentIndex(0);
    edSyamei_->setFocus();
}

void TfmConfig::showValues(const ConfigValues& v) {
    edSyamei_->setText(fromSjis(v.companyName));
    edSikyubi_->setText(QString::asprintf("%2d", v.payday));
    cbSikyubi_->setChecked(v.paydayNextMonth);
    edJikanD_->setText(fromUtf8(formatTime(v.dailyHours, ctx_.record.timeStyle).substr(1)));
    edKenRitu_->setText(rateText(v.healthRate));
    edKaiRitu_->setText(rateText(v.nursingRate));
    edNenRitu_->setText(rateText(v.pensionRate));
    edKknRitu_->setText(rateText(v.fundRate));
    edSienRitu_->setText(rateText(v.childSupportRate));
    edKoyRitu_->setText(rateText(v.employmentRate));
    (v.generalBusiness ? rbJigyo_ : rbIgai_)->setChecked(true);
    for (std::size_t i = 0; i < 15; ++i)
        edFree_[i]->setText(fromSjis(v.freeNames[i]));
    for (std::size_t i = 0; i < 12; ++i) {
        cbKazei_[i]->setChecked(v.kazei[i]);
        cbHoken_[i]->setChecked(v.syaho[i]);
    }
    edTokuSyoyo_->setText(fromSjis(v.tokuSyoyo));
    for (std::size_t i = 0; i < 15; ++i)
        edKintai_[i]->setText(fromSjis(v.attendanceNames[i]));
    for (std::size_t i = 0; i < 11; ++i)
        edSikyu_[i]->setText(fromSjis(v.paymentNames[i]));
    (v.timeStyle == 0 ? rbTimeStyle10_ : rbTimeStyle60_)->setChecked(true);
    (v.paymentHalfUp ? rbSikRound_ : rbSikCeil_)->setChecked(true);
    (v.reductionHalfUp ? rbGenRound_ : rbGenTrunc_)->setChecked(true);
    (v.deductionHalfUp ? rbKouRound_ : rbKouTrunc_)->setChecked(true);
    cbPrRuikei_->setChecked(v.prnRuikei);
    cbUse2000_->setChecked(v.use2kSatu);
}

ConfigValues TfmConfig::values() const {
    ConfigValues v;
    v.companyName = toSjis(edSyamei_->text());
    v.payday = static_cast<int>(number(edSikyubi_));
    v.paydayNextMonth = cbSikyubi_->isChecked();
    v.dailyHours = parseTime(toSjis(edJikanD_->text()));
    v.healthRate = number(edKenRitu_);
    v.nursingRate = number(edKaiRitu_);
    v.pensionRate = number(edNenRitu_);
    v.fundRate = number(edKknRitu_);
    v.childSupportRate = number(edSienRitu_);
    v.employmentRate = number(edKoyRitu_);
    v.generalBusiness = rbJigyo_->isChecked();
    for (std::size_t i = 0; i < 15; ++i)
        v.freeNames[i] = toSjis(edFree_[i]->text());
    for (std::size_t i = 0; i < 12; ++i) {
        v.kazei[i] = cbKazei_[i]->isChecked();
        v.syaho[i] = cbHoken_[i]->isChecked();
    }
    v.tokuSyoyo = toSjis(edTokuSyoyo_->text());
    for (std::size_t i = 0; i < 15; ++i)
        v.attendanceNames[i] = toSjis(edKintai_[i]->text());
    for (std::size_t i = 0; i < 11; ++i)
        v.paymentNames[i] = toSjis(edSikyu_[i]->text());
    v.timeStyle = rbTimeStyle10_->isChecked() ? 0 : 1;
    v.paymentHalfUp = rbSikRound_->isChecked();
    v.reductionHalfUp = rbGenRound_->isChecked();
    v.deductionHalfUp = rbKouRound_->isChecked();
    v.prnRuikei = cbPrRuikei_->isChecked();
    v.use2kSatu = cbUse2000_->isChecked();
    return v;
}

void TfmConfig::btSysSaveClick() {
    const ConfigValues v = values();
    if (const auto failure = checkConfig(v)) {
        messages_.error(failure->message);
        PageCtrl_->setCurrentIndex(static_cast<int>(failure->page));
        if (QLineEdit* f = field(QString::fromStdString(failure->field)))
            f->setFocus();
        return;
    }
    if (storeConfig(v, shown_, ctx_.period.basicInfo(), ctx_.record, ctx_.settings))
        messages_.information("社員情報の編集画面で､保険料などの再設定が必要です。");
    accept();
}

void TfmConfig::btDefaultClick(int page) {
    if (!messages_.confirm("この画面の項目名称を初期状態に戻します。"))
        return;
    ConfigValues v = values();
    if (page == 1)
        resetFreeItems(v);
    else
        resetItemNames(v);
    showValues(v);
}

bool TfmConfig::FormCloseQuery() {
    if (ctx_.period.basicInfo().isSet())
        return true;
    return messages_.confirm("基本情報が未設定の状態では、処理は正常に行われません。\r"
                             "設定を行わず、この画面を閉じますか？");
}

void TfmConfig::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

bool TfmConfig::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !checkingName_) {
        auto* edit = qobject_cast<QLineEdit*>(object);
        const QVariant index = edit ? edit->property("attendanceIndex") : QVariant();
        if (index.isValid()) {
            if (auto message = timeNameRule(index.toInt(), toSjis(edit->text()))) {
                checkingName_ = true;
                messages_.error(*message);
                edit->setFocus();
                checkingName_ = false;
            }
        }
    }
    return QDialog::eventFilter(object, event);
}

} // namespace paydesk
