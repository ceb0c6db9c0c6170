#include "TfmMembEdit.h"

#include "FileIo.h"

#include "Codec.h"
#include "FieldRules.h"
#include "InputHelpers.h"
#include "MemberList.h"
#include "Messages.h"
#include "Premiums.h"
#include "QtText.h"
#include "TfmCalc.h"
#include "TfmKenhoHyo.h"
#include "TfmNotice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

namespace paydesk {
namespace {

using Emp = EmployeeRecord;

struct TextBinding {
    const char* name;
    Emp::Text field;
    int maxBytes;
};
constexpr TextBinding kTexts[] = {
    {"edSimei", Emp::Text::Name, 16},        {"edSimeiF", Emp::Text::Reading, 12},
    {"edBusyo", Emp::Text::Department, 16},  {"edSyaCod", Emp::Text::Code, 10},
    {"edKinyu", Emp::Text::BankName, 24},    {"edKinyuF", Emp::Text::BankReading, 16},
    {"edSiten", Emp::Text::BranchName, 24},  {"edSitenF", Emp::Text::BranchReading, 16},
};

struct AmountBinding {
    const char* name;
    Emp::Int field;
    int tag;
    const char* caption;
};
constexpr AmountBinding kAmounts[] = {
    {"edChingin1", Emp::Int::BasicPay, 90, "基本給"},
    {"edChingin2", Emp::Int::OvertimeRate, 90, "普通残業手当"},
    {"edChingin3", Emp::Int::LateNightRate, 90, "深夜残業手当"},
    {"edChingin4", Emp::Int::HolidayOvertimeRate, 90, "休日普通残業"},
    {"edChingin5", Emp::Int::HolidayLateNightRate, 90, "休日深夜残業"},
    {"edKoutuhi0", Emp::Int::CommuteNonTaxable, 90, "非課税交通費"},
    {"edKoutuhi1", Emp::Int::CommuteTaxable, 90, "課税交通費"},
    {"edYakuin", Emp::Int::PositionAllowance, 90, "役職手当"},
    {"edFamily", Emp::Int::FamilyAllowance, 90, "家族手当"},
    {"edYukyu", Emp::Int::PaidLeaveDayPay, 90, "有休時支給額"},
    {"edJuumin6", Emp::Int::ResidentTaxJune, 70, "住民税(6月)"},
    {"edJuumin", Emp::Int::ResidentTaxOther, 70, "住民税(以外)"},
    {"edTeate1", Emp::Int::FixedAllowance1, 70, "固定手当１"},
    {"edTeate2", Emp::Int::FixedAllowance2, 70, "固定手当２"},
    {"edTeate3", Emp::Int::FixedAllowance3, 70, "固定手当３"},
    {"edKoujo1", Emp::Int::FixedDeduction1, 70, "固定控除１"},
    {"edKoujo2", Emp::Int::FixedDeduction2, 70, "固定控除２"},
    {"edKoujo3", Emp::Int::FixedDeduction3, 70, "固定控除３"},
    {"edKekkin", Emp::Int::AbsenceDayDeduction, 70, "欠勤控除額"},
    {"edChisou", Emp::Int::LateHourDeduction, 70, "遅早控除額"},
    {"edKenhoRyo", Emp::Int::HealthPremium, 70, "保険料"},
    {"edSienkin", Emp::Int::ChildSupportPremium, 70, "子育て支援金"},
    {"edKaigoRyo", Emp::Int::NursingPremium, 70, "保険料"},
    {"edKoseiRyo", Emp::Int::PensionPremium, 70, "保険料"},
    {"edKakekin", Emp::Int::FundPremium, 70, "掛け金"},
    {"edTesuryo", Emp::Int::TransferFee, 50, "振込手数料"},
    {"edFuyou", Emp::Int::Dependents, 20, "扶養人数"},
    {"edSinzoku", Emp::Int::TaxDependents, 20, "扶養親族等の数"},
};

QString amountText(int tag, std::int64_t v) {
    return tag == 20 ? QString::asprintf("%2d", static_cast<int>(v)) : fromUtf8(formatAmount(tag / 10, v));
}

QWidget* radioRow(std::initializer_list<QRadioButton*> buttons, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    for (QRadioButton* b : buttons) {
        row->addWidget(b);
        group->addButton(b);
    }
    row->addStretch();
    return box;
}

} // namespace

TfmMembEdit::TfmMembEdit(Context context, MessageBox& messages, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)), messages_(messages), PageCtrl_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("TfmMembEdit"));
    setWindowTitle(QStringLiteral("社員情報の編集"));
    setModal(true);

    const auto radio = [this](const char* name, const char* caption) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    const auto combo = [this](const char* name, std::initializer_list<const char*> items, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        for (const char* item : items)
            c->addItem(QString::fromUtf8(item));
        return c;
    };
    cbKubun_ = combo("cbKubun", {"役員", "一般社員", "臨時社員", "パート", "アルバイト"}, true);
    cbKubun_->setInsertPolicy(QComboBox::NoInsert); // a typed class is stored, not listed
    installTextLimit(cbKubun_->lineEdit(), 10);
    cbKubun_->installEventFilter(this);
    cbKubun_->lineEdit()->installEventFilter(this);
    cbKeitai_ = combo("cbKeitai", {"月給", "日給", "時間給"}, false);
    cbSyugyo_ = combo("cbSyugyo", {"在職", "休職", "退職"}, false);
    cbBirthG_ = combo("cbBirthG", {"", "明治", "大正", "昭和", "平成"}, false);
    cbNyusyaG_ = combo("cbNyusyaG", {}, false);
    cbTaisyaG_ = combo("cbTaisyaG", {}, false);
    for (QComboBox* c : {cbNyusyaG_, cbTaisyaG_})
        for (const char* era : kServiceDateEras)
            c->addItem(QString::fromUtf8(era));
    rbZeigaku0_ = radio("rbZeigaku0", "甲欄");
    rbZeigaku1_ = radio("rbZeigaku1", "乙欄");
    rbFurikomi_ = radio("rbFurikomi", "振込");
    rbGenkin_ = radio("rbGenkin", "現金");
    rbFutuu_ = radio("rbFutuu", "普通");
    rbTouza_ = radio("rbTouza", "当座");
    rbChochi_ = radio("rbChochi", "貯蓄");
    const auto check = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    cbKoyou_ = check("cbKoyou", "雇用保険対象者");
    cbKenkou_ = check("cbKenkou", "健康保険対象者");
    cbKaigo_ = check("cbKaigo", "介護保険料を徴収");
    cbNenHoken_ = check("cbNenHoken", "厚生年金対象者");
    cbNenKikin_ = check("cbNenKikin", "厚生年金基金加入");

    for (const TextBinding& t : kTexts)
        text(t.name, t.maxBytes);
    for (const AmountBinding& a : kAmounts)
        amount(a.name, a.tag);
    auto* account = new QLineEdit(this);
    account->setObjectName(QStringLiteral("edKouzaNo"));
    account->setMaxLength(7);
    account->setAttribute(Qt::WA_InputMethodEnabled, false);
    account->installEventFilter(this);
    // Pasted text keeps its digits only.
    connect(account, &QLineEdit::textEdited, this, [account](const QString& s) {
        QString digits;
        for (QChar c : s)
            if (c.isDigit() && c.unicode() < 128)
                digits += c;
        if (digits != s)
            account->setText(digits);
    });
    for (const char* name : {"edBirthY", "edBirthM", "edBirthD", "edNyusyaY", "edNyusyaM",
                             "edNyusyaD", "edTaisyaY", "edTaisyaM", "edTaisyaD"}) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setMaxLength(2);
        rules_.push_back(NumericFieldRules::install(
            f, 20, QString(), [](double v) { return QString::asprintf("%2d", static_cast<int>(v)); }, ctx_.settings,
            messages_));
    }

    // Name and reading above the pages.
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("氏名"), field("edSimei"));
    top->addRow(QStringLiteral("ﾌﾘｶﾞﾅ"), field("edSimeiF"));

    auto* basic = new QWidget;
    basic->setObjectName(QStringLiteral("tsBasic"));
    auto* b = new QFormLayout(basic);
    b->addRow(QStringLiteral("部署"), field("edBusyo"));
    b->addRow(QStringLiteral("社員区分"), cbKubun_);
    b->addRow(QStringLiteral("支給形態"), cbKeitai_);
    b->addRow(QStringLiteral("就業形態"), cbSyugyo_);
    b->addRow(QStringLiteral("扶養人数"), field("edFuyou"));
    b->addRow(QStringLiteral("扶養親族等の数"), field("edSinzoku"));
    b->addRow(QStringLiteral("社員コード"), field("edSyaCod"));
    auto* birth = new QHBoxLayout;
    birth->addWidget(cbBirthG_);
    for (auto [name, unit] : {std::pair{"edBirthY", "年"}, std::pair{"edBirthM", "月"}, std::pair{"edBirthD", "日"}}) {
        birth->addWidget(field(name));
        birth->addWidget(new QLabel(QString::fromUtf8(unit), basic));
    }
    b->addRow(QStringLiteral("生年月日"), birth);
    for (auto [caption, era, prefix] : {std::tuple{"入社年月日", cbNyusyaG_, "edNyusya"},
                                        std::tuple{"退職年月日", cbTaisyaG_, "edTaisya"}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(era);
        for (auto [part, unit] :
             {std::pair{"Y", "年"}, std::pair{"M", "月"}, std::pair{"D", "日"}}) {
            row->addWidget(field((std::string(prefix) + part).c_str()));
            row->addWidget(new QLabel(QString::fromUtf8(unit), basic));
        }
        b->addRow(QString::fromUtf8(caption), row);
    }
    b->addRow(QStringLiteral("税額表"), radioRow({rbZeigaku0_, rbZeigaku1_}, basic));
    b->addRow(QStringLiteral("支給方法"), radioRow({rbFurikomi_, rbGenkin_}, basic));
    b->addRow(QStringLiteral("金融機関名"), field("edKinyu"));
    b->addRow(QStringLiteral("ﾌﾘｶﾞﾅ"), field("edKinyuF"));
    b->addRow(QStringLiteral("支店名"), field("edSiten"));
    b->addRow(QStringLiteral("ﾌﾘｶﾞﾅ "), field("edSitenF"));
    b->addRow(QStringLiteral("口座種別"), radioRow({rbFutuu_, rbTouza_, rbChochi_}, basic));
    b->addRow(QStringLiteral("口座番号"), field("edKouzaNo"));
    b->addRow(QStringLiteral("振込手数料"), field("edTesuryo"));

    auto* amounts = new QWidget;
    amounts->setObjectName(QStringLiteral("tsKingaku"));
    auto* g = new QGridLayout(amounts);
    int row = 0;
    for (const AmountBinding& a : kAmounts) {
        const std::string name = a.name;
        if (a.tag == 20 || name == "edTesuryo" || name == "edKenhoRyo" || name == "edSienkin" ||
            name == "edKaigoRyo" || name == "edKoseiRyo" || name == "edKakekin")
            continue;
        auto* label = new QLabel(QString::fromUtf8(a.caption), amounts);
        captions_[name] = label;
        g->addWidget(label, row % 10, (row / 10) * 2);
        g->addWidget(field(a.name), row % 10, (row / 10) * 2 + 1);
        ++row;
    }
    const int insuranceRow = 11;
    g->addWidget(cbKoyou_, insuranceRow, 0, 1, 2);
    // 子育て支援金 is collected with the health insurance premium: its row
    // follows that one and is enabled with it.
    auto* support = new QLabel(QStringLiteral("　子育て支援金"), amounts);
    captions_["edSienkin"] = support;
    int r = insuranceRow + 1;
    for (auto [box, name] : {std::pair<QWidget*, const char*>{cbKenkou_, "edKenhoRyo"},
                             {support, "edSienkin"},
                             {cbKaigo_, "edKaigoRyo"},
                             {cbNenHoken_, "edKoseiRyo"},
                             {cbNenKikin_, "edKakekin"}}) {
        g->addWidget(box, r, 0);
        g->addWidget(field(name), r, 1);
        ++r;
    }
    sbAutoSet_ = new QPushButton(QStringLiteral("等級表から入力"), amounts);
    sbAutoSet_->setObjectName(QStringLiteral("sbAutoSet"));
    g->addWidget(sbAutoSet_, insuranceRow + 1, 2, 1, 2);
    connect(sbAutoSet_, &QPushButton::clicked, this, &TfmMembEdit::sbAutoSetClick);

    PageCtrl_->addTab(basic, QStringLiteral("基本情報/振込先"));
    PageCtrl_->addTab(amounts, QStringLiteral("支給/控除/保険料"));
    connect(PageCtrl_, &QTabWidget::currentChanged, this, [this] { applyEnabling(); });

    const auto button = [this](const char* name, const char* caption) {
        auto* p = new QPushButton(QString::fromUtf8(caption), this);
        p->setObjectName(QString::fromLatin1(name));
        p->setAutoDefault(false);
        p->setFocusPolicy(Qt::NoFocus);
        return p;
    };
    sbBackData_ = button("sbBackData", "前データ");
    sbNextData_ = button("sbNextData", "次データ");
    auto* sbNewBase = button("sbNewBase", "基本に設定");
    sbCalculator_ = button("sbCalculator", "電卓起動");
    auto* ok = button("bbOk", "ＯＫ");
    auto* cancel = button("bbCancel", "キャンセル");
    // OK and Cancel are reached with the keyboard too.
    ok->setFocusPolicy(Qt::StrongFocus);
    cancel->setFocusPolicy(Qt::StrongFocus);
    connect(sbBackData_, &QPushButton::clicked, this, [this] { sbBackNextDataClick(-1); });
    connect(sbNextData_, &QPushButton::clicked, this, [this] { sbBackNextDataClick(1); });
    connect(sbNewBase, &QPushButton::clicked, this, &TfmMembEdit::sbNewBaseClick);
    connect(sbCalculator_, &QPushButton::clicked, this, &TfmMembEdit::sbCalculatorClick);
    connect(ok, &QPushButton::clicked, this, &TfmMembEdit::bbOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* p : {sbBackData_, sbNextData_, sbNewBase, sbCalculator_})
        buttons->addWidget(p);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    for (QCheckBox* c : {cbKenkou_, cbKaigo_, cbNenHoken_, cbNenKikin_})
        connect(c, &QCheckBox::clicked, this, [this] { applyEnabling(); });
    connect(cbKenkou_, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            cbKaigo_->setChecked(false);
        applyEnabling();
    });
    connect(cbKeitai_, &QComboBox::currentIndexChanged, this, [this] { applyEnabling(); });
    for (QRadioButton* rb : {rbFurikomi_, rbGenkin_})
        connect(rb, &QRadioButton::toggled, this, [this] { applyEnabling(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageCtrl_);
    layout->addLayout(buttons);

    // Tab and Enter go through the fields as they stand on the screen.
    std::vector<QWidget*> order{field("edSimei"), field("edSimeiF"), PageCtrl_};
    for (const char* name : {"edBusyo"})
        order.push_back(field(name));
    for (QWidget* w : std::initializer_list<QWidget*>{cbKubun_, cbKeitai_, cbSyugyo_})
        order.push_back(w);
    for (const char* name : {"edFuyou", "edSinzoku", "edSyaCod"})
        order.push_back(field(name));
    order.push_back(cbBirthG_);
    for (const char* name : {"edBirthY", "edBirthM", "edBirthD"})
        order.push_back(field(name));
    order.push_back(cbNyusyaG_);
    for (const char* name : {"edNyusyaY", "edNyusyaM", "edNyusyaD"})
        order.push_back(field(name));
    order.push_back(cbTaisyaG_);
    for (const char* name : {"edTaisyaY", "edTaisyaM", "edTaisyaD"})
        order.push_back(field(name));
    for (QWidget* w : std::initializer_list<QWidget*>{rbZeigaku0_, rbZeigaku1_, rbFurikomi_, rbGenkin_})
        order.push_back(w);
    for (const char* name : {"edKinyu", "edKinyuF", "edSiten", "edSitenF"})
        order.push_back(field(name));
    for (QWidget* w : std::initializer_list<QWidget*>{rbFutuu_, rbTouza_, rbChochi_})
        order.push_back(w);
    for (const char* name : {"edKouzaNo", "edTesuryo"})
        order.push_back(field(name));
    for (const AmountBinding& a : kAmounts)
        if (captions_.count(a.name) && std::string_view(a.name) != "edSienkin")
            order.push_back(field(a.name));
    order.push_back(cbKoyou_);
    for (auto [box, name] : {std::pair{cbKenkou_, "edKenhoRyo"}, std::pair{cbKaigo_, "edKaigoRyo"},
                             std::pair{cbNenHoken_, "edKoseiRyo"}, std::pair{cbNenKikin_, "edKakekin"}}) {
        order.push_back(box);
        order.push_back(field(name));
        if (box == cbKenkou_)
            order.push_back(field("edSienkin"));
    }
    order.push_back(sbAutoSet_);
    order.push_back(ok);
    order.push_back(cancel);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    installDialogKeys(this);

    // The calculator writes into the amount field that has the focus; any
    // other field takes it away.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !isAncestorOf(now))
            return; // a message or the calculator itself
        auto* f = qobject_cast<QLineEdit*>(now);
        calculatorField_ = f && f->property("tag").toInt() > 20 ? f : nullptr;
        sbCalculator_->setEnabled(calculatorField_ != nullptr);
    });
}

