#include "TfmNenchoInput.h"

#include "DialogKeys.h"
#include "FileIo.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "QtText.h"
#include "YearEndSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace paydesk {
namespace {


QString qs(const std::string& utf8) {
    return fromUtf8(utf8);
}
std::string us(const QString& s) {
    return s.trimmed().toStdString();
}

QString amountText(std::int64_t v) {
    return qs(formatAmount(0, v));
}

// Digits and separators only; an empty field is 0.
std::int64_t amountOf(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return digits.isEmpty() ? 0 : digits.toLongLong();
}

QValidator* amountValidator(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]{0,13}")),
                                           parent);
}

// The relatives table's individual numbers: the cell shows the mask, the
// editor the number itself.
class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(12);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}")), e));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::UserRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const QString number = static_cast<QLineEdit*>(editor)->text();
        model->setData(index, number, Qt::UserRole);
        model->setData(index, qs(maskIndividualNumber(number.toStdString())), Qt::DisplayRole);
    }
};

const std::initializer_list<const char*> kDisabilities{"なし", "一般の障害者", "特別障害者",
                                                       "同居特別障害者"};
const std::initializer_list<const char*> kNonResidents{"居住者", "非居住者(留学)",
                                                       "非居住者(障害者)", "非居住者(送金)"};

QComboBox* comboOf(QWidget* parent, std::initializer_list<const char*> items) {
    auto* c = new QComboBox(parent);
    for (const char* item : items)
        c->addItem(QString::fromUtf8(item));
    return c;
}

QWidget* pageWith(QTabWidget* pages, const char* name, const char* caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, QString::fromUtf8(caption));
    return page;
}

} // namespace

IndividualNumberEdit::IndividualNumberEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(12);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9*]{0,12}")), this));
}

QString IndividualNumberEdit::number() const {
    return hasFocus() ? text() : number_;
}

void IndividualNumberEdit::setNumber(const QString& digits) {
    number_ = digits;
    setText(hasFocus() ? digits : qs(maskIndividualNumber(digits.toStdString())));
}

void IndividualNumberEdit::focusInEvent(QFocusEvent* event) {
    setText(number_);
    QLineEdit::focusInEvent(event);
}

void IndividualNumberEdit::focusOutEvent(QFocusEvent* event) {
    number_ = text();
    setText(qs(maskIndividualNumber(number_.toStdString())));
    QLineEdit::focusOutEvent(event);
}

QLineEdit* TfmNenchoInput::amount(const char* name,
                                  std::function<std::int64_t&(EmployeeDeclarations&)> member) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    e->setValidator(amountValidator(e));
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setMaximumWidth(140);
    bindings_.push_back(
        {e,
         [e, member](const EmployeeDeclarations& d) {
             e->setText(amountText(member(const_cast<EmployeeDeclarations&>(d))));
         },
         [e, member](EmployeeDeclarations& d) { member(d) = amountOf(e->text()); }});
    return e;
}

QLineEdit* TfmNenchoInput::text(const char* name,
                                std::function<std::string&(EmployeeDeclarations&)> member) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    bindings_.push_back({e,
                         [e, member](const EmployeeDeclarations& d) {
                             e->setText(qs(member(const_cast<EmployeeDeclarations&>(d))));
                         },
                         [e, member](EmployeeDeclarations& d) { member(d) = us(e->text()); }});
    return e;
}

QLineEdit* TfmNenchoInput::date(const char* name,
                                std::function<std::optional<Date>&(EmployeeDeclarations&)> member) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(QStringLiteral("2026-05-10"));
    e->setMaximumWidth(120);
    bindings_.push_back(
        {e,
         [e, member](const EmployeeDeclarations& d) {
             e->setText(qs(formatIsoDate(member(const_cast<EmployeeDeclarations&>(d)))));
         },
         [e, member](EmployeeDeclarations& d) { member(d) = parseIsoDate(us(e->text())); }});
    return e;
}

QCheckBox* TfmNenchoInput::check(const char* name, const char* caption,
                                 std::function<bool&(EmployeeDeclarations&)> member) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), this);
    c->setObjectName(QString::fromLatin1(name));
    bindings_.push_back({c,
                         [c, member](const EmployeeDeclarations& d) {
                             c->setChecked(member(const_cast<EmployeeDeclarations&>(d)));
                         },
                         [c, member](EmployeeDeclarations& d) { member(d) = c->isChecked(); }});
    return c;
}

QComboBox* TfmNenchoInput::choice(const char* name, std::initializer_list<const char*> items,
                                  std::function<int(const EmployeeDeclarations&)> get,
                                  std::function<void(EmployeeDeclarations&, int)> set) {
    QComboBox* c = comboOf(this, items);
    c->setObjectName(QString::fromLatin1(name));
    bindings_.push_back({c, [c, get](const EmployeeDeclarations& d) { c->setCurrentIndex(get(d)); },
                         [c, set](EmployeeDeclarations& d) { set(d, c->currentIndex()); }});
    return c;
}

