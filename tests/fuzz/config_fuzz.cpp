// Any text: the reader never crashes, and every record it accepts is written and read
// back to the same record and the same text.

#include "core/settings/config.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto record = tessaryn::Config::deserialize(text);
    if (!record)
        return 0;
    auto written = record->serialize();
    auto again = tessaryn::Config::deserialize(written);
    if (!again || !(*again == *record) || again->serialize() != written)
        __builtin_trap();
    return 0;
}
