#pragma once

// The automation of a Linux desktop, shared by X11 and Wayland sessions: a layer that
// knows the desktop's windows and a layer that sends keys, with what lies between them
// (which keys make which keystroke, the focus check around the keys) written once.

#include "platform/automation.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessaryn::platform {

// Key symbols (X11's, which xkbcommon and the desktop portal share) of a chord: the
// modifiers held around one key.
struct KeyChord {
    std::vector<uint32_t> modifiers;
    uint32_t key { 0 };

    bool operator==(KeyChord const&) const = default;
};

[[nodiscard]] KeyChord chord_for(PasteKeystroke keystroke);

// The key symbol of each character of the text; an error names the first character that
// no key symbol stands for (a control character, or text that is not UTF-8).
[[nodiscard]] Result<std::vector<uint32_t>> keysyms_for_text(std::string_view text);

// The modifier keys a user may be holding, which a host releases around its keys.
[[nodiscard]] std::vector<uint32_t> const& held_modifier_keysyms();

// The desktop's windows, where it names them.
class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    [[nodiscard]] virtual Result<DesktopWindow> front_window() = 0;
    [[nodiscard]] virtual Result<void> activate(DesktopWindow const& window) = 0;
    // Succeeds when the window has the keyboard focus; the error says why it has not.
    [[nodiscard]] virtual Result<void> check_focus(DesktopWindow const& window) = 0;
};

// The desktop's way of sending keys to the focused window.
class DesktopKeys {
public:
    virtual ~DesktopKeys() = default;
    // A dictation begins: a layer whose session the desktop refused may ask again.
    virtual void prepare() { }
    // The chord as the focused window gets it: no modifier the user holds counts meanwhile.
    [[nodiscard]] virtual Result<void> press_chord(KeyChord const& chord) = 0;
    // Each key symbol pressed and released in turn (with Shift where its key needs it); an
    // error, before anything is sent, for a symbol the layout lacks.
    [[nodiscard]] virtual Result<void> type(std::vector<uint32_t> const& keysyms) = 0;
};

// The Automation over the two layers. Without a window layer no window is named or
// brought back (the keys go to the focused window); without a key layer nothing is sent.
// A paste to no window in particular is refused while one of our own windows has the
// focus, as `own_window_focused` tells (where given).
class DesktopAutomation final : public Automation {
public:
    DesktopAutomation(std::shared_ptr<DesktopWindows> windows, std::shared_ptr<DesktopKeys> keys,
        std::function<bool()> own_window_focused = {});

    [[nodiscard]] Result<DesktopWindow> front_window() override;
    [[nodiscard]] Result<void> activate(DesktopWindow const& window) override;
    [[nodiscard]] Result<void> paste(std::optional<DesktopWindow> const& window, PasteKeystroke keystroke) override;
    [[nodiscard]] Result<void> type_text(std::string_view text) override;

private:
    std::shared_ptr<DesktopWindows> m_windows;
    std::shared_ptr<DesktopKeys> m_keys;
    std::function<bool()> m_own_window_focused;
};

}