TfmNenchoInput::TfmNenchoInput(MessageBox& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), pages_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("TfmNenchoInput"));
    setWindowTitle(QStringLiteral("年末調整 申告書の入力"));
    setModal(true);
    using D = EmployeeDeclarations;
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lbEmployee"));

    // 扶養控除等: the employee's own flags, the spouse, the relatives.
    QWidget* p1 = pageWith(pages_, "tsFuyou", "扶養控除等");
    auto* self = new QGroupBox(QStringLiteral("本人"), p1);
    auto* selfRow = new QGridLayout(self);
    selfRow->addWidget(check("dependentsFormFiled", "扶養控除等申告書の提出あり",
                             [](D& d) -> bool& { return d.dependentsFormFiled; }),
                       0, 0);
    selfRow->addWidget(check("householder", "世帯主", [](D& d) -> bool& { return d.householder; }),
                       0, 1);
    selfRow->addWidget(
        check("workingStudent", "勤労学生", [](D& d) -> bool& { return d.workingStudent; }), 0, 2);
    selfRow->addWidget(new QLabel(QStringLiteral("障害者"), self), 1, 0);
    selfRow->addWidget(choice(
                           "disability", {"なし", "一般の障害者", "特別障害者"},
                           [](const D& d) { return std::min(static_cast<int>(d.disability), 2); },
                           [](D& d, int i) { d.disability = static_cast<Disability>(i); }),
                       1, 1);
    selfRow->addWidget(new QLabel(QStringLiteral("寡婦・ひとり親"), self), 2, 0);
    selfRow->addWidget(choice(
                           "widowKind", {"なし", "寡婦", "ひとり親"},
                           [](const D& d) { return d.widowKind; },
                           [](D& d, int i) { d.widowKind = i; }),
                       2, 1);

    auto* spouse = new QGroupBox(QStringLiteral("源泉控除対象配偶者・同一生計配偶者"), p1);
    auto* sp = new QGridLayout(spouse);
    hasSpouse_ = new QCheckBox(QStringLiteral("配偶者あり"), spouse);
    hasSpouse_->setObjectName(QStringLiteral("spouse"));
    spouseNumber_ = new IndividualNumberEdit(spouse);
    spouseNumber_->setObjectName(QStringLiteral("spouse.individualNumber"));
    const auto spouseText = [&](const char* name) {
        auto* e = new QLineEdit(spouse);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    sp->addWidget(hasSpouse_, 0, 0);
    // Typing a spouse's name declares a spouse.
    connect(spouseText("spouse.name"), &QLineEdit::textEdited, this,
            [this] { hasSpouse_->setChecked(true); });
    sp->addWidget(new QLabel(QStringLiteral("氏名"), spouse), 1, 0);
    sp->addWidget(control("spouse.name"), 1, 1);
    sp->addWidget(new QLabel(QStringLiteral("フリガナ"), spouse), 1, 2);
    sp->addWidget(spouseText("spouse.reading"), 1, 3);
    sp->addWidget(new QLabel(QStringLiteral("生年月日"), spouse), 2, 0);
    sp->addWidget(spouseText("spouse.birthDate"), 2, 1);
    sp->addWidget(new QLabel(QStringLiteral("個人番号"), spouse), 2, 2);
    sp->addWidget(spouseNumber_, 2, 3);
    auto* spouseTogether = new QCheckBox(QStringLiteral("同居"), spouse);
    spouseTogether->setObjectName(QStringLiteral("spouse.livingTogether"));
    sp->addWidget(spouseTogether, 3, 0);
    QComboBox* spouseDisability = comboOf(spouse, kDisabilities);
    spouseDisability->setObjectName(QStringLiteral("spouse.disability"));
    auto* spouseFlags = new QHBoxLayout;
    spouseFlags->addWidget(new QLabel(QStringLiteral("障害者"), spouse));
    spouseFlags->addWidget(spouseDisability);
    spouseFlags->addStretch();
    sp->addLayout(spouseFlags, 3, 1);
    sp->addWidget(new QLabel(QStringLiteral("非居住者"), spouse), 3, 2);
    QComboBox* spouseAbroad = comboOf(spouse, kNonResidents);
    spouseAbroad->setObjectName(QStringLiteral("spouse.nonResident"));
    sp->addWidget(spouseAbroad, 3, 3);

    auto* family = new QGroupBox(QStringLiteral("扶養親族 (16歳未満を含む)・特定親族"), p1);
    relatives_ = new QTableWidget(0, ColumnCount, family);
    relatives_->setObjectName(QStringLiteral("relatives"));
    relatives_->setHorizontalHeaderLabels(
        {QStringLiteral("氏名"), QStringLiteral("フリガナ"), QStringLiteral("続柄"),
         QStringLiteral("生年月日"), QStringLiteral("個人番号"), QStringLiteral("給与収入"),
         QStringLiteral("その他所得"), QStringLiteral("年齢・所得・区分"), QStringLiteral("同居"),
         QStringLiteral("直系尊属"), QStringLiteral("障害者"), QStringLiteral("非居住者"),
         QStringLiteral("特定親族"), QStringLiteral("異動日")});
    relatives_->setItemDelegateForColumn(ColNumber, new NumberDelegate(relatives_));
    // Every column in view at once: the table is one line per person.
    relatives_->horizontalHeader()->setDefaultSectionSize(58);
    relatives_->horizontalHeader()->setStretchLastSection(true);
    relatives_->setWordWrap(false);
    relatives_->setColumnWidth(ColSummary, 190);
    relatives_->setColumnWidth(ColName, 80);
    relatives_->setColumnWidth(ColBirth, 82);
    relatives_->setColumnWidth(ColNumber, 96);
    relatives_->setColumnWidth(ColPay, 76);
    relatives_->setColumnWidth(ColDisability, 96);
    relatives_->setColumnWidth(ColNonResident, 110);
    relatives_->setMinimumHeight(150);
    auto* addRow = new QPushButton(QStringLiteral("行の追加"), family);
    addRow->setObjectName(QStringLiteral("btAddRelative"));
    auto* removeRow = new QPushButton(QStringLiteral("行の削除"), family);
    removeRow->setObjectName(QStringLiteral("btRemoveRelative"));
    connect(addRow, &QPushButton::clicked, this, &TfmNenchoInput::addRelativeClick);
    connect(removeRow, &QPushButton::clicked, this, &TfmNenchoInput::removeRelativeClick);
    connect(relatives_, &QTableWidget::itemChanged, this, [this] { refreshSummaries(); });
    auto* fam = new QVBoxLayout(family);
    fam->addWidget(relatives_);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(addRow);
    rowButtons->addWidget(removeRow);
    rowButtons->addStretch();
    fam->addLayout(rowButtons);
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(self);
    l1->addWidget(spouse);
    l1->addWidget(family, 1);

    // 基礎・配偶者・特定親族: the incomes that pick the bands.
    QWidget* p2 = pageWith(pages_, "tsKiso", "基礎・配偶者・特定親族");
    auto* f2 = new QFormLayout(p2);
    f2->addRow(QStringLiteral("給与以外の所得の見積額"),
               amount("otherIncome", [](D& d) -> std::int64_t& { return d.otherIncome; }));
    f2->addRow(QString(), check("incomeAdjustmentClaimed", "所得金額調整控除申告書の提出あり",
                                [](D& d) -> bool& { return d.incomeAdjustmentClaimed; }));
    auto* spousePay = new QLineEdit(p2);
    spousePay->setObjectName(QStringLiteral("spouse.payIncome"));
    auto* spouseOther = new QLineEdit(p2);
    spouseOther->setObjectName(QStringLiteral("spouse.otherIncome"));
    for (QLineEdit* e : {spousePay, spouseOther}) {
        e->setAlignment(Qt::AlignRight);
        e->setValidator(amountValidator(e));
        e->setMaximumWidth(140);
        connect(e, &QLineEdit::editingFinished, this, [this] { refreshSummaries(); });
    }
    f2->addRow(QStringLiteral("配偶者の給与収入"), spousePay);
    f2->addRow(QStringLiteral("配偶者の給与以外の所得"), spouseOther);
    spouseSummary_ = new QLabel(p2);
    spouseSummary_->setObjectName(QStringLiteral("lbSpouseSummary"));
    f2->addRow(QStringLiteral("配偶者"), spouseSummary_);
    specifiedSummary_ = new QLabel(p2);
    specifiedSummary_->setObjectName(QStringLiteral("lbSpecifiedRelatives"));
    specifiedSummary_->setWordWrap(true);
    f2->addRow(QStringLiteral("特定親族"), specifiedSummary_);
    f2->addRow(
        QString(),
        new QLabel(QStringLiteral("特定親族は扶養控除等のページの表で「特定親族」に印を付けます。"),
                   p2));

    // 保険料.
    QWidget* p3 = pageWith(pages_, "tsHoken", "保険料");
    auto* g3 = new QGridLayout(p3);
    struct AmountRow {
        const char* name;
        const char* caption;
        std::int64_t& (*member)(D&);
    };
    const AmountRow premiums[] = {
        {"insurance.newGeneralLife", "一般の生命保険料 (新)",
         [](D& d) -> std::int64_t& { return d.insurance.newGeneralLife; }},
        {"insurance.oldGeneralLife", "一般の生命保険料 (旧)",
         [](D& d) -> std::int64_t& { return d.insurance.oldGeneralLife; }},
        {"insurance.careMedical", "介護医療保険料",
         [](D& d) -> std::int64_t& { return d.insurance.careMedical; }},
        {"insurance.newPension", "個人年金保険料 (新)",
         [](D& d) -> std::int64_t& { return d.insurance.newPension; }},
        {"insurance.oldPension", "個人年金保険料 (旧)",
         [](D& d) -> std::int64_t& { return d.insurance.oldPension; }},
        {"insurance.earthquake", "地震保険料",
         [](D& d) -> std::int64_t& { return d.insurance.earthquake; }},
        {"insurance.oldLongTerm", "旧長期損害保険料",
         [](D& d) -> std::int64_t& { return d.insurance.oldLongTerm; }},
        {"insurance.declaredSocial", "申告による社会保険料",
         [](D& d) -> std::int64_t& { return d.insurance.declaredSocial; }},
        {"insurance.nationalPension", "うち国民年金保険料等",
         [](D& d) -> std::int64_t& { return d.insurance.nationalPension; }},
        {"insurance.smeMutualAid", "小規模企業共済 (中小機構)",
         [](D& d) -> std::int64_t& { return d.insurance.mutualAid.smeMutualAid; }},
        {"insurance.corporateDc", "企業型確定拠出年金",
         [](D& d) -> std::int64_t& { return d.insurance.mutualAid.corporateDc; }},
        {"insurance.individualDc", "個人型確定拠出年金",
         [](D& d) -> std::int64_t& { return d.insurance.mutualAid.individualDc; }},
        {"insurance.disabilityMutual", "心身障害者扶養共済",
         [](D& d) -> std::int64_t& { return d.insurance.mutualAid.disabilityMutual; }},
    };
    int r3 = 0;
    for (const AmountRow& a : premiums) {
        const int column = r3 < 7 ? 0 : 2;
        const int row = r3 < 7 ? r3 : r3 - 7;
        g3->addWidget(new QLabel(QString::fromUtf8(a.caption), p3), row, column);
        g3->addWidget(amount(a.name, a.member), row, column + 1);
        ++r3;
    }
    g3->setRowStretch(7, 1);

    // 住宅借入金.
    QWidget* p4 = pageWith(pages_, "tsJutaku", "住宅借入金");
    auto* g4 = new QGridLayout(p4);
    g4->addWidget(new QLabel(QStringLiteral("住宅借入金等特別控除額"), p4), 0, 0);
    g4->addWidget(amount("housing.credit", [](D& d) -> std::int64_t& { return d.housing.credit; }),
                  0, 1);
    g4->addWidget(new QLabel(QStringLiteral("住宅借入金等特別控除可能額"), p4), 1, 0);
    g4->addWidget(
        amount("housing.possible", [](D& d) -> std::int64_t& { return d.housing.possible; }), 1, 1);
    auto* count = new QSpinBox(p4);
    count->setObjectName(QStringLiteral("housing.count"));
    count->setRange(0, 2);
    bindings_.push_back({count, [count](const D& d) { count->setValue(d.housing.count); },
                         [count](D& d) { d.housing.count = count->value(); }});
    g4->addWidget(new QLabel(QStringLiteral("適用数"), p4), 2, 0);
    g4->addWidget(count, 2, 1);
    for (int i = 0; i < 2; ++i) {
        const auto residence = [i](D& d) -> HousingResidence& {
            if (d.housing.residences.size() <= static_cast<std::size_t>(i))
                d.housing.residences.resize(static_cast<std::size_t>(i) + 1);
            return d.housing.residences[static_cast<std::size_t>(i)];
        };
        const std::string prefix = i == 0 ? "housing." : "housing.2.";
        auto* box = new QGroupBox(QStringLiteral("居住 %1回目").arg(i + 1), p4);
        auto* f = new QFormLayout(box);
        f->addRow(QStringLiteral("居住開始年月日"),
                  date((prefix + "moveIn").c_str(),
                       [residence](D& d) -> std::optional<Date>& { return residence(d).moveIn; }));
        f->addRow(QStringLiteral("区分 (住・認・震)"),
                  text((prefix + "kind").c_str(),
                       [residence](D& d) -> std::string& { return residence(d).kind; }));
        f->addRow(QStringLiteral("年末残高"),
                  amount((prefix + "yearEndBalance").c_str(), [residence](D& d) -> std::int64_t& {
                      return residence(d).yearEndBalance;
                  }));
        g4->addWidget(box, 3 + i, 0, 1, 2);
    }
    g4->setRowStretch(5, 1);

    // 前職.
    QWidget* p5 = pageWith(pages_, "tsZensyoku", "前職");
    auto* f5 = new QFormLayout(p5);
    f5->addRow(QString(), check("previous.present", "前職分の源泉徴収票あり",
                                [](D& d) -> bool& { return d.previous.present; }));
    // A mid-year joiner without an earlier payer is adjusted without a slip.
    f5->addRow(QString(), check("previous.none",
                                "今年はほかに給与の支払なし（前職の源泉徴収票なしで年末調整）",
                                [](D& d) -> bool& { return d.previous.none; }));
    f5->addRow(QStringLiteral("支払者の名称"),
               text("previous.name", [](D& d) -> std::string& { return d.previous.name; }));
    f5->addRow(QStringLiteral("支払者の所在地"),
               text("previous.address", [](D& d) -> std::string& { return d.previous.address; }));
    f5->addRow(
        QStringLiteral("退職年月日"),
        date("previous.leftOn", [](D& d) -> std::optional<Date>& { return d.previous.leftOn; }));
    f5->addRow(QStringLiteral("支払金額"),
               amount("previous.pay", [](D& d) -> std::int64_t& { return d.previous.pay; }));
    f5->addRow(QStringLiteral("社会保険料等の金額"),
               amount("previous.socialInsurance",
                      [](D& d) -> std::int64_t& { return d.previous.socialInsurance; }));
    f5->addRow(
        QStringLiteral("うち小規模企業共済等掛金"),
        amount("previous.mutualAid", [](D& d) -> std::int64_t& { return d.previous.mutualAid; }));
    f5->addRow(
        QStringLiteral("源泉徴収税額"),
        amount("previous.withheld", [](D& d) -> std::int64_t& { return d.previous.withheld; }));

    // 住所 and the settlement.
    QWidget* p6 = pageWith(pages_, "tsJusyo", "住所・精算");
    auto* f6 = new QFormLayout(p6);
    QLineEdit* address =
        text("addressOnJan1", [](D& d) -> std::string& { return d.addressOnJan1; });
    address->setMinimumWidth(360);
    f6->addRow(QStringLiteral("翌年1月1日の住所"), address);
    QLineEdit* municipality =
        text("municipalityCode", [](D& d) -> std::string& { return d.municipalityCode; });
    municipality->setMaxLength(6);
    municipality->setMaximumWidth(100);
    f6->addRow(QStringLiteral("地方公共団体コード"), municipality);
    ownNumber_ = new IndividualNumberEdit(p6);
    ownNumber_->setObjectName(QStringLiteral("individualNumber"));
    ownNumber_->setMaximumWidth(140);
    f6->addRow(QStringLiteral("個人番号"), ownNumber_);
    f6->addRow(QStringLiteral("入社年月日"),
               date("hiredOn", [](D& d) -> std::optional<Date>& { return d.hiredOn; }));
    f6->addRow(QStringLiteral("退職年月日"),
               date("leftOn", [](D& d) -> std::optional<Date>& { return d.leftOn; }));
    f6->addRow(QString(),
               check("adjust", "年末調整をする", [](D& d) -> bool& { return d.adjust; }));
    f6->addRow(QStringLiteral("しない理由"),
               text("notAdjustedWhy", [](D& d) -> std::string& { return d.notAdjustedWhy; }));
    auto* period = new QSpinBox(p6);
    period->setObjectName(QStringLiteral("settlementPeriod"));
    period->setRange(0, 15);
    period->setMaximumWidth(240);
    period->setSpecialValueText(QStringLiteral("給与計算の外で精算"));
    period->setSuffix(QStringLiteral(" (1〜12月, 13〜15賞与)"));
    bindings_.push_back({period, [period](const D& d) { period->setValue(d.settlementPeriod); },
                         [period](D& d) { d.settlementPeriod = period->value(); }});
    f6->addRow(QStringLiteral("過不足を精算する月"), period);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bbOk"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("bbCancel"));
    connect(ok, &QPushButton::clicked, this, &TfmNenchoInput::bbOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    // The kinds shown depend on every page: they are brought up to date
    // whenever another page is shown.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { refreshSummaries(); });
    installDialogKeys(this, {});
    resize(1100, 660);
}

QWidget* TfmNenchoInput::control(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name));
}

