#pragma once

#include "PayslipLayoutForm.h"

namespace paydesk {

// The bonus payslip item layout: payments, deductions and other items.
class TfmPrnFormS : public PayslipLayoutForm {
public:
    TfmPrnFormS(PayslipLayout& layout, const SettingsStore& settings, const SettingsRecord& names,
                MessageBox& messages, QWidget* parent = nullptr)
        : PayslipLayoutForm(PayslipLayout::Kind::Bonus, layout, settings, names, messages, parent) {}
};

} // namespace paydesk
