#include "ProgramEntry.h"

#include "AppContext.h"
#include "AppForms.h"
#include "Messages.h"
#include "PeriodText.h"
#include "QtText.h"
#include "SingleInstance.h"
#include "TfmMain.h"

#include <exception>

namespace paydesk {

PaydeskApplication::PaydeskApplication(int& argc, char** argv, MessageBox& messages)
    : QApplication(argc, argv), messages_(messages) {
    setApplicationName(QStringLiteral("Paydesk3"));
}

bool PaydeskApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showDefaultError(messages_, e.what());
    }
    return false;
}

void showDefaultError(MessageBox& messages, const char* what) {
    messages.error(std::string("処理を中止しました。\r") + what);
}

int runProgram(QApplication& app, MessageBox& messages) {
    SingleInstance instance(SingleInstance::defaultName());
    if (!instance.claim()) {
        messages.show(MessageKind::Information, "このプログラムは二重起動できません。",
                      MessageButtons::Ok, kApplicationTitle);
        instance.askRunningInstanceToRaise();
        return 0;
    }

    AppContext ctx(SettingsStore::forCurrentUser());
    if (!ctx.settings.startupCheck(messages))
        return 1;

    try {
        AppForms forms(ctx, messages);
        if (forms.fmMain->terminated())
            return 1;
        QObject::connect(&instance, &SingleInstance::raiseRequested, forms.fmMain.get(),
                         &TfmMain::restoreAndRaise);
        forms.fmMain->show();
        return app.exec();
    } catch (const std::exception& e) {
        showDefaultError(messages, e.what());
        return 1;
    }
}

} // namespace paydesk