void TfmNenchoInput::edit(YearEndSession& session, const std::string& recordId,
                          const QString& employeeName) {
    session_ = &session;
    recordId_ = recordId;
    EmployeeDeclarations d;
    d.recordId = recordId;
    if (auto it = session.data().employees.find(recordId); it != session.data().employees.end())
        d = it->second;
    base_ = d;
    caption_->setText(QStringLiteral("%1 (%2年分)").arg(employeeName).arg(session.taxYear()));
    pages_->setCurrentIndex(0);
    load(d);
}

void TfmNenchoInput::load(const EmployeeDeclarations& d) {
    filling_ = true;
    for (const Binding& b : bindings_)
        b.load(d);
    ownNumber_->setNumber(qs(d.individualNumber));
    const Relative spouse = d.spouse.value_or(Relative{});
    hasSpouse_->setChecked(d.spouse.has_value());
    static_cast<QLineEdit*>(control("spouse.name"))->setText(qs(spouse.name));
    static_cast<QLineEdit*>(control("spouse.reading"))->setText(qs(spouse.reading));
    static_cast<QLineEdit*>(control("spouse.birthDate"))
        ->setText(qs(formatIsoDate(spouse.birthDate)));
    spouseNumber_->setNumber(qs(spouse.individualNumber));
    static_cast<QCheckBox*>(control("spouse.livingTogether"))->setChecked(spouse.livingTogether);
    static_cast<QComboBox*>(control("spouse.disability"))
        ->setCurrentIndex(static_cast<int>(spouse.disability));
    static_cast<QComboBox*>(control("spouse.nonResident"))
        ->setCurrentIndex(static_cast<int>(spouse.nonResident));
    static_cast<QLineEdit*>(control("spouse.payIncome"))->setText(amountText(spouse.payIncome));
    static_cast<QLineEdit*>(control("spouse.otherIncome"))->setText(amountText(spouse.otherIncome));
    relatives_->setRowCount(0);
    for (const Relative& r : d.relatives) {
        relatives_->insertRow(relatives_->rowCount());
        fillRelativeRow(relatives_->rowCount() - 1, r);
    }
    filling_ = false;
    refreshSummaries();
}

