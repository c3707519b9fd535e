#include "core/hotkey/combo_hotkey.hpp"

#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <future>
#include <map>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::HOTKEY;

    uint32_t shortcut_modifier(ComboModifier modifier)
    {
        switch (modifier) {
        case ComboModifier::Cmd:
            return shell::SHORTCUT_SUPER;
        case ComboModifier::Option:
            return shell::SHORTCUT_ALT;
        case ComboModifier::Ctrl:
            return shell::SHORTCUT_CONTROL;
        case ComboModifier::Shift:
            return shell::SHORTCUT_SHIFT;
        }
        return 0;
    }

    char const* modifier_name(ComboModifier modifier)
    {
        switch (modifier) {
        case ComboModifier::Cmd:
            return "Cmd";
        case ComboModifier::Option:
            return "Option";
        case ComboModifier::Ctrl:
            return "Ctrl";
        case ComboModifier::Shift:
            return "Shift";
        }
        return "";
    }

    std::optional<std::string> key_code(std::string const& name)
    {
        static std::map<std::string, std::string, std::less<>> const named {
            { "TAB", "Tab" },
            { "SPACE", "Space" },
            { "ENTER", "Enter" },
            { "RETURN", "Enter" },
            { "ESC", "Escape" },
            { "ESCAPE", "Escape" },
            { "BACKQUOTE", "Backquote" },
            { "`", "Backquote" },
        };
        if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
            return "Digit" + name;
        if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
            return "Key" + name;
        if (auto found = named.find(name); found != named.end())
            return found->second;
        return std::nullopt;
    }

    // The plugin's registrations belong on the main thread; from it the work runs inline.
    Result<void> on_main_thread(shell::AppHandle& app, std::function<Result<void>()> work)
    {
        if (app.is_main_thread())
            return work();
        auto done = std::make_shared<std::promise<Result<void>>>();
        auto result = done->get_future();
        app.run_on_main_thread([done, work = std::move(work)] { done->set_value(work()); });
        return result.get();
    }

}

std::optional<shell::Shortcut> parse_hotkey(std::vector<ComboModifier> const& modifiers, std::string_view key)
{
    auto code = key_code(unicode::to_upper_full(unicode::trim(key)));
    if (!code)
        return std::nullopt;
    shell::Shortcut shortcut { 0, std::move(*code) };
    for (auto modifier : modifiers)
        shortcut.modifiers |= shortcut_modifier(modifier);
    return shortcut;
}

std::string modifier_list_text(std::vector<ComboModifier> const& modifiers)
{
    std::vector<char const*> names;
    for (auto modifier : modifiers)
        names.push_back(modifier_name(modifier));
    return fmt::format("[{}]", fmt::join(names, ", "));
}

Result<void> register_combo_hotkey(
    shell::AppHandle& app, std::vector<ComboModifier> const& modifiers, std::string_view key)
{
    auto shortcut = parse_hotkey(modifiers, key);
    if (!shortcut)
        return fail(fmt::format("Invalid hotkey key: {}", key));
    auto registered = on_main_thread(
        app, [&app, shortcut = *shortcut] { return app.global_shortcuts().register_shortcut(shortcut); });
    if (!registered)
        return registered;
    log::info(TARGET, "🎹 Registered combo hotkey: {} + {}", modifier_list_text(modifiers), key);
    return {};
}

Result<void> unregister_combo_hotkey(
    shell::AppHandle& app, std::vector<ComboModifier> const& modifiers, std::string_view key)
{
    auto shortcut = parse_hotkey(modifiers, key);
    if (!shortcut)
        return {};
    auto unregistered
        = on_main_thread(app, [&app, shortcut = *shortcut] { return app.global_shortcuts().unregister(shortcut); });
    if (!unregistered)
        return unregistered;
    log::info(TARGET, "🎹 Unregistered combo hotkey: {} + {}", modifier_list_text(modifiers), key);
    return {};
}

}
