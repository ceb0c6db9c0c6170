#pragma once

#include "ItemCatalogue.h"
#include "Records.h"
#include "SettingsStore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The item rows shared by the monthly list, the ledger and their CSV files:
// 18 payment items, the payment total, 17 deduction items, the deduction
// total, the social insurance base and the net pay, always in this order.
namespace paydesk::report {

inline constexpr int kPaymentRows = 18;
inline constexpr int kDeductionRows = 17;
inline constexpr int kListRows = kPaymentRows + 1 + kDeductionRows + 3; // 39

struct ListRow {
    enum class Kind { Item, PaymentTotal, DeductionTotal, InsurableTotal, NetPay };
    Kind kind = Kind::Item;
    ItemGroup group = ItemGroup::Payment; // of an item row
    std::string code;                     // code page 932, of an item row
    bool bold() const {
        return kind == Kind::PaymentTotal || kind == Kind::DeductionTotal || kind == Kind::NetPay;
    }
};

const std::array<ListRow, kListRows>& listRows();

// The position of the first row of a kind (0-based).
int listRowIndex(ListRow::Kind kind);

// The row's heading as printed and exported: an item's current name, code
// page 932.
std::string rowLabel(const ListRow& row, const SettingsRecord& settings);

using RowValues = std::array<std::int64_t, kListRows>;

// Payment total minus deduction total plus the three その他 amounts, which
// are paid out and taken back in one.
std::int64_t listNetPay(const PeriodBlock& period, int slot);

// The slot's values of every row in the period.
RowValues rowValues(const PeriodBlock& period, int slot);

// Employment status values.
inline constexpr int kInService = 1; // 在職
inline constexpr int kOnLeave = 2;   // 休職

// Slots 1 up to the first free one (employees are packed) that pass.
std::vector<int> packedSlotsWhere(const PeriodBlock& period,
                                  const std::function<bool(const EmployeeRecord&)>& pred);

// The slot holding this record ID in a period, the last one should it occur
// twice; 0 when none.
int slotOfRecordId(const PeriodBlock& period, const std::string& recordId);

// The column heading of a period 1..15 in the ledger: "１月給与" .. "冬期賞与"
// and the third bonus's configured name (else "臨時賞与"); code page 932.
std::string ledgerPeriodLabel(int period, const SettingsRecord& settings);

// The ledger of one employee: the values of each stored period 1..15 (zero
// where the record ID is not found) and their yearly totals.
struct LedgerData {
    std::array<RowValues, 15> periods{};
    RowValues totals{};
};

// Reads one stored period of the yearly file into the block.
using StoredPeriodReader = std::function<void(int period, PeriodBlock& block)>;

LedgerData ledgerData(const std::string& recordId, const StoredPeriodReader& read);

} // namespace paydesk::report