QLineEdit* TfmMembEdit::field(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

QLineEdit* TfmMembEdit::text(const char* name, int maxBytes) {
    auto* f = new QLineEdit(this);
    f->setObjectName(QString::fromLatin1(name));
    installTextLimit(f, maxBytes);
    return f;
}

QLineEdit* TfmMembEdit::amount(const char* name, int tag) {
    auto* f = new QLineEdit(this);
    f->setObjectName(QString::fromLatin1(name));
    // Typed amounts take the digits the format allows (six or seven); the
    // formatted amount with its separators is wider and widens the field
    // until the text is short again.
    const int typing = tag == 70 ? 6 : tag == 90 ? 7 : tag / 10;
    f->setMaxLength(typing);
    f->setProperty("tag", tag);
    rules_.push_back(NumericFieldRules::install(
        f, tag, QString(), [tag](double v) { return amountText(tag, static_cast<std::int64_t>(v)); }, ctx_.settings,
        messages_));
    connect(f, &QLineEdit::textEdited, f, [f, typing](const QString& s) {
        if (s.size() < 3)
            f->setMaxLength(typing);
    });
    return f;
}

void TfmMembEdit::setCaptions() {
    const auto& pay = ctx_.settings.paymentNames;
    const auto& free = ctx_.settings.freeNames;
    const std::map<std::string, std::string> names = {
        {"edChingin1", pay[0]}, {"edYakuin", pay[1]},   {"edFamily", pay[2]},   {"edChingin2", pay[3]},
        {"edChingin3", pay[4]}, {"edChingin4", pay[5]}, {"edChingin5", pay[6]}, {"edKoutuhi0", pay[7]},
        {"edKoutuhi1", pay[8]}, {"edKekkin", pay[9] + toCp932("額")}, {"edChisou", pay[10] + toCp932("額")},
        {"edTeate1", free[0]},  {"edTeate2", free[1]},  {"edTeate3", free[2]},  {"edKoujo1", free[6]},
        {"edKoujo2", free[7]},  {"edKoujo3", free[8]},
    };
    for (const auto& [name, caption] : names)
        if (auto it = captions_.find(name); it != captions_.end())
            it->second->setText(fromSjis(caption));
}

void TfmMembEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setCaptions();
    load(slot_ >= 1 ? [&] {
        EmployeeBytes e;
        e.record().copyFrom(ctx_.period.employee(slot_).bytes());
        return e;
    }()
                    : newEmployeeTemplate(ctx_.dataFolder));
    PageCtrl_->setCurrentIndex(0);
    field("edSimei")->setFocus();
}

