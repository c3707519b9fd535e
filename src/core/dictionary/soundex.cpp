#include "core/dictionary/fuzzy.hpp"

namespace tessaryn {

namespace {

    // 0 stands for "no code" (vowels, Y, H and W).
    char soundex_code(char letter)
    {
        switch (letter) {
        case 'B':
        case 'F':
        case 'P':
        case 'V':
            return '1';
        case 'C':
        case 'G':
        case 'J':
        case 'K':
        case 'Q':
        case 'S':
        case 'X':
        case 'Z':
            return '2';
        case 'D':
        case 'T':
            return '3';
        case 'L':
            return '4';
        case 'M':
        case 'N':
            return '5';
        case 'R':
            return '6';
        default:
            return 0;
        }
    }

    // One pass over the characters: ASCII letters are coded, everything else is skipped.
    template<typename Char> std::string soundex_of(std::basic_string_view<Char> word)
    {
        std::string result;
        char previous = 0;
        for (Char c : word) {
            char letter = 0;
            if (c >= 'a' && c <= 'z')
                letter = static_cast<char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                letter = static_cast<char>(c);
            else
                continue;
            char code = soundex_code(letter);
            if (result.empty()) {
                result.push_back(letter);
                previous = code;
                continue;
            }
            if (code != 0 && code != previous)
                result.push_back(code);
            if (result.size() == 4)
                break;
            // H and W do not separate equal codes; vowels do.
            if (letter != 'H' && letter != 'W')
                previous = code;
        }
        if (!result.empty())
            result.resize(4, '0');
        return result;
    }

}

std::string soundex(std::string_view word)
{
    return soundex_of(word);
}

std::string soundex(std::u32string_view word)
{
    return soundex_of(word);
}

}
