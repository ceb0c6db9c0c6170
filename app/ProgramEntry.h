#pragma once

#include <QApplication>

namespace paydesk {

class MessageBox;

// The application object: an error that escapes an event handler (a failed
// file read or write) is shown in the default error box and the operation
// it interrupted is abandoned, instead of ending the program.
class PaydeskApplication : public QApplication {
public:
    PaydeskApplication(int& argc, char** argv, MessageBox& messages);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageBox& messages_;
};

// Shows the text of an error that reached the top of an operation.
void showDefaultError(MessageBox& messages, const char* what);

// The program: refuses a second instance, checks the settings folder,
// creates every form and runs the message loop. Returns the exit code.
int runProgram(QApplication& app, MessageBox& messages);

} // namespace paydesk
