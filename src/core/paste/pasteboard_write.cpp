#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/paste/paste_steps.hpp"

namespace tessaryn::paste {

Result<void> write_to_pasteboard(platform::Pasteboard* pasteboard, std::string_view text)
{
    if (!pasteboard || !pasteboard->open())
        return fail("Failed to open system clipboard");
    pasteboard->clear_contents();
    if (auto written = pasteboard->write_string(text); !written)
        return fail("Failed to write to clipboard", std::move(written).error());
    log::info(TARGET, "Copied {} chars to clipboard", unicode::count_chars(text));
    return {};
}

}
