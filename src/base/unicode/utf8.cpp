#include "base/unicode/utf8.hpp"

#include <cstdint>

namespace tessaryn {

namespace {

    struct Sequence {
        size_t length;
        bool well_formed;
    };

    // The well-formed sequence at `at`, or else its maximal ill-formed prefix (at least one
    // byte), which becomes one U+FFFD as Unicode recommends.
    Sequence sequence_at(std::string_view text, size_t at)
    {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
        uint8_t lead = byte(0);
        if (lead < 0x80)
            return { 1, true };
        size_t length = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return { 1, false };
        }
        for (size_t i = 1; i < length; ++i) {
            bool fits = at + i < text.size() && byte(i) >= low && byte(i) <= high;
            if (!fits)
                return { i, false };
            low = 0x80;
            high = 0xBF;
        }
        return { length, true };
    }

}

bool is_well_formed_utf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        auto sequence = sequence_at(text, at);
        if (!sequence.well_formed)
            return false;
        at += sequence.length;
    }
    return true;
}

std::string replace_ill_formed_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        auto sequence = sequence_at(text, at);
        if (sequence.well_formed)
            out.append(text.substr(at, sequence.length));
        else
            out += "\xEF\xBF\xBD";
        at += sequence.length;
    }
    return out;
}

}