void TfmNenchoInput::fillRelativeRow(int row, const Relative& r) {
    const bool wasFilling = filling_;
    filling_ = true;
    const auto cell = [&](int column, const std::string& text) {
        relatives_->setItem(row, column, new QTableWidgetItem(qs(text)));
    };
    const auto flag = [&](int column, bool on) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        relatives_->setItem(row, column, item);
    };
    cell(ColName, r.name);
    cell(ColReading, r.reading);
    cell(ColRelation, r.relation);
    cell(ColBirth, formatIsoDate(r.birthDate));
    auto* number = new QTableWidgetItem(qs(maskIndividualNumber(r.individualNumber)));
    number->setData(Qt::UserRole, qs(r.individualNumber));
    relatives_->setItem(row, ColNumber, number);
    cell(ColPay, formatAmount(0, r.payIncome));
    cell(ColOther, formatAmount(0, r.otherIncome));
    relatives_->item(row, ColPay)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    relatives_->item(row, ColOther)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    flag(ColTogether, r.livingTogether);
    flag(ColLineal, r.linealAscendant);
    QComboBox* disability = comboOf(relatives_, kDisabilities);
    disability->setCurrentIndex(static_cast<int>(r.disability));
    relatives_->setCellWidget(row, ColDisability, disability);
    QComboBox* abroad = comboOf(relatives_, kNonResidents);
    abroad->setCurrentIndex(static_cast<int>(r.nonResident));
    relatives_->setCellWidget(row, ColNonResident, abroad);
    flag(ColSpecified, r.specifiedRelative);
    cell(ColChange, formatIsoDate(r.changeDate));
    auto* summary = new QTableWidgetItem;
    summary->setFlags(Qt::ItemIsEnabled);
    relatives_->setItem(row, ColSummary, summary);
    filling_ = wasFilling;
}

