// xtest-key KEYSYM down|up|tap ...: presses keys through XTest, as a person would, one
// pair of arguments after the other (e.g. `xtest-key Super_L down r tap Super_L up`).
// Debian's xdotool adds keys of its own around modifiers, so the tests use this.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xtest-key: no display\n");
        return 1;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        KeySym keysym = XStringToKeysym(argv[i]);
        KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (code == 0) {
            std::fprintf(stderr, "xtest-key: no key for %s\n", argv[i]);
            return 1;
        }
        bool tap = std::strcmp(argv[i + 1], "tap") == 0;
        if (tap || std::strcmp(argv[i + 1], "down") == 0)
            XTestFakeKeyEvent(display, code, True, CurrentTime);
        if (tap || std::strcmp(argv[i + 1], "up") == 0)
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return 0;
}
