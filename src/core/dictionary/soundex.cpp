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

}

std::string soundex(std::string_view word)
{
    std::string letters;
    for (char c : word) {
        if (c >= 'a' && c <= 'z')
            letters.push_back(static_cast<char>(c - 'a' + 'A'));
        else if (c >= 'A' && c <= 'Z')
            letters.push_back(c);
    }
    if (letters.empty())
        return {};

    std::string result(1, letters.front());
    char previous = soundex_code(letters.front());
    for (size_t i = 1; i < letters.size() && result.size() < 4; ++i) {
        char letter = letters[i];
        char code = soundex_code(letter);
        if (code != 0 && code != previous)
            result.push_back(code);
        // H and W do not separate equal codes; vowels do.
        if (letter != 'H' && letter != 'W')
            previous = code;
    }
    result.resize(4, '0');
    return result;
}

}
