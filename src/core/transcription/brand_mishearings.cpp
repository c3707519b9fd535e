#include "core/transcription/brand_mishearings.hpp"

#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/dictionary/correction_terms.hpp"

#include <algorithm>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::TRANSCRIPTION;

}

// Spellings seen for "Tess-a-ryn": dropped or doubled consonants, the vowels of the
// second and last syllable heard differently, a voiced first consonant, and an "-ing"
// or "-ian" ending.
std::array<std::string_view, 44> const BRAND_MISHEARINGS = {
    "tessarin",
    "tesarin",
    "tessaran",
    "tesaran",
    "tessaren",
    "tesaren",
    "tessarine",
    "tessaron",
    "tesaron",
    "tesseran",
    "tesserin",
    "tesseren",
    "tesseron",
    "tessarian",
    "tesserian",
    "tessarion",
    "tessering",
    "tessaring",
    "tesering",
    "tesaring",
    "tessrin",
    "tessren",
    "tesrin",
    "tassarin",
    "tasarin",
    "tessorin",
    "tesorin",
    "tessurin",
    "tesurin",
    "tessareen",
    "tesareen",
    "tessereen",
    "tesserine",
    "tezarin",
    "tezzarin",
    "tezerin",
    "dessarin",
    "desarin",
    "tessarinn",
    "tessarynn",
    "tessaryne",
    "tessarain",
    "tessarean",
    "tesarian",
};

void flush_brand_word(std::u32string& word, std::u32string& output)
{
    if (word.empty())
        return;
    auto lowered = unicode::encode_utf8(unicode::to_lower_full(word));
    if (std::ranges::find(BRAND_MISHEARINGS, lowered) != BRAND_MISHEARINGS.end()) {
        log::info(TARGET, "🔤 Normalized '{}' -> '{}'", unicode::encode_utf8(word), PRODUCT_NAME);
        output += unicode::decode_utf8(PRODUCT_NAME);
    } else {
        output += word;
    }
    word.clear();
}

std::string normalize_brand(std::string_view text)
{
    std::u32string output;
    std::u32string word;
    for (char32_t c : unicode::decode_utf8(text)) {
        if (unicode::is_alphabetic(c)) {
            word.push_back(c);
            continue;
        }
        flush_brand_word(word, output);
        output.push_back(c);
    }
    flush_brand_word(word, output);
    return unicode::encode_utf8(output);
}

}
