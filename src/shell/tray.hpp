#pragma once

// The tray's menu described as data, built by the shell into the real tray. No GTK here.
//
//     auto item = app.create_check_item("mode:raw", "Raw Transcript", true, false);
//     TrayConfig config { .id = "main", .menu = { MenuSubmenu { "Mode", true, { *item } } } };
//     auto icon = app.create_tray(std::move(config));

#include "base/error/error.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tessaryn::shell {

class AppHandle;
class TrayIcon;

// A check item whose mark can be set from any thread (the shell moves it to the main thread).
class CheckMenuItem {
public:
    virtual ~CheckMenuItem() = default;
    [[nodiscard]] virtual std::string const& id() const = 0;
    [[nodiscard]] virtual std::string const& label() const = 0;
    [[nodiscard]] virtual bool is_checked() const = 0;
    [[nodiscard]] virtual Result<void> set_checked(bool checked) = 0;
};

struct MenuItem {
    std::string id;
    std::string label;
    bool enabled { true };
};

struct MenuSeparator { };

struct MenuSubmenu;

using MenuEntry = std::variant<MenuItem, std::shared_ptr<CheckMenuItem>, MenuSeparator, MenuSubmenu>;

struct MenuSubmenu {
    std::string label;
    bool enabled { true };
    std::vector<MenuEntry> entries;
};

enum class MouseButton {
    Left,
    Middle,
    Right,
};

enum class MouseButtonState {
    Down,
    Up,
};

// Mouse events on the icon itself.
struct TrayIconEvent {
    enum class Kind {
        Click,
        DoubleClick,
        Enter,
        Move,
        Leave,
    };
    Kind kind { Kind::Click };
    MouseButton button { MouseButton::Left };
    MouseButtonState button_state { MouseButtonState::Up };
};

struct TrayConfig {
    std::string id;
    // The icon as PNG bytes.
    std::vector<uint8_t> icon_png;
    bool icon_as_template { false };
    std::string tooltip;
    std::vector<MenuEntry> menu;
    std::function<void(AppHandle&, std::string const& item_id)> on_menu_event;
    std::function<void(TrayIcon&, TrayIconEvent const&)> on_icon_event;
};

}