Relative TfmNenchoInput::relativeOfRow(int row) const {
    const auto text = [&](int column) {
        const QTableWidgetItem* item = relatives_->item(row, column);
        return item ? us(item->text()) : std::string();
    };
    const auto on = [&](int column) {
        const QTableWidgetItem* item = relatives_->item(row, column);
        return item && item->checkState() == Qt::Checked;
    };
    const auto index = [&](int column) {
        const auto* c = qobject_cast<QComboBox*>(relatives_->cellWidget(row, column));
        return c ? c->currentIndex() : 0;
    };
    Relative r;
    r.name = text(ColName);
    r.reading = text(ColReading);
    r.relation = text(ColRelation);
    r.birthDate = parseIsoDate(text(ColBirth));
    if (const QTableWidgetItem* n = relatives_->item(row, ColNumber))
        r.individualNumber = us(n->data(Qt::UserRole).toString());
    r.payIncome = amountOf(qs(text(ColPay)));
    r.otherIncome = amountOf(qs(text(ColOther)));
    r.livingTogether = on(ColTogether);
    r.linealAscendant = on(ColLineal);
    r.disability = static_cast<Disability>(index(ColDisability));
    r.nonResident = static_cast<NonResident>(index(ColNonResident));
    r.specifiedRelative = on(ColSpecified);
    r.changeDate = parseIsoDate(text(ColChange));
    return r;
}

