#include "app/context.hpp"

#include <cassert>
#include <charconv>

namespace tessaryn::app {

namespace {

    shell::SemanticVersion parse_version(std::string_view text)
    {
        shell::SemanticVersion version;
        uint64_t* parts[] = { &version.major, &version.minor, &version.patch };
        for (size_t i = 0; i < 3; ++i) {
            auto end = text.find('.');
            auto part = text.substr(0, end);
            [[maybe_unused]] auto parsed = std::from_chars(part.data(), part.data() + part.size(), *parts[i]);
            assert(parsed.ec == std::errc {} && "the version text is a semantic version");
            text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        }
        return version;
    }

    // A 32 × 32 RGBA rendering of the logo: a cyan ring on a dark disc.
    shell::Image default_window_icon()
    {
        shell::Image icon { 32, 32, std::vector<uint8_t>(32 * 32 * 4) };
        for (uint32_t y = 0; y < 32; ++y) {
            for (uint32_t x = 0; x < 32; ++x) {
                double dx = x - 15.5, dy = y - 15.5, distance = dx * dx + dy * dy;
                uint8_t* pixel = &icon.rgba[(y * 32 + x) * 4];
                bool ring = distance > 100 && distance < 196;
                bool disc = distance <= 256;
                pixel[0] = ring ? 0 : 16;
                pixel[1] = ring ? 212 : 20;
                pixel[2] = ring ? 255 : 28;
                pixel[3] = disc ? 255 : 0;
            }
        }
        return icon;
    }

}

nlohmann::ordered_json updater_configuration()
{
    nlohmann::ordered_json updater;
    updater["active"] = true;
    updater["dialog"] = false;
    updater["endpoints"] = nlohmann::ordered_json::array({ TESSARYN_DEFAULT_UPDATER_ENDPOINT });
    updater["pubkey"] = TESSARYN_DEFAULT_UPDATER_PUBKEY;
    return updater;
}

shell::Context generated_context(std::shared_ptr<shell::AssetTable const> assets)
{
    shell::Context context;
    context.product_name = PRODUCT_NAME;
    context.version = VERSION;
    context.identifier = IDENTIFIER;
    context.windows = { main_window_config(), hud_window_config() };
    context.dev_url = "http://localhost:1420/";
    context.frontend_dist = "../dist";
    context.bundle_icons
        = { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico" };
    context.content_security_policy.reset();
    context.plugins["updater"] = updater_configuration();
    context.package = { PRODUCT_NAME, parse_version(VERSION), "Tessaryn developers",
        "Tessaryn — AI dictation desktop app", "tessaryn" };
    context.catalogues = permission_catalogues();
    context.permissions = granted_permissions(context.catalogues);
    context.assets = std::move(assets);
    context.default_window_icon = default_window_icon();
    // The pages' palette: dark fields, cyan text, the cyan of their buttons for the row under the pointer.
    context.option_lists = shell::OptionListColors { "#1a1a1a", "#00d4ff", "#00d4ff", "#0d0d0d" };
    return context;
}

}