void TfmMembEdit::load(const EmployeeBytes& employee) {
    working_ = employee;
    snapshot_ = employee;
    const EmployeeRecord r = working_.record();
    for (const TextBinding& t : kTexts)
        field(t.name)->setText(fromSjis(r.get(t.field)));
    for (const AmountBinding& a : kAmounts)
        showFormatted(field(a.name), amountText(a.tag, r.get(a.field)));
    field("edKouzaNo")->setText(fromSjis(r.get(Emp::Text::AccountNumber)));
    const int category = r.get(Emp::Byte::Category);
    cbKubun_->setEditText(category >= 1 && category <= 5 ? fromUtf8(kCategoryNames[static_cast<std::size_t>(category - 1)])
                                                         : fromSjis(r.get(Emp::Text::CategoryText)));
    cbKeitai_->setCurrentIndex(std::clamp<int>(r.get(Emp::Byte::PayForm), 1, 3) - 1);
    cbSyugyo_->setCurrentIndex(std::clamp<int>(r.get(Emp::Byte::Status), 1, 3) - 1);
    const bool born = r.get(Emp::Byte::BirthYear) != 0;
    cbBirthG_->setCurrentIndex(born ? std::clamp<int>(r.get(Emp::Byte::BirthEra), 0, 4) : 0);
    field("edBirthY")->setText(born ? QString::asprintf("%2d", r.get(Emp::Byte::BirthYear)) : QString());
    field("edBirthM")->setText(born ? QString::asprintf("%2d", r.get(Emp::Byte::BirthMonth)) : QString());
    field("edBirthD")->setText(born ? QString::asprintf("%2d", r.get(Emp::Byte::BirthDay)) : QString());
    for (auto [value, era, prefix] :
         {std::tuple{r.get(Emp::Int::HiredOn), cbNyusyaG_, "edNyusya"},
          std::tuple{r.get(Emp::Int::LeftOn), cbTaisyaG_, "edTaisya"}}) {
        const TypedDate typed = typedServiceDate(value);
        era->setCurrentIndex(typed.era);
        const auto two = [&](int v) {
            return typed.era != 0 ? QString::asprintf("%2d", v) : QString();
        };
        field((std::string(prefix) + "Y").c_str())->setText(two(typed.year));
        field((std::string(prefix) + "M").c_str())->setText(two(typed.month));
        field((std::string(prefix) + "D").c_str())->setText(two(typed.day));
    }
    (r.get(Emp::Byte::TaxColumn) == 1 ? rbZeigaku1_ : rbZeigaku0_)->setChecked(true);
    (r.get(Emp::Byte::PaymentMethod) == 1 ? rbGenkin_ : rbFurikomi_)->setChecked(true);
    QRadioButton* accounts[] = {rbFutuu_, rbTouza_, rbChochi_};
    accounts[std::clamp<int>(r.get(Emp::Byte::AccountType), 0, 2)]->setChecked(true);
    cbKoyou_->setChecked(r.get(Emp::Byte::EmploymentInsurance));
    cbKenkou_->setChecked(r.get(Emp::Byte::HealthInsurance));
    cbKaigo_->setChecked(r.get(Emp::Byte::NursingCare));
    cbNenHoken_->setChecked(r.get(Emp::Byte::WelfarePension));
    cbNenKikin_->setChecked(r.get(Emp::Byte::PensionFund));
    snapshot_ = fromFields(); // what the fields show is the unchanged state
    applyEnabling();
    moveButtons();
}

