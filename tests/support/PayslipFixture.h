#pragma once

#include "Codec.h"
#include "Payslip.h"
#include "PayslipLayout.h"
#include "Records.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"

#include <string>

// A small March 令和8 salary period of three employees for the payslip tests.
namespace paydesk::test {

struct PayslipFixture {
    PeriodBlock period;
    FileHeader header;
    SettingsRecord settings = SettingsRecord::defaults();
    PayslipLayout layout; // the salary defaults, applied
    int currentPeriod = 3;

    PayslipFixture() {
        using Emp = EmployeeRecord;
        BasicInfo info = period.basicInfo();
        info.setCompanyName(sj("株式会社みどり商会"));
        info.set(BasicInfo::Int::Payday, 25);

        struct Person {
            const char* id;
            const char* name;
            const char* dept;
            int category;
            int payForm;
            int cash;
            int dependents;
            int basic;
            int total;
            int deductions;
        };
        const Person people[] = {
            {"260105_090000", "山田　太郎", "総務部", 2, 1, 0, 2, 300000, 352000, 63250},
            {"260105_090100", "鈴木　花子", "", 4, 3, 1, 0, 96000, 101000, 9500},
            {"260105_090200", "佐藤　次郎", "製造部", 3, 2, 0, 1, 180000, 187500, 21800},
        };
        int slot = 1;
        for (const Person& p : people) {
            Emp e = period.employee(slot);
            e.set(Emp::Text::RecordId, p.id);
            e.set(Emp::Text::Name, sj(p.name));
            e.set(Emp::Text::Department, sj(p.dept));
            e.set(Emp::Byte::Category, static_cast<std::uint8_t>(p.category));
            e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(p.payForm));
            e.set(Emp::Byte::Status, 1);
            e.set(Emp::Byte::PaymentMethod, static_cast<std::uint8_t>(p.cash));
            e.set(Emp::Int::Dependents, p.dependents);

            AttendanceRecord a = period.attendance(slot);
            a.set(Attendance::ScheduledDays, 21);
            a.set(Attendance::WorkedDays, 20);
            a.set(Attendance::PaidLeaveDays, 1);
            a.set(Attendance::ScheduledHours, 168);
            a.set(Attendance::WorkedHours, 158.5);
            a.set(Attendance::OvertimeHours, 5.75);
            a.set(Attendance::LateCount, 1);
            a.set(Attendance::LateHours, 0.5);
            a.set(Attendance::PaidLeaveLeft, 9);

            PaymentRecord pay = period.payment(slot);
            pay.set(Payment::BasicPay, p.basic);
            pay.set(Payment::PositionAllowance, slot == 1 ? 20000 : 0);
            pay.set(Payment::FamilyAllowance, slot == 1 ? 10000 : 0);
            pay.set(Payment::OvertimePay, p.total - p.basic - (slot == 1 ? 40000 : 10000));
            pay.set(Payment::CommuteNonTaxable, 10000);
            pay.set(Payment::TaxableTotal, p.total - 10000);
            pay.set(Payment::Total, p.total);

            DeductionRecord ded = period.deduction(slot);
            const int social = p.deductions / 2;
            ded.set(Deduction::HealthInsurance, social / 3);
            ded.set(Deduction::WelfarePension, social - social / 3 - 500);
            ded.set(Deduction::EmploymentInsurance, 500);
            ded.set(Deduction::SocialInsuranceTotal, social);
            ded.set(Deduction::AfterSocialInsurance, p.total - 10000 - social);
            ded.set(Deduction::IncomeTax, p.deductions - social - 4000);
            ded.set(Deduction::ResidentTax, 4000);
            ded.set(Deduction::Total, p.deductions);
            ++slot;
        }
    }

    // 子育て支援金 of 414 for each employee, taken out of the welfare pension
    // premium so every total stays.
    void withChildSupport() {
        for (int slot = 1; slot <= 3; ++slot) {
            DeductionRecord ded = period.deduction(slot);
            ded.set(Deduction::ChildSupport, 414);
            ded.set(Deduction::WelfarePension, ded.get(Deduction::WelfarePension) - 414);
        }
    }

    // Net pay of the fixture's employees.
    static int net(int slot) {
        const int nets[] = {352000 - 63250, 101000 - 9500, 187500 - 21800};
        return nets[slot - 1];
    }

    report::PayslipInputs inputs(int formType) const {
        report::PayslipInputs in(period, header, settings, layout);
        in.currentPeriod = currentPeriod;
        in.era = EraYear{"令和", 8};
        in.options.formType = formType;
        in.options.date = {sj("令和 8"), " 3", "25"};
        // No earlier period stored.
        in.readStoredPeriod = [](int, PeriodBlock& b) { b = PeriodBlock{}; };
        in.options.comment = {sj("３月分の明細です。"), sj("年度末の有休消化にご協力ください。")};
        return in;
    }
};

} // namespace paydesk::test
