#include "ListRows.h"

#include "Codec.h"
#include "ItemBinding.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace paydesk::report {
namespace {

ListRow item(ItemGroup group, const char* utf8) {
    return {ListRow::Kind::Item, group, toCp932(utf8)};
}

} // namespace

const std::array<ListRow, kListRows>& listRows() {
    static const std::array<ListRow, kListRows> rows = [] {
        const ItemGroup P = ItemGroup::Payment, D = ItemGroup::Deduction;
        return std::array<ListRow, kListRows>{item(P, "F基本給"),
                                              item(P, "F役職手当"),
                                              item(P, "F家族手当"),
                                              item(P, "F固定手当１"),
                                              item(P, "F固定手当２"),
                                              item(P, "F固定手当３"),
                                              item(P, "F普通残業手当"),
                                              item(P, "F深夜残業手当"),
                                              item(P, "F休日普通残業"),
                                              item(P, "F休日深夜残業"),
                                              item(P, "F非課税通勤費"),
                                              item(P, "F課税通勤費"),
                                              item(P, "F欠勤控除"),
                                              item(P, "F遅刻早退控除"),
                                              item(P, "V変動手当１"),
                                              item(P, "V変動手当２"),
                                              item(P, "V変動手当３"),
                                              item(P, "F課税支給合計"),
                                              ListRow{ListRow::Kind::PaymentTotal, P, {}},
                                              item(D, "F健康保険料"),
                                              item(D, "F介護保険料"),
                                              item(D, "F厚生年金保険"),
                                              item(D, "F厚生年金基金"),
                                              item(D, "F雇用保険料"),
                                              item(D, "F子育て支援金"),
                                              item(D, "F社会保険料計"),
                                              item(D, "F社保控除後計"),
                                              item(D, "F所得税"),
                                              item(D, "F住民税"),
                                              item(D, "F年調過不足"),
                                              item(D, "F固定控除１"),
                                              item(D, "F固定控除２"),
                                              item(D, "F固定控除３"),
                                              item(D, "V変動控除１"),
                                              item(D, "V変動控除２"),
                                              item(D, "V変動控除３"),
                                              ListRow{ListRow::Kind::DeductionTotal, D, {}},
                                              ListRow{ListRow::Kind::InsurableTotal, D, {}},
                                              ListRow{ListRow::Kind::NetPay, D, {}}};
    }();
    return rows;
}

int listRowIndex(ListRow::Kind kind) {
    for (std::size_t i = 0; i < listRows().size(); ++i)
        if (listRows()[i].kind == kind)
            return static_cast<int>(i);
    throw std::logic_error("no such list row");
}

std::string rowLabel(const ListRow& row, const SettingsRecord& settings) {
    switch (row.kind) {
    case ListRow::Kind::Item:
        return displayName(row.group, row.code, settings);
    case ListRow::Kind::PaymentTotal:
        return sj("支給項目合計");
    case ListRow::Kind::DeductionTotal:
        return sj("控除項目合計");
    case ListRow::Kind::InsurableTotal:
        return sj("社保算定合計");
    case ListRow::Kind::NetPay:
        break;
    }
    return sj("差引支給額");
}

std::int64_t listNetPay(const PeriodBlock& period, int slot) {
    const PaymentRecord pay = period.payment(slot);
    return std::int64_t{pay.get(Payment::Total)} - period.deduction(slot).get(Deduction::Total) +
           pay.get(Payment::Other1) + pay.get(Payment::Other2) + pay.get(Payment::Other3);
}

RowValues rowValues(const PeriodBlock& period, int slot) {
    // The bindings are looked up once: the ledger reads 15 periods per page.
    static const std::vector<std::optional<ItemBinding>> bindings = [] {
        std::vector<std::optional<ItemBinding>> b;
        for (const ListRow& row : listRows())
            b.push_back(row.kind == ListRow::Kind::Item ? ItemBinding::of(row.group, row.code)
                                                        : std::nullopt);
        return b;
    }();
    RowValues v{};
    for (std::size_t i = 0; i < listRows().size(); ++i) {
        const ListRow& row = listRows()[i];
        switch (row.kind) {
        case ListRow::Kind::Item:
            if (!bindings[i])
                throw std::logic_error("list row without a record field");
            v[i] = static_cast<std::int64_t>(bindings[i]->read(period, slot));
            break;
        case ListRow::Kind::PaymentTotal:
            v[i] = period.payment(slot).get(Payment::Total);
            break;
        case ListRow::Kind::DeductionTotal:
            v[i] = period.deduction(slot).get(Deduction::Total);
            break;
        case ListRow::Kind::InsurableTotal:
            v[i] = period.deduction(slot).get(Deduction::InsurablePay);
            break;
        case ListRow::Kind::NetPay:
            v[i] = listNetPay(period, slot);
            break;
        }
    }
    return v;
}

std::vector<int> packedSlotsWhere(const PeriodBlock& period,
                                  const std::function<bool(const EmployeeRecord&)>& pred) {
    std::vector<int> slots;
    for (int s = 1; s <= kSlotCount && period.slotInUse(s); ++s)
        if (pred(period.employee(s)))
            slots.push_back(s);
    return slots;
}

int slotOfRecordId(const PeriodBlock& period, const std::string& recordId) {
    int found = 0;
    for (int s = 1; s <= kSlotCount; ++s)
        if (period.employee(s).get(EmployeeRecord::Text::RecordId) == recordId)
            found = s;
    return found;
}

std::string ledgerPeriodLabel(int period, const SettingsRecord& settings) {
    static const char* const labels[] = {"１月給与", "２月給与", "３月給与", "４月給与", "５月給与",
                                         "６月給与", "７月給与", "８月給与", "９月給与", "10月給与",
                                         "11月給与", "12月給与", "夏期賞与", "冬期賞与"};
    if (period >= 1 && period <= 14)
        return sj(labels[period - 1]);
    return settings.tokuSyoyo.empty() ? sj("臨時賞与") : settings.tokuSyoyo;
}

LedgerData ledgerData(const std::string& recordId, const StoredPeriodReader& read) {
    LedgerData d;
    if (recordId.empty())
        return d; // an empty ID would match every free slot
    auto block = std::make_unique<PeriodBlock>();
    for (int p = 1; p <= 15; ++p) {
        read(p, *block);
        if (const int slot = slotOfRecordId(*block, recordId))
            d.periods[static_cast<std::size_t>(p - 1)] = rowValues(*block, slot);
        for (std::size_t i = 0; i < d.totals.size(); ++i)
            d.totals[i] += d.periods[static_cast<std::size_t>(p - 1)][i];
    }
    return d;
}

} // namespace paydesk::report
