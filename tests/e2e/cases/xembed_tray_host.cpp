#include "xembed_tray_host.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaryn::e2e {

bool xembed_manager_present()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool owned = XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != None;
    XCloseDisplay(display);
    return owned;
}

XEmbedTrayHost::XEmbedTrayHost()
{
    m_pid = fork();
    if (m_pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("trayer", "trayer", "--edge", "top", "--align", "right", nullptr);
        _exit(127);
    }
    for (int attempt = 0; attempt < 100 && !m_ready; ++attempt) {
        m_ready = xembed_manager_present();
        if (!m_ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

XEmbedTrayHost::~XEmbedTrayHost()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    bool ended = false;
    for (int attempt = 0; attempt < 60 && !ended; ++attempt) {
        // -1: someone else has reaped it already.
        ended = waitpid(m_pid, nullptr, WNOHANG) != 0;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    // The manager's selection goes with its window; wait so the next case starts without it.
    for (int attempt = 0; attempt < 100 && xembed_manager_present(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}
