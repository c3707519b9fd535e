#include "core/ai_processor/rewrite.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace tessaryn {

namespace {

    constexpr UChar32 EN_DASH = 0x2013;
    constexpr UChar32 EM_DASH = 0x2014;

    // Drops trailing White_Space characters from UTF-8 text.
    void trim_trailing_space(std::string& text)
    {
        while (!text.empty()) {
            int32_t end = static_cast<int32_t>(text.size());
            UChar32 code_point = 0;
            U8_PREV(text.data(), 0, end, code_point);
            if (code_point < 0 || !u_isUWhiteSpace(code_point))
                return;
            text.resize(static_cast<size_t>(end));
        }
    }

    void append_upper(std::string& output, UChar32 letter)
    {
        icu::UnicodeString upper(letter);
        upper.toUpper(icu::Locale::getRoot());
        upper.toUTF8String(output);
    }

}

std::string rewrite_dashes(std::string_view text)
{
    std::string output;
    output.reserve(text.size());
    bool after_dash = false;
    int32_t const length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        int32_t const start = offset;
        UChar32 code_point = 0;
        U8_NEXT(text.data(), offset, length, code_point);
        auto const raw = text.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start));

        if (code_point == EN_DASH || code_point == EM_DASH) {
            trim_trailing_space(output);
            output += ". ";
            after_dash = true;
        } else if (!after_dash) {
            output += raw;
        } else if (code_point >= 0 && u_isUWhiteSpace(code_point)) {
            // Dropped: the ". " already separates the sentences.
        } else if (code_point >= 0 && u_isUAlphabetic(code_point)) {
            append_upper(output, code_point);
            after_dash = false;
        } else {
            output += raw;
            after_dash = false;
        }
    }
    return output;
}

}
