#pragma once

#include "ConfigSettings.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <array>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace paydesk {

struct AppContext;
class MessageBox;
class NumericFieldRules;

// The common settings form. Creating it loads the settings record, so every
// form created after it and every window event sees the settings.
class TfmConfig : public QDialog {
    Q_OBJECT
public:
    TfmConfig(AppContext& ctx, MessageBox& messages, QWidget* parent = nullptr);

    // Shows the rate list (set by the main window once the forms exist).
    void setRateChooser(std::function<std::optional<double>()> chooser) { chooseRate_ = std::move(chooser); }
    void setPasswordForm(QDialog* form) { passwordForm_ = form; }

    void FormShow();
    void btSysSaveClick();
    bool FormCloseQuery();
    void btDefaultClick(int page);
    void reject() override;

    // The values as the fields hold them.
    ConfigValues values() const;
    QLineEdit* field(const QString& name) const;
    QTabWidget* pages() const { return PageCtrl_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void showValues(const ConfigValues& v);
    QLineEdit* numeric(const char* name, int code, const QString& allowed);
    QLineEdit* text(const char* name, int maxBytes);

    AppContext& ctx_;
    MessageBox& messages_;
    QTabWidget* PageCtrl_;
    ConfigValues shown_;
    std::function<std::optional<double>()> chooseRate_;
    QDialog* passwordForm_ = nullptr;

    QLineEdit* edSyamei_;
    QLineEdit* edSikyubi_;
    QCheckBox* cbSikyubi_;
    QLineEdit* edJikanD_;
    QLineEdit* edKenRitu_;
    QLineEdit* edKaiRitu_;
    QLineEdit* edNenRitu_;
    QLineEdit* edKknRitu_;
    QLineEdit* edSienRitu_; // 子ども・子育て支援金
    QLineEdit* edKoyRitu_;
    QRadioButton* rbJigyo_;
    QRadioButton* rbIgai_;
    std::array<QLineEdit*, 15> edFree_{};
    std::array<QCheckBox*, 12> cbKazei_{};
    std::array<QCheckBox*, 12> cbHoken_{};
    QLineEdit* edTokuSyoyo_;
    std::array<QLineEdit*, 15> edKintai_{};
    std::array<QLineEdit*, 11> edSikyu_{};
    QRadioButton* rbTimeStyle10_;
    QRadioButton* rbTimeStyle60_;
    QRadioButton* rbSikCeil_;
    QRadioButton* rbSikRound_;
    QRadioButton* rbGenTrunc_;
    QRadioButton* rbGenRound_;
    QRadioButton* rbKouTrunc_;
    QRadioButton* rbKouRound_;
    QCheckBox* cbPrRuikei_;
    QCheckBox* cbUse2000_;
    bool checkingName_ = false;
};

} // namespace paydesk