EmployeeBytes TfmMembEdit::fromFields() const {
    EmployeeBytes e = working_;
    EmployeeRecord r = e.record();
    for (const TextBinding& t : kTexts)
        r.set(t.field, toSjis(field(t.name)->text()));
    for (const AmountBinding& a : kAmounts)
        r.set(a.field, parseAmount(toSjis(field(a.name)->text())));
    r.set(Emp::Text::AccountNumber, toSjis(field("edKouzaNo")->text()));
    const std::string category = cbKubun_->currentText().toStdString();
    int index = 0;
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i)
        if (category == kCategoryNames[i])
            index = static_cast<int>(i) + 1;
    r.set(Emp::Byte::Category, static_cast<std::uint8_t>(index));
    r.set(Emp::Text::CategoryText, toSjis(cbKubun_->currentText()));
    r.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(cbKeitai_->currentIndex() + 1));
    r.set(Emp::Byte::Status, static_cast<std::uint8_t>(cbSyugyo_->currentIndex() + 1));
    r.set(Emp::Byte::BirthEra, static_cast<std::uint8_t>(cbBirthG_->currentIndex()));
    r.set(Emp::Byte::BirthYear, static_cast<std::uint8_t>(parseAmount(toSjis(field("edBirthY")->text()))));
    r.set(Emp::Byte::BirthMonth, static_cast<std::uint8_t>(parseAmount(toSjis(field("edBirthM")->text()))));
    r.set(Emp::Byte::BirthDay, static_cast<std::uint8_t>(parseAmount(toSjis(field("edBirthD")->text()))));
    normaliseBirthDate(r);
    for (auto [target, era, prefix] : {std::tuple{Emp::Int::HiredOn, cbNyusyaG_, "edNyusya"},
                                       std::tuple{Emp::Int::LeftOn, cbTaisyaG_, "edTaisya"}}) {
        const auto typed = [&](const char* part) {
            return static_cast<int>(
                parseAmount(toSjis(field((std::string(prefix) + part).c_str())->text())));
        };
        r.set(target, serviceDateValue({era->currentIndex(), typed("Y"), typed("M"), typed("D")}));
    }
    r.set(Emp::Byte::TaxColumn, rbZeigaku1_->isChecked() ? 1 : 0);
    r.set(Emp::Byte::PaymentMethod, rbGenkin_->isChecked() ? 1 : 0);
    r.set(Emp::Byte::AccountType, rbTouza_->isChecked() ? 1 : rbChochi_->isChecked() ? 2 : 0);
    r.set(Emp::Byte::EmploymentInsurance, cbKoyou_->isChecked());
    r.set(Emp::Byte::HealthInsurance, cbKenkou_->isChecked());
    r.set(Emp::Byte::NursingCare, cbKaigo_->isChecked());
    r.set(Emp::Byte::WelfarePension, cbNenHoken_->isChecked());
    r.set(Emp::Byte::PensionFund, cbNenKikin_->isChecked());
    return e;
}