EmployeeDeclarations TfmNenchoInput::fromControls() const {
    EmployeeDeclarations d = base_;
    d.recordId = recordId_;
    // The residences are rebuilt from the two groups; empty ones are dropped.
    d.housing.residences.clear();
    for (const Binding& b : bindings_)
        b.store(d);
    while (!d.housing.residences.empty()) {
        const HousingResidence& last = d.housing.residences.back();
        if (last.moveIn || !last.kind.empty() || last.yearEndBalance != 0)
            break;
        d.housing.residences.pop_back();
    }
    d.individualNumber = us(ownNumber_->number());
    if (hasSpouse_->isChecked()) {
        Relative s = base_.spouse.value_or(Relative{});
        s.name = us(static_cast<QLineEdit*>(control("spouse.name"))->text());
        s.reading = us(static_cast<QLineEdit*>(control("spouse.reading"))->text());
        s.birthDate =
            parseIsoDate(us(static_cast<QLineEdit*>(control("spouse.birthDate"))->text()));
        s.individualNumber = us(spouseNumber_->number());
        s.relation = "配偶者";
        s.livingTogether = static_cast<QCheckBox*>(control("spouse.livingTogether"))->isChecked();
        s.disability = static_cast<Disability>(
            static_cast<QComboBox*>(control("spouse.disability"))->currentIndex());
        s.nonResident = static_cast<NonResident>(
            static_cast<QComboBox*>(control("spouse.nonResident"))->currentIndex());
        s.payIncome = amountOf(static_cast<QLineEdit*>(control("spouse.payIncome"))->text());
        s.otherIncome = amountOf(static_cast<QLineEdit*>(control("spouse.otherIncome"))->text());
        d.spouse = s;
    } else {
        d.spouse.reset();
    }
    d.relatives.clear();
    for (int row = 0; row < relatives_->rowCount(); ++row)
        d.relatives.push_back(relativeOfRow(row));
    return d;
}

