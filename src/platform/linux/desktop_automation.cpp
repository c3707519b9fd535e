#include "platform/linux/desktop_automation.hpp"

#include "base/unicode/unicode_text.hpp"
#include "base/unicode/utf8.hpp"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <fmt/format.h>

namespace tessaryn::platform {

KeyChord chord_for(PasteKeystroke keystroke)
{
    switch (keystroke) {
    case PasteKeystroke::CtrlV:
        return { { XK_Control_L }, XK_v };
    case PasteKeystroke::CtrlShiftV:
        // The key of V with Shift down gives "V".
        return { { XK_Control_L, XK_Shift_L }, XK_V };
    case PasteKeystroke::ShiftInsert:
        return { { XK_Shift_L }, XK_Insert };
    }
    return { { XK_Control_L }, XK_v };
}

Result<std::vector<uint32_t>> keysyms_for_text(std::string_view text)
{
    if (!is_well_formed_utf8(text))
        return fail("The text is not UTF-8");
    std::vector<uint32_t> keysyms;
    for (char32_t c : unicode::decode_utf8(text)) {
        // A line break is the Return key, whatever the text's convention.
        if (c == U'\n') {
            keysyms.push_back(XK_Return);
            continue;
        }
        uint32_t keysym = c == U'\t' ? XK_Tab : xkb_utf32_to_keysym(c);
        if (keysym == XKB_KEY_NoSymbol || (c < 0x20 && c != U'\t') || c == 0x7f)
            return fail(fmt::format("No key types the character U+{:04X}", static_cast<uint32_t>(c)));
        keysyms.push_back(keysym);
    }
    return keysyms;
}

std::vector<uint32_t> const& held_modifier_keysyms()
{
    static std::vector<uint32_t> const keysyms { XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R,
        XK_Meta_L, XK_Meta_R, XK_Super_L, XK_Super_R, XK_Hyper_L, XK_Hyper_R, XK_ISO_Level3_Shift, XK_ISO_Level5_Shift,
        XK_Mode_switch };
    return keysyms;
}

DesktopAutomation::DesktopAutomation(std::shared_ptr<DesktopWindows> windows, std::shared_ptr<DesktopKeys> keys,
    std::function<bool()> own_window_focused)
    : m_windows(std::move(windows))
    , m_keys(std::move(keys))
    , m_own_window_focused(std::move(own_window_focused))
{
}

Result<DesktopWindow> DesktopAutomation::front_window()
{
    if (m_keys)
        m_keys->prepare();
    if (!m_windows)
        return fail("This desktop tells no program which window is in front");
    return m_windows->front_window();
}

Result<void> DesktopAutomation::activate(DesktopWindow const& window)
{
    if (!m_windows)
        return fail("This desktop lets no program bring a window to the front");
    return m_windows->activate(window);
}

// The focus is checked before the keys go out and once more after: a window that lost
// the focus meanwhile may not have had them.
Result<void> DesktopAutomation::paste(std::optional<DesktopWindow> const& window, PasteKeystroke keystroke)
{
    if (!m_keys)
        return fail(fmt::format("This desktop offers no way to send {}", keystroke_name(keystroke)));
    bool const checked = window && m_windows;
    if (checked)
        TRY(m_windows->check_focus(*window));
    else if (m_own_window_focused && m_own_window_focused())
        return fail("A Tessaryn window has the keyboard focus");
    TRY(m_keys->press_chord(chord_for(keystroke)));
    if (checked) {
        if (auto still = m_windows->check_focus(*window); !still)
            return fail(fmt::format("The focus left {} while {} went out", window->app, keystroke_name(keystroke)));
    }
    return {};
}

Result<void> DesktopAutomation::type_text(std::string_view text)
{
    if (!m_keys)
        return fail("This desktop offers no way to send keys");
    TRY_ASSIGN(keysyms, keysyms_for_text(text));
    return m_keys->type(keysyms);
}

}
