#include "QtMessageBox.h"

#include "QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace paydesk {

MessageAnswer QtMessageBox::show(MessageKind kind, std::string_view text, MessageButtons buttons,
                                 std::string_view caption) {
    QMessageBox box(QApplication::activeWindow());
    struct Look {
        QMessageBox::Icon icon;
        const char* title;
    };
    static const Look looks[] = {{QMessageBox::Critical, "エラー"},
                                 {QMessageBox::Warning, "警告"},
                                 {QMessageBox::Information, "情報"},
                                 {QMessageBox::Question, "確認"}};
    const Look& look = looks[static_cast<int>(kind)];
    box.setIcon(look.icon);
    box.setWindowTitle(caption.empty() ? QString::fromUtf8(look.title) : fromUtf8(caption));
    box.setText(fromUtf8(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));

    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (buttons) {
    case MessageButtons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        break;
    case MessageButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(cancel);
        break;
    case MessageButtons::YesNoCancel:
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        [[fallthrough]];
    case MessageButtons::YesNo:
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel ? cancel : no);
        break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return MessageAnswer::Yes;
    if (clicked && clicked == no)
        return MessageAnswer::No;
    if (clicked && clicked == ok)
        return MessageAnswer::Ok;
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return cancel ? MessageAnswer::Cancel : MessageAnswer::No;
}

} // namespace paydesk

namespace paydesk {

void QtMessageBox::beep() { QApplication::beep(); }

} // namespace paydesk
