#include "Records.h"

#include "Codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace paydesk {

static_assert(std::endian::native == std::endian::little,
              "the record layout is little-endian and is copied as it stands");

namespace {
template <typename T>
T load(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
template <typename T>
void store(std::span<std::uint8_t> bytes, std::size_t offset, T v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}
} // namespace

std::int32_t RecordBytes::int32At(std::size_t offset) const {
    return load<std::int32_t>(bytes_, offset);
}
void RecordBytes::setInt32At(std::size_t offset, std::int32_t value) { store(bytes_, offset, value); }
std::uint16_t RecordBytes::wordAt(std::size_t offset) const {
    return load<std::uint16_t>(bytes_, offset);
}
void RecordBytes::setWordAt(std::size_t offset, std::uint16_t value) { store(bytes_, offset, value); }
double RecordBytes::doubleAt(std::size_t offset) const { return load<double>(bytes_, offset); }
void RecordBytes::setDoubleAt(std::size_t offset, double value) { store(bytes_, offset, value); }

std::string RecordBytes::textAt(TextField field) const {
    // A length byte beyond the capacity (a damaged file) is read as the
    // capacity, never past the field.
    std::size_t length = std::min<std::size_t>(bytes_[field.offset], field.capacity);
    return std::string(reinterpret_cast<const char*>(bytes_.data()) + field.offset + 1, length);
}

void RecordBytes::setTextAt(TextField field, std::string_view cp932) {
    std::size_t length = byteLimitedLength(cp932, field.capacity);
    std::uint8_t* p = bytes_.data() + field.offset;
    p[0] = static_cast<std::uint8_t>(length);
    std::memcpy(p + 1, cp932.data(), length);
    std::memset(p + 1 + length, 0, field.capacity - length);
}

void RecordBytes::copyFrom(std::span<const std::uint8_t> other) {
    if (other.size() != bytes_.size())
        throw std::invalid_argument("records of different sizes");
    std::copy(other.begin(), other.end(), bytes_.begin());
}

void RecordBytes::clear() { std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0}); }

TextField EmployeeRecord::textField(Text field) {
    static constexpr TextField fields[] = {
        {0, 14},   // RecordId
        {15, 11},  // Code
        {27, 17},  // Name
        {45, 13},  // Reading
        {59, 17},  // Department
        {228, 25}, // BankName
        {254, 17}, // BankReading
        {272, 25}, // BranchName
        {298, 17}, // BranchReading
        {317, 8},  // AccountNumber
        {333, 175}, // Remarks
        {509, 12}, // CategoryText
    };
    return fields[static_cast<int>(field)];
}

std::size_t PaymentRecord::flagOffset(Payment item) {
    auto k = static_cast<std::size_t>(item);
    if (k > 16)
        throw std::out_of_range("payment item has no manual flag");
    return 116 + k;
}

std::size_t DeductionRecord::flagOffset(Deduction item) {
    auto k = static_cast<std::size_t>(item);
    // 子育て支援金 and 年調過不足 came later and took the next two flag bytes.
    if (k > 11 && k != 20 && k != 21)
        throw std::out_of_range("deduction item has no manual flag");
    return 108 + k;
}

std::span<std::uint8_t> PeriodBlock::slotPart(int slot, std::size_t offset, std::size_t size) {
    if (slot < 1 || slot > kSlotCount)
        throw std::out_of_range("employee slot must be 1..80");
    return part(offset + static_cast<std::size_t>(slot - 1) * size, size);
}

void PeriodBlock::clear() { std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0}); }

void PeriodBlock::clearEmployees() {
    std::fill(bytes_.begin() + kEmployeesOffset, bytes_.begin() + kAttendanceOffset, std::uint8_t{0});
}

void PeriodBlock::removeSlot(int slot) {
    if (slot < 1 || slot > kSlotCount)
        throw std::out_of_range("employee slot must be 1..80");
    const auto shift = [&](std::size_t offset, std::size_t size) {
        auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(offset + static_cast<std::size_t>(slot - 1) * size);
        auto end = bytes_.begin() + static_cast<std::ptrdiff_t>(offset + kSlotCount * size);
        std::copy(first + static_cast<std::ptrdiff_t>(size), end, first);
        std::fill(end - static_cast<std::ptrdiff_t>(size), end, std::uint8_t{0});
    };
    shift(kEmployeesOffset, kEmployeeSize);
    shift(kAttendanceOffset, kAttendanceSize);
    shift(kPaymentsOffset, kPaymentSize);
    shift(kDeductionsOffset, kDeductionSize);
}

void PeriodBlock::clearPeriodValues() {
    std::fill(bytes_.begin() + kAttendanceOffset, bytes_.end(), std::uint8_t{0});
}

namespace {

// Rewrites every text field so the bytes behind its length are zero.
PeriodBlock withCleanTexts(const PeriodBlock& block) {
    PeriodBlock copy = block;
    BasicInfo info = copy.basicInfo();
    info.setCompanyName(info.companyName());
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        EmployeeRecord e = copy.employee(slot);
        for (int f = 0; f <= static_cast<int>(EmployeeRecord::Text::CategoryText); ++f) {
            const auto field = static_cast<EmployeeRecord::Text>(f);
            e.set(field, e.get(field));
        }
    }
    return copy;
}

} // namespace

bool periodDataDiffers(const PeriodBlock& a, const PeriodBlock& b) {
    return withCleanTexts(a).bytes() != withCleanTexts(b).bytes();
}

} // namespace paydesk
