// Any page message: the argument readers never crash or recurse without bound, and every
// hotkey they accept is written and read back to the same hotkey.

#include "base/json/bounded_json.hpp"
#include "core/commands/command_args.hpp"
#include "core/settings/hotkey_json.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace tessaryn;
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto message = bounded::parse_json_capped(text);
    if (message.is_discarded())
        return 0;
    auto const& args = message.is_object() && message.contains("args") ? message["args"] : message;
    for (auto key : { "modeId", "term", "enabled", "newHotkey", "openaiApiKey" }) {
        (void)string_arg(args, "fuzz", key);
        (void)bool_arg(args, "fuzz", key);
        (void)optional_string_arg(args, "fuzz", key);
        auto hotkey = hotkey_arg(args, "fuzz", key);
        if (!hotkey)
            continue;
        auto again = hotkey_from_json(hotkey_to_json(*hotkey));
        if (!again || !(*again == *hotkey))
            __builtin_trap();
    }
    return 0;
}
