#pragma once

#include "PayslipLayoutForm.h"

namespace paydesk {

// The salary payslip item layout.
class TfmPrnFormK : public PayslipLayoutForm {
public:
    TfmPrnFormK(PayslipLayout& layout, const SettingsStore& settings, const SettingsRecord& names,
                MessageBox& messages, QWidget* parent = nullptr)
        : PayslipLayoutForm(PayslipLayout::Kind::Salary, layout, settings, names, messages, parent) {}
};

} // namespace paydesk
