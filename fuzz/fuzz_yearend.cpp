// The year-end side file: any text the reader takes must be written again by
// the writer, read back equal, and written to the same bytes, so that a saved
// file can always be opened again.
#include "FileIo.h"
#include "YearEndDeclarations.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace paydesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    YearEndData read;
    try {
        read = parseYearEndData(text, "令和8年年末調整.txt");
    } catch (const IoError&) {
        return 0;
    }
    const std::string canonical = formatYearEndData(read); // must not throw
    const YearEndData again = parseYearEndData(canonical, "令和8年年末調整.txt");
    if (!(again == read) || formatYearEndData(again) != canonical)
        std::abort();
    for (const auto& [id, d] : read.employees)
        maskIndividualNumber(d.individualNumber);
    return 0;
}
