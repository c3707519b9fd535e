#pragma once

// The tray icon's image: the PNG the core hands over, decoded once.

#include "base/error/error.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

namespace tessaryn::shell {

// A new reference the caller owns.
[[nodiscard]] Result<GdkPixbuf*> decode_tray_png(std::vector<uint8_t> const& png);

// One square size of an icon in the StatusNotifierItem pixmap form: ARGB32 in network byte order.
struct ArgbPixmap {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> argb;
};

// The image scaled to each size (a host picks the one nearest its panel).
[[nodiscard]] std::vector<ArgbPixmap> argb_pixmaps(GdkPixbuf* image, std::vector<int> const& sizes);

}
