// The yearly data file as the loaders see it: a header, then a period's basic
// info and the four records of its first slots. What the checks let through
// is recalculated and shown.
#include "FuzzSupport.h"

#include <cstring>

using namespace paydesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FileHeader header;
    const std::size_t headerBytes = std::min(size, kFileHeaderSize);
    std::memcpy(header.bytes().data(), data, headerBytes);
    data += headerBytes;
    size -= headerBytes;
    const std::filesystem::path file = "fuzz.dat";
    try {
        validateHeader(header, file);
    } catch (const IoError&) {
        return 0;
    }
    // Basic info, then slots 1, 2, ... each as employee, attendance, payment
    // and deduction record, as far as the input goes.
    PeriodBlock block;
    auto take = [&](std::size_t offset, std::size_t length) {
        const std::size_t n = std::min(size, length);
        std::memcpy(block.bytes().data() + offset, data, n);
        data += n;
        size -= n;
    };
    take(0, kBasicInfoSize);
    for (int slot = 1; slot <= kSlotCount && size > 0; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        take(kEmployeesOffset + i * kEmployeeSize, kEmployeeSize);
        take(kAttendanceOffset + i * kAttendanceSize, kAttendanceSize);
        take(kPaymentsOffset + i * kPaymentSize, kPaymentSize);
        take(kDeductionsOffset + i * kDeductionSize, kDeductionSize);
    }
    try {
        validatePeriod(block, file, 4);
    } catch (const IoError&) {
        return 0;
    }
    fuzz::recalculate(block, header, SettingsRecord::defaults());
    return 0;
}