void TfmMembEdit::applyEnabling() {
    const bool health = cbKenkou_->isChecked();
    cbKaigo_->setEnabled(health);
    field("edKenhoRyo")->setEnabled(health);
    field("edSienkin")->setEnabled(health);
    captions_.at("edSienkin")->setEnabled(health);
    field("edKaigoRyo")->setEnabled(health && cbKaigo_->isChecked());
    field("edKoseiRyo")->setEnabled(cbNenHoken_->isChecked());
    field("edKakekin")->setEnabled(cbNenKikin_->isChecked());
    const bool leavePay = cbKeitai_->currentIndex() >= 1;
    field("edYukyu")->setEnabled(leavePay);
    if (auto it = captions_.find("edYukyu"); it != captions_.end())
        it->second->setEnabled(leavePay);
    const bool transfer = rbFurikomi_->isChecked();
    for (const char* name : {"edKinyu", "edKinyuF", "edSiten", "edSitenF", "edKouzaNo", "edTesuryo"})
        field(name)->setEnabled(transfer);
    for (QRadioButton* rb : {rbFutuu_, rbTouza_, rbChochi_})
        rb->setEnabled(transfer);
    sbAutoSet_->setEnabled(PageCtrl_->currentIndex() == 1);
    sbCalculator_->setEnabled(calculatorField_ != nullptr);
}

