#include "base/unicode/utf8.hpp"

#include <cstdint>

namespace tessaryn {

namespace {

    // Length of the well-formed sequence at `at`, or 0 when it is ill-formed.
    size_t sequence_length(std::string_view text, size_t at)
    {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
        auto continuation = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
            return at + i < text.size() && byte(i) >= low && byte(i) <= high;
        };
        uint8_t lead = byte(0);
        if (lead < 0x80)
            return 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            return continuation(1) ? 2 : 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
            uint8_t high = lead == 0xED ? 0x9F : 0xBF;
            return continuation(1, low, high) && continuation(2) ? 3 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
            uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
            return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
        }
        return 0;
    }

}

bool is_well_formed_utf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        size_t length = sequence_length(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string replace_ill_formed_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = sequence_length(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

}
