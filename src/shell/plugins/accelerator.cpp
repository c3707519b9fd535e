#include "shell/plugins/accelerator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace tessaryn::shell {

namespace {

    using namespace std::string_view_literals;

    std::string lower(std::string_view text)
    {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
        return result;
    }

    std::optional<uint32_t> modifier_bit(std::string const& name)
    {
        static constexpr std::array MODIFIERS {
            std::pair { "shift"sv, shell::SHORTCUT_SHIFT },
            std::pair { "control"sv, shell::SHORTCUT_CONTROL },
            std::pair { "ctrl"sv, shell::SHORTCUT_CONTROL },
            std::pair { "commandorcontrol"sv, shell::SHORTCUT_CONTROL },
            std::pair { "commandorctrl"sv, shell::SHORTCUT_CONTROL },
            std::pair { "cmdorctrl"sv, shell::SHORTCUT_CONTROL },
            std::pair { "cmdorcontrol"sv, shell::SHORTCUT_CONTROL },
            std::pair { "alt"sv, shell::SHORTCUT_ALT },
            std::pair { "option"sv, shell::SHORTCUT_ALT },
            std::pair { "super"sv, shell::SHORTCUT_SUPER },
            std::pair { "command"sv, shell::SHORTCUT_SUPER },
            std::pair { "cmd"sv, shell::SHORTCUT_SUPER },
            std::pair { "meta"sv, shell::SHORTCUT_SUPER },
        };
        for (auto const& [modifier_name, bit] : MODIFIERS) {
            if (modifier_name == name)
                return bit;
        }
        return std::nullopt;
    }

    std::optional<std::string> named_key_code(std::string const& name)
    {
        static constexpr std::array NAMED {
            std::pair { "space"sv, "Space"sv },
            std::pair { "enter"sv, "Enter"sv },
            std::pair { "return"sv, "Enter"sv },
            std::pair { "tab"sv, "Tab"sv },
            std::pair { "escape"sv, "Escape"sv },
            std::pair { "esc"sv, "Escape"sv },
            std::pair { "backspace"sv, "Backspace"sv },
            std::pair { "delete"sv, "Delete"sv },
            std::pair { "insert"sv, "Insert"sv },
            std::pair { "home"sv, "Home"sv },
            std::pair { "end"sv, "End"sv },
            std::pair { "pageup"sv, "PageUp"sv },
            std::pair { "pagedown"sv, "PageDown"sv },
            std::pair { "up"sv, "ArrowUp"sv },
            std::pair { "arrowup"sv, "ArrowUp"sv },
            std::pair { "down"sv, "ArrowDown"sv },
            std::pair { "arrowdown"sv, "ArrowDown"sv },
            std::pair { "left"sv, "ArrowLeft"sv },
            std::pair { "arrowleft"sv, "ArrowLeft"sv },
            std::pair { "right"sv, "ArrowRight"sv },
            std::pair { "arrowright"sv, "ArrowRight"sv },
            std::pair { ","sv, "Comma"sv },
            std::pair { "comma"sv, "Comma"sv },
            std::pair { "."sv, "Period"sv },
            std::pair { "period"sv, "Period"sv },
            std::pair { "/"sv, "Slash"sv },
            std::pair { "slash"sv, "Slash"sv },
            std::pair { ";"sv, "Semicolon"sv },
            std::pair { "semicolon"sv, "Semicolon"sv },
            std::pair { "'"sv, "Quote"sv },
            std::pair { "quote"sv, "Quote"sv },
            std::pair { "["sv, "BracketLeft"sv },
            std::pair { "bracketleft"sv, "BracketLeft"sv },
            std::pair { "]"sv, "BracketRight"sv },
            std::pair { "bracketright"sv, "BracketRight"sv },
            std::pair { "\\"sv, "Backslash"sv },
            std::pair { "backslash"sv, "Backslash"sv },
            std::pair { "-"sv, "Minus"sv },
            std::pair { "minus"sv, "Minus"sv },
            std::pair { "="sv, "Equal"sv },
            std::pair { "equal"sv, "Equal"sv },
            std::pair { "`"sv, "Backquote"sv },
            std::pair { "backquote"sv, "Backquote"sv },
        };
        for (auto const& [key_name, code] : NAMED) {
            if (key_name == name)
                return std::string(code);
        }
        return std::nullopt;
    }

    bool all_digits(std::string_view text)
    {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    }

    std::optional<std::string> key_code(std::string_view token)
    {
        auto name = lower(token);
        if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
            return "Key" + std::string(1, static_cast<char>(std::toupper(name[0])));
        if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
            return "Digit" + name;
        if (name.size() >= 2 && name[0] == 'f' && all_digits(std::string_view(name).substr(1))) {
            if (name.size() > 3 || name[1] == '0')
                return std::nullopt;
            auto number = std::stoi(name.substr(1));
            if (number > 24)
                return std::nullopt;
            return "F" + std::to_string(number);
        }
        if (auto code = named_key_code(name))
            return code;
        // W3C codes as they are: KeyA–KeyZ, Digit0–Digit9, Numpad0–Numpad9.
        if (name.size() == 4 && name.starts_with("key") && std::isalpha(static_cast<unsigned char>(name[3])))
            return "Key" + std::string(1, static_cast<char>(std::toupper(name[3])));
        if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5])))
            return "Digit" + name.substr(5);
        if (name.size() == 7 && name.starts_with("numpad") && std::isdigit(static_cast<unsigned char>(name[6])))
            return "Numpad" + name.substr(6);
        return std::nullopt;
    }

}

Result<shell::Shortcut> parse_accelerator(std::string_view text)
{
    auto invalid = [&](std::string const& reason) {
        return fail(fmt::format("invalid shortcut `{}`: {}", text.substr(0, 64), reason));
    };
    if (text.empty() || text.size() > 128)
        return invalid("expected modifiers and one key joined by +");

    shell::Shortcut shortcut;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('+', start);
        auto token = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // "Shift++" and a trailing "+" name the plus key itself, which needs Shift on most
        // layouts: refuse it rather than guess.
        if (token.empty())
            return invalid("empty part");
        bool last = end == std::string_view::npos;
        if (!last) {
            auto bit = modifier_bit(lower(token));
            if (!bit)
                return invalid(fmt::format("unknown modifier `{}`", token));
            shortcut.modifiers |= *bit;
            start = end + 1;
            continue;
        }
        auto code = key_code(token);
        if (!code)
            return invalid(fmt::format("unknown key `{}`", token));
        shortcut.code = std::move(*code);
        break;
    }
    return shortcut;
}

}