void TfmMembEdit::moveButtons() {
    sbBackData_->setEnabled(slot_ > 1);
    sbNextData_->setEnabled(slot_ >= 1 && slot_ < kSlotCount && ctx_.period.slotInUse(slot_ + 1));
}

void TfmMembEdit::checkFocusedField() {
    for (NumericFieldRules* rule : rules_)
        if (static_cast<QLineEdit*>(rule->parent())->hasFocus())
            rule->normalise();
}

void TfmMembEdit::bbOkClick() {
    checkFocusedField();
    EmployeeBytes e = fromFields();
    if (auto failure = checkEmployee(e, ctx_.period, slot_, ctx_.settings.paymentNames[0])) {
        messages_.error(failure->message);
        PageCtrl_->setCurrentIndex(failure->amountsPage ? 1 : 0);
        if (QLineEdit* f = field(failure->field.c_str()))
            f->setFocus();
        return;
    }
    const std::optional<int> stored = storeEmployee(ctx_.period, slot_, e, ctx_.newRecordId());
    if (!stored) {
        // Never lose a new employee silently.
        messages_.error("登録できる社員は80名までです。\r社員を削除してから登録して下さい。");
        return;
    }
    slot_ = *stored;
    accept();
}

void TfmMembEdit::sbBackNextDataClick(int step) {
    checkFocusedField();
    if (!(fromFields() == snapshot_)) {
        messages_.warning("データ内容に変更がある場合は出来ません。");
        return;
    }
    const int next = slot_ + step;
    if (next < 1 || next > kSlotCount || !ctx_.period.slotInUse(next))
        return;
    slot_ = next;
    EmployeeBytes e;
    e.record().copyFrom(ctx_.period.employee(slot_).bytes());
    load(e);
}

