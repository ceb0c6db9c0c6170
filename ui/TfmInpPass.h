#pragma once

#include "SettingsStore.h"

#include <QDialog>

class QLineEdit;

namespace paydesk {

class MessageBox;

// The start-up password entry. Accepted from its creation when no password
// is stored; otherwise once the right password has been typed (any number
// of tries). Cancel leaves it refused.
class TfmInpPass : public QDialog {
    Q_OBJECT
public:
    TfmInpPass(const SettingsStore& settings, MessageBox& messages, QWidget* parent = nullptr);

    bool accepted() const { return accepted_; }
    void btOkClick();
    QLineEdit* edPassword() const { return edPassword_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const SettingsStore& settings_;
    MessageBox& messages_;
    QLineEdit* edPassword_;
    std::string stored_; // as stored: a hash, or the old form
    bool accepted_;
};

// Sets or clears the start-up password.
class TfmSetPass : public QDialog {
    Q_OBJECT
public:
    TfmSetPass(const SettingsStore& settings, MessageBox& messages, QWidget* parent = nullptr);

    void btOkClick();
    QLineEdit* edPass1() const { return edPass1_; }
    QLineEdit* edPass2() const { return edPass2_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const SettingsStore& settings_;
    MessageBox& messages_;
    QLineEdit* edPass1_;
    QLineEdit* edPass2_;
};

} // namespace paydesk
