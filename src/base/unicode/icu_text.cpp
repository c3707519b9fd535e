#include "base/unicode/icu_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tessaryn {

namespace {

    std::string to_utf8(icu::UnicodeString const& text)
    {
        std::string out;
        text.toUTF8String(out);
        return out;
    }

    bool is_white_space(UChar32 c)
    {
        return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
    }

}

std::string decode_utf8_lossy(std::string_view bytes)
{
    // ICU substitutes each maximal ill-formed subsequence with one U+FFFD.
    return to_utf8(icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))));
}

std::string trim_unicode_whitespace(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    int32_t start = 0;
    int32_t end = unicode.length();
    while (start < end && is_white_space(unicode.char32At(start)))
        start = unicode.moveIndex32(start, 1);
    while (end > start) {
        int32_t previous = unicode.moveIndex32(end, -1);
        if (!is_white_space(unicode.char32At(previous)))
            break;
        end = previous;
    }
    return to_utf8(icu::UnicodeString(unicode, start, end - start));
}

std::string to_unicode_upper(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toUpper(icu::Locale::getRoot());
    return to_utf8(unicode);
}

}
