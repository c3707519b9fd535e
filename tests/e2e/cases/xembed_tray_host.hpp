#pragma once

// An XEmbed tray manager on the test display (Debian's trayer), for the cases that need
// the X11 tray; stopped by its PID when the object goes.

namespace tessaryn::e2e {

class XEmbedTrayHost {
public:
    XEmbedTrayHost();
    ~XEmbedTrayHost();
    XEmbedTrayHost(XEmbedTrayHost const&) = delete;
    XEmbedTrayHost& operator=(XEmbedTrayHost const&) = delete;

    // True once the manager owns the tray selection of screen 0.
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] int pid() const { return m_pid; }

private:
    int m_pid { -1 };
    bool m_ready { false };
};

// Whether anyone owns _NET_SYSTEM_TRAY_S0 on the display.
bool xembed_manager_present();

}
