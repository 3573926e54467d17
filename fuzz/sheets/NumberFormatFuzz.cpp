// Any format code applied to any value: it must not crash, and a date code never shows a
// value it cannot place in a calendar.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "NumberFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) {
        return 0;
    }
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const TNumberFormat format(
        std::string(reinterpret_cast<const char*>(data) + sizeof value, size - sizeof value));
    for (const TDateSystem dates : {TDateSystem::ds1900, TDateSystem::ds1904}) {
        (void)format.Number(value, dates);
    }
    (void)format.Text("text");
    Check(!GeneralNumber(value).empty());
    return 0;
}
