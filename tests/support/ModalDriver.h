#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace paydesk::test {

// Acts on the next modal dialog once it is shown: the action runs from the
// dialog's own event loop, as an operator's click would.
inline void onNextModal(std::function<void(QDialog*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

// Acts on the next modal dialog of the given object name, whatever others
// come and go before it. Like an operator, it gives the dialog a moment to
// finish showing (its activation runs) before acting.
inline void onModal(const QString& name, std::function<void(QDialog*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, name] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == name && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QTimer::singleShot(30, dialog, [action, dialog] { action(dialog); });
        }
    });
    timer->start();
}

inline void acceptNextModal() {
    onNextModal([](QDialog* d) { d->accept(); });
}
inline void rejectNextModal() {
    onNextModal([](QDialog* d) { d->reject(); });
}

} // namespace paydesk::test
