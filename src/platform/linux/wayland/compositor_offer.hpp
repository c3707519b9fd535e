#pragma once

#include <string>
#include <vector>

namespace tessaryn::platform::wayland {

// The compositor globals the Wayland layers are chosen by.
struct CompositorOffer {
    bool virtual_keyboard { false }; // zwp_virtual_keyboard_manager_v1
    bool data_control { false }; // ext_data_control_manager_v1 or zwlr_data_control_manager_v1
    bool layer_shell { false }; // zwlr_layer_shell_v1
    bool foreign_toplevel { false }; // zwlr_foreign_toplevel_manager_v1
};

[[nodiscard]] CompositorOffer offer_from_globals(std::vector<std::string> const& interfaces);

// The interfaces the compositor's registry announces, on a short-lived connection of its
// own; empty when no compositor answers.
[[nodiscard]] std::vector<std::string> compositor_globals();

}
