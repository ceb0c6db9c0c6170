#include "TfmInpPass.h"

#include "FieldRules.h"
#include "Messages.h"
#include "Password.h"
#include "QtText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace paydesk {
namespace {

QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

QHBoxLayout* okCancel(QDialog* dialog, const QString& okText, QPushButton** ok) {
    *ok = new QPushButton(okText, dialog);
    (*ok)->setObjectName(QStringLiteral("btOk"));
    (*ok)->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), dialog);
    cancel->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(cancel);
    installDialogKeys(dialog, {*ok});
    return row;
}

} // namespace

TfmInpPass::TfmInpPass(const SettingsStore& settings, MessageBox& messages, QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages),
      edPassword_(passwordEdit(this, "edPassword")) {
    setObjectName(QStringLiteral("TfmInpPass"));
    setWindowTitle(QStringLiteral("パスワード入力"));
    setModal(true);
    stored_ = settings.listFile();
    accepted_ = stored_.empty();
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edPassword_);
    layout->addLayout(okCancel(this, QStringLiteral("ＯＫ"), &ok));
    connect(ok, &QPushButton::clicked, this, &TfmInpPass::btOkClick);
}

void TfmInpPass::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edPassword_->setFocus();
}

void TfmInpPass::btOkClick() {
    // Exact: case, width and blanks all count.
    const std::string typed = toSjis(edPassword_->text());
    accepted_ = passwordMatches(stored_, typed);
    if (!accepted_) {
        messages_.error("パスワードが違います");
        edPassword_->selectAll();
        edPassword_->setFocus();
        return;
    }
    // A password still stored the old, readable way is replaced by its hash.
    if (!isHashedPassword(stored_)) {
        stored_ = hashPassword(typed);
        settings_.setListFile(stored_);
    }
    accept();
}

TfmSetPass::TfmSetPass(const SettingsStore& settings, MessageBox& messages, QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages), edPass1_(passwordEdit(this, "edPass1")),
      edPass2_(passwordEdit(this, "edPass2")) {
    setObjectName(QStringLiteral("TfmSetPass"));
    setWindowTitle(QStringLiteral("パスワード設定"));
    setModal(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("パスワード設定入力"), edPass1_);
    form->addRow(QStringLiteral("パスワード確認入力"), edPass2_);
    auto* warning = new QLabel(QStringLiteral("パスワードを忘れてしまいますと、ソフトを起動する\n"
                                              "事が出来なくなってしまいますので御注意下さい。"),
                               this);
    warning->setFrameShape(QFrame::Box);
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(warning);
    layout->addLayout(okCancel(this, QStringLiteral("パスワード設定"), &ok));
    connect(ok, &QPushButton::clicked, this, &TfmSetPass::btOkClick);
}

void TfmSetPass::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edPass1_->clear();
    edPass2_->clear();
    edPass1_->setFocus();
}

void TfmSetPass::btOkClick() {
    if (edPass1_->text() != edPass2_->text()) {
        messages_.error("パスワードの設定入力と確認入力が異なっています。");
        return;
    }
    const bool clearing = edPass1_->text().isEmpty();
    if (!messages_.confirm(clearing ? "パスワード設定を解除しますか？" : "パスワードを設定しますか？"))
        return;
    settings_.setListFile(hashPassword(toSjis(edPass1_->text())));
    messages_.information(clearing ? "パスワード設定を解除しました。" : "パスワードを設定しました。");
    accept();
}

} // namespace paydesk
