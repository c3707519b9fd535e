// A keyboard for Wayland test desktops, which have no physical one:
//   wayland-keyboard [hold]            a virtual keyboard with the default keymap until killed
//   wayland-keyboard chord MOD KEY     press KEY with MOD held (key symbol names), as the paste does
#include "platform/linux/wayland/virtual_keyboard.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    using namespace tessaryn::platform::wayland;
    if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "hold") == 0)) {
        HeldKeyboard keyboard;
        if (!keyboard.ok()) {
            std::fprintf(stderr, "wayland-keyboard: %s\n", keyboard.error().c_str());
            return 1;
        }
        keyboard.run();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "chord") == 0) {
        auto sent = press_chord(argv[2], argv[3]);
        if (!sent) {
            std::fprintf(stderr, "wayland-keyboard: %s\n", sent.error().message().c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: wayland-keyboard [hold] | chord MODIFIER KEY\n");
    return 2;
}
