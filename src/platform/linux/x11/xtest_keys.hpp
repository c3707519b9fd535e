#pragma once

#include "platform/linux/desktop_automation.hpp"

#include <memory>

namespace tessaryn::platform {

class SharedX11Display;

// Keys through the X server's XTest extension, to whichever window has the focus. The
// modifier keys the user holds down are released first, so a held Shift or Alt never
// turns Ctrl+V into another chord, and pressed again afterwards (Alt and AltGr excepted:
// their press would read as the hotkey's).
class XTestKeys final : public DesktopKeys {
public:
    XTestKeys();
    ~XTestKeys() override;

    [[nodiscard]] Result<void> press_chord(KeyChord const& chord) override;
    [[nodiscard]] Result<void> type(std::vector<uint32_t> const& keysyms) override;

private:
    std::unique_ptr<SharedX11Display> m_connection;
};

}
