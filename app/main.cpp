#include "ProgramEntry.h"
#include "QtMessageBox.h"

int main(int argc, char** argv) {
    paydesk::QtMessageBox messages;
    paydesk::PaydeskApplication app(argc, argv, messages);
    return paydesk::runProgram(app, messages);
}
