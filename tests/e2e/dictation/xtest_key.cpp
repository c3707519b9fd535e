// xtest-key KEY down|up|tap ...: presses keys through XTest, as a person would, one
// pair of arguments after the other (e.g. `xtest-key Super_L down r tap Super_L up`).
// KEY is a keysym name, found on the active keymap, or #CODE for a key by its X key code:
// `#108` is the Right Alt key whatever the layout makes of it (ISO_Level3_Shift on de,
// where that keysym's first key is another one).
// Debian's xdotool adds keys of its own around modifiers, so the tests use this.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xtest-key: no display\n");
        return 1;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        KeyCode code = 0;
        if (argv[i][0] == '#') {
            code = static_cast<KeyCode>(std::atoi(argv[i] + 1));
        } else {
            KeySym keysym = XStringToKeysym(argv[i]);
            code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        }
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
