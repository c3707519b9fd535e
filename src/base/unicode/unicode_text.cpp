#include "base/unicode/unicode_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <vector>

namespace tessaryn::unicode {

std::u32string decode_utf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string encode_utf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        uint8_t buffer[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), error);
        if (error) {
            length = 0;
            U8_APPEND_UNSAFE(buffer, length, 0xFFFD);
        }
        out.append(reinterpret_cast<char const*>(buffer), static_cast<size_t>(length));
    }
    return out;
}

namespace {

    // Most text the corrections see is ASCII, where a byte is a character; the fast paths
    // below give exactly what decoding would.
    bool is_ascii(std::string_view text)
    {
        for (char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        return true;
    }

    // The White_Space characters below U+0080.
    bool is_ascii_white_space(char c)
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

}

size_t count_chars(std::string_view text)
{
    if (is_ascii(text))
        return text.size();
    return decode_utf8(text).size();
}

bool is_alphabetic(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool has_letter_or_digit(std::string_view text)
{
    for (char32_t c : decode_utf8(text)) {
        auto code_point = static_cast<UChar32>(c);
        if (u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(code_point) & U_GC_N_MASK) != 0)
            return true;
    }
    return false;
}

bool is_white_space(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string trim(std::string_view text)
{
    if (is_ascii(text)) {
        while (!text.empty() && is_ascii_white_space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && is_ascii_white_space(text.back()))
            text.remove_suffix(1);
        return std::string(text);
    }
    auto chars = decode_utf8(text);
    size_t begin = 0;
    size_t end = chars.size();
    while (begin < end && is_white_space(chars[begin]))
        ++begin;
    while (end > begin && is_white_space(chars[end - 1]))
        --end;
    return encode_utf8(std::u32string_view(chars).substr(begin, end - begin));
}

std::u32string to_lower_full(std::u32string_view text)
{
    // ICU lower-cases UTF-16 with the context rules (final sigma) of the root locale.
    std::vector<UChar> source;
    source.reserve(text.size() * 2);
    for (char32_t c : text) {
        UChar units[2];
        int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, static_cast<UChar32>(c));
        source.insert(source.end(), units, units + length);
    }
    std::vector<UChar> lowered(source.size() * 3 + 4);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), source.data(),
        static_cast<int32_t>(source.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lowered.resize(static_cast<size_t>(length));
        status = U_ZERO_ERROR;
        length = u_strToLower(lowered.data(), length, source.data(), static_cast<int32_t>(source.size()), "", &status);
    }
    if (U_FAILURE(status))
        return std::u32string(text);
    std::u32string out;
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(lowered.data(), i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

char32_t ascii_lower(char32_t c)
{
    return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
}

std::u32string ascii_lower(std::u32string_view text)
{
    std::u32string out(text);
    for (auto& c : out)
        c = ascii_lower(c);
    return out;
}

std::string to_upper_full(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toUpper(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

}
