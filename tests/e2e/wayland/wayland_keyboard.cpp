// A keyboard for Wayland test desktops, which have no physical one:
//   wayland-keyboard [hold]   a virtual keyboard with the default keymap until killed; each
//                             line "down KEY" or "up KEY" on standard input (key symbol
//                             names) presses or releases a key of it, and is answered "ok"
#include "platform/linux/wayland/virtual_keyboard.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>

using namespace tessaryn::platform;

namespace {

void serve_key_lines(wayland::HeldKeyboard& keyboard)
{
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string verb, key;
        words >> verb >> key;
        auto set = keyboard.set_key(key, verb == "down");
        std::cout << (set ? std::string("ok") : "error " + set.error().message()) << std::endl;
    }
}

}

int main(int argc, char** argv)
{
    if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "hold") == 0)) {
        wayland::HeldKeyboard keyboard;
        if (!keyboard.ok()) {
            std::fprintf(stderr, "wayland-keyboard: %s\n", keyboard.error().c_str());
            return 1;
        }
        std::thread([&keyboard] { serve_key_lines(keyboard); }).detach();
        keyboard.run();
        return 0;
    }
    std::fprintf(stderr, "usage: wayland-keyboard [hold]\n");
    return 2;
}
