#pragma once

#include "Calculator.h"

#include <QDialog>
#include <map>

class QLabel;
class QPushButton;

namespace paydesk {

// The on-screen calculator, created for each use. On OK the caller takes
// value().
class TfmCalc : public QDialog {
    Q_OBJECT
public:
    explicit TfmCalc(QWidget* parent = nullptr);
    double value() const { return calc_.value(); }
    QString displayText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void press(char key);

    Calculator calc_;
    QLabel* pnDisp_;
    std::map<char, QPushButton*> buttons_;
};

} // namespace paydesk
