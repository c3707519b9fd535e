// Any text: the reader never crashes; every record it accepts is written and read back to
// the same record and the same text; and it accepts a text only as a whole, so the text
// ends with the record's closing bracket and white space, and one more character after it
// makes it unreadable.

#include "core/settings/config.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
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

    auto end = text.find_last_not_of(" \t\n\r");
    if (end == std::string_view::npos || (text[end] != '}' && text[end] != ']'))
        __builtin_trap();
    for (char extra : { 'x', '\0', '}' }) {
        if (tessaryn::Config::deserialize(std::string(text) + extra))
            __builtin_trap();
    }
    return 0;
}
