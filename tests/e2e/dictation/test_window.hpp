#pragma once

// A plain X window of a given WM_CLASS for end-to-end tests, mapped at construction and
// destroyed with the object. One that refuses the focus (no input hint, no WM_TAKE_FOCUS)
// is never made the active window by the window manager.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessaryn::e2e {

class TestWindow {
public:
    TestWindow(char const* class_name, bool takes_focus)
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 120, 80, 0, 0, 0);
        XClassHint hint { const_cast<char*>(class_name), const_cast<char*>(class_name) };
        XSetClassHint(m_display, m_window, &hint);
        XWMHints wm {};
        wm.flags = InputHint;
        wm.input = takes_focus ? True : False;
        XSetWMHints(m_display, m_window, &wm);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~TestWindow()
    {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    TestWindow(TestWindow const&) = delete;
    TestWindow& operator=(TestWindow const&) = delete;

private:
    Display* m_display;
    Window m_window = 0;
};

}