void TfmNenchoInput::refreshSummaries() {
    if (filling_ || !session_)
        return;
    filling_ = true;
    const DeclarationEntry entry(session_->taxYear(), fromControls());
    QStringList specified;
    for (int row = 0; row < relatives_->rowCount(); ++row) {
        const Relative& r = entry.declarations().relatives[static_cast<std::size_t>(row)];
        if (QTableWidgetItem* s = relatives_->item(row, ColSummary))
            s->setText(qs(entry.summaryOf(r)));
        if (r.specifiedRelative)
            specified << qs(r.name + " " + entry.summaryOf(r));
    }
    spouseSummary_->setText(entry.declarations().spouse ? qs(entry.spouseSummary())
                                                        : QStringLiteral("なし"));
    specifiedSummary_->setText(specified.isEmpty() ? QStringLiteral("なし")
                                                   : specified.join(QLatin1Char('\n')));
    filling_ = false;
}

void TfmNenchoInput::addRelativeClick() {
    const int row = relatives_->rowCount();
    relatives_->insertRow(row);
    fillRelativeRow(row, Relative{});
    relatives_->setCurrentCell(row, ColName);
    relatives_->setFocus();
    refreshSummaries();
}

void TfmNenchoInput::removeRelativeClick() {
    const int row = relatives_->currentRow();
    if (row < 0)
        return;
    relatives_->removeRow(row);
    refreshSummaries();
}

void TfmNenchoInput::focusProblem(const DeclarationProblem& problem) {
    static const std::map<std::string, int> columns{
        {"relatives.name", ColName},
        {"relatives.birthDate", ColBirth},
        {"relatives.individualNumber", ColNumber},
        {"relatives.specifiedRelative", ColSpecified},
    };
    QWidget* target = nullptr;
    if (problem.row >= 0) {
        target = relatives_;
        const auto c = columns.find(problem.field);
        relatives_->setCurrentCell(problem.row, c == columns.end() ? ColName : c->second);
    } else {
        target = control(problem.field.c_str());
    }
    if (!target)
        return;
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->isAncestorOf(target))
            pages_->setCurrentIndex(i);
    target->setFocus();
}

