#pragma once

#include <QDialog>

namespace paydesk {

// A modal form with its name and caption. Forms whose contents are not
// built yet start as this, so that they exist, in their place in the
// start-up order, from the beginning.
class FormShell : public QDialog {
public:
    FormShell(const char* name, const QString& caption, QWidget* parent)
        : QDialog(parent) {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(caption);
        setModal(true);
    }
};

} // namespace paydesk
