#include "platform/linux/wayland/compositor_offer.hpp"

#include <wayland-client.h>

#include <algorithm>

namespace tessaryn::platform::wayland {

namespace {

    void on_global(void* data, wl_registry*, uint32_t, char const* interface, uint32_t)
    {
        static_cast<std::vector<std::string>*>(data)->emplace_back(interface);
    }

    void on_global_remove(void*, wl_registry*, uint32_t) { }

    wl_registry_listener const REGISTRY_LISTENER { on_global, on_global_remove };

}

CompositorOffer offer_from_globals(std::vector<std::string> const& interfaces)
{
    auto has
        = [&](char const* name) { return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end(); };
    CompositorOffer offer;
    offer.virtual_keyboard = has("zwp_virtual_keyboard_manager_v1");
    offer.data_control = has("ext_data_control_manager_v1") || has("zwlr_data_control_manager_v1");
    offer.layer_shell = has("zwlr_layer_shell_v1");
    offer.foreign_toplevel = has("zwlr_foreign_toplevel_manager_v1");
    return offer;
}

std::vector<std::string> compositor_globals()
{
    std::vector<std::string> interfaces;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return interfaces;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &interfaces);
    if (wl_display_roundtrip(display) < 0)
        interfaces.clear();
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return interfaces;
}

}