void TfmNenchoInput::bbOkClick() {
    if (!session_)
        return;
    // The field being typed in counts as typed.
    if (auto* number = qobject_cast<IndividualNumberEdit*>(focusWidget()))
        number->setNumber(number->text());
    const EmployeeDeclarations d = fromControls();
    const DeclarationEntry entry(session_->taxYear(), d);
    if (const std::vector<DeclarationProblem> problems = entry.check(); !problems.empty()) {
        messages_.error(problems.front().message);
        focusProblem(problems.front());
        return;
    }
    auto& employees = session_->data().employees;
    const auto before = employees.find(recordId_);
    const std::optional<EmployeeDeclarations> previous =
        before == employees.end() ? std::nullopt
                                  : std::optional<EmployeeDeclarations>(before->second);
    employees[recordId_] = d;
    try {
        session_->saveDeclarations();
    } catch (const std::exception& e) {
        // Memory stays as the file has it.
        if (previous)
            employees[recordId_] = *previous;
        else
            employees.erase(recordId_);
        messages_.error(fileErrorText(kSaveFailed, e));
        return;
    }
    accept();
}

TfmNenchoCompany::TfmNenchoCompany(MessageBox& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("TfmNenchoCompany"));
    setWindowTitle(QStringLiteral("年末調整 会社情報"));
    setModal(true);
    auto* form = new QFormLayout;
    for (auto [name, caption] :
         {std::pair{"corporateNumber", "法人番号"}, std::pair{"name", "名称"},
          std::pair{"address", "所在地"}, std::pair{"phone", "電話番号"},
          std::pair{"taxOfficeNumber", "税務署の整理番号"}}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(320);
        form->addRow(QString::fromUtf8(caption), e);
    }
    field("corporateNumber")->setMaxLength(13);
    specialDates_ = new QCheckBox(QStringLiteral("納期の特例の承認あり"), this);
    specialDates_->setObjectName(QStringLiteral("specialPaymentDates"));
    form->addRow(QString(), specialDates_);
    municipalities_ = new QTableWidget(0, 2, this);
    municipalities_->setObjectName(QStringLiteral("municipalityNumbers"));
    municipalities_->setHorizontalHeaderLabels(
        {QStringLiteral("地方公共団体コード"), QStringLiteral("特別徴収義務者の指定番号")});
    municipalities_->horizontalHeader()->setStretchLastSection(true);
    auto* add = new QPushButton(QStringLiteral("行の追加"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        municipalities_->insertRow(municipalities_->rowCount());
        municipalities_->setCurrentCell(municipalities_->rowCount() - 1, 0);
    });
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bbOk"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(ok, &QPushButton::clicked, this, &TfmNenchoCompany::bbOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("市区町村ごとの指定番号"), this));
    layout->addWidget(municipalities_);
    layout->addLayout(buttons);
    installDialogKeys(this, {});
}

QLineEdit* TfmNenchoCompany::field(const char* name) const {
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

void TfmNenchoCompany::edit(YearEndSession& session) {
    session_ = &session;
    const EmployerYearEnd& e = session.data().employer;
    field("corporateNumber")->setText(qs(e.corporateNumber));
    field("name")->setText(qs(e.name));
    field("address")->setText(qs(e.address));
    field("phone")->setText(qs(e.phone));
    field("taxOfficeNumber")->setText(qs(e.taxOfficeNumber));
    specialDates_->setChecked(e.specialPaymentDates);
    municipalities_->setRowCount(0);
    for (const auto& [code, number] : e.municipalityNumbers) {
        const int row = municipalities_->rowCount();
        municipalities_->insertRow(row);
        municipalities_->setItem(row, 0, new QTableWidgetItem(qs(code)));
        municipalities_->setItem(row, 1, new QTableWidgetItem(qs(number)));
    }
}

void TfmNenchoCompany::bbOkClick() {
    if (!session_)
        return;
    EmployerYearEnd e = session_->data().employer;
    e.corporateNumber = us(field("corporateNumber")->text());
    e.name = us(field("name")->text());
    e.address = us(field("address")->text());
    e.phone = us(field("phone")->text());
    e.taxOfficeNumber = us(field("taxOfficeNumber")->text());
    e.specialPaymentDates = specialDates_->isChecked();
    e.municipalityNumbers.clear();
    for (int row = 0; row < municipalities_->rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem* item = municipalities_->item(row, column);
            return item ? us(item->text()) : std::string();
        };
        if (!text(0).empty() || !text(1).empty())
            e.municipalityNumbers[text(0)] = text(1);
    }
    if (const std::vector<DeclarationProblem> problems = checkEmployer(e); !problems.empty()) {
        messages_.error(problems.front().message);
        if (QLineEdit* f = field(problems.front().field.c_str()))
            f->setFocus();
        else
            municipalities_->setFocus();
        return;
    }
    const EmployerYearEnd before = session_->data().employer;
    session_->data().employer = e;
    try {
        session_->saveDeclarations();
    } catch (const std::exception& error) {
        session_->data().employer = before;
        messages_.error(fileErrorText(kSaveFailed, error));
        return;
    }
    accept();
}

} // namespace paydesk