void TfmMembEdit::sbNewBaseClick() {
    checkFocusedField();
    switch (messages_.confirmWithCancel("現在の入力内容を新規作成時の基本に設定します。\r"
                                        "( ｢いいえ｣を選択すると基本設定を解除します)")) {
    case MessageAnswer::Yes:
        try {
            saveTemplate(ctx_.dataFolder, fromFields());
        } catch (const std::exception& e) {
            messages_.error(fileErrorText("新規作成時の基本を保存できませんでした。", e));
            break;
        }
        if (fmNotice_)
            fmNotice_->showMessage(this, QStringLiteral("新規作成時の基本にしました。"));
        break;
    case MessageAnswer::No:
        if (!messages_.confirm("新規作成時の基本設定を解除します。"))
            break;
        try {
            removeTemplate(ctx_.dataFolder);
        } catch (const std::exception& e) {
            messages_.error(fileErrorText("新規作成時の基本を解除できませんでした。", e));
            break;
        }
        if (slot_ < 1)
            load(newEmployeeTemplate(ctx_.dataFolder));
        if (fmNotice_)
            fmNotice_->showMessage(this, QStringLiteral("基本に設定を解除しました。"));
        break;
    default:
        break;
    }
}

void TfmMembEdit::sbAutoSetClick() {
    if (!ctx_.grades || !fmKenhoHyo_)
        return;
    if (!autoSetAsked_) {
        if (!messages_.confirm("健康保険等級表から健康･介護･厚生年金保険料と\r厚生年金基金の掛け金をセットします。"))
            return;
        autoSetAsked_ = true;
    }
    fmKenhoHyo_->setSelectedGrade(working_.record().healthGrade());
    fmKenhoHyo_->setChildSupportRate(
        ctx_.period.basicInfo().get(BasicInfo::Real::ChildSupportRate));
    if (fmKenhoHyo_->exec() != QDialog::Accepted)
        return;
    const int grade = fmKenhoHyo_->selectedGrade();
    const BasicInfo info = ctx_.period.basicInfo();
    const Premiums p = autoSetPremiums(
        *ctx_.grades, grade,
        {info.get(BasicInfo::Real::HealthRate), info.get(BasicInfo::Real::NursingRate),
         info.get(BasicInfo::Real::PensionRate), info.get(BasicInfo::Real::FundRate),
         info.get(BasicInfo::Real::ChildSupportRate)});
    showFormatted(field("edKenhoRyo"), amountText(70, p.health));
    showFormatted(field("edSienkin"), amountText(70, p.childSupport));
    showFormatted(field("edKaigoRyo"), amountText(70, p.nursing));
    showFormatted(field("edKoseiRyo"), amountText(70, p.pension));
    showFormatted(field("edKakekin"), amountText(70, p.fund));
    working_.record().setHealthGrade(static_cast<std::uint16_t>(grade));
}

void TfmMembEdit::sbCalculatorClick() {
    QLineEdit* target = calculatorField_;
    if (!target)
        return;
    TfmCalc calc(this);
    if (calc.exec() != QDialog::Accepted)
        return;
    const int tag = target->property("tag").toInt();
    showFormatted(target, amountText(tag, static_cast<std::int64_t>(std::trunc(calc.value()))));
    target->setFocus();
}

bool TfmMembEdit::eventFilter(QObject* object, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (object == cbKubun_ || object == cbKubun_->lineEdit()) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The editable combo box would keep the Enter for itself.
            focusNextField(cbKubun_);
            return true;
        }
        if (key->key() != Qt::Key_Backspace)
            return false;
        // The class list is edited with Delete; Backspace would eat the
        // chosen class from its end.
        messages_.information("この項目ではBackSpaceキーは使用できません。\rDeleteキーで編集を行って下さい。");
        return true;
    }
    if (object == field("edKouzaNo")) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextField(field("edKouzaNo"));
            return true;
        }
        return applyTypingRules(
            field("edKouzaNo"), key, [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); },
            ctx_.settings.inputOverN);
    }
    return QDialog::eventFilter(object, event);
}

} // namespace paydesk
