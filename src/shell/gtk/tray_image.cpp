#include "shell/gtk/tray_image.hpp"

#include <string>

namespace tessaryn::shell {

Result<GdkPixbuf*> decode_tray_png(std::vector<uint8_t> const& png)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader)
        return fail("Failed to create the tray icon decoder");
    GError* error = nullptr;
    bool written
        = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) && gdk_pixbuf_loader_close(loader, &error);
    GdkPixbuf* pixbuf = written ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::string message = error ? error->message : "no image";
    if (error)
        g_error_free(error);
    if (!pixbuf) {
        if (!written)
            gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
        return fail("Failed to decode the tray icon image: " + message);
    }
    g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

namespace {

    ArgbPixmap to_argb(GdkPixbuf* image)
    {
        ArgbPixmap pixmap { gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image), {} };
        int const channels = gdk_pixbuf_get_n_channels(image);
        bool const has_alpha = gdk_pixbuf_get_has_alpha(image);
        int const stride = gdk_pixbuf_get_rowstride(image);
        guchar const* pixels = gdk_pixbuf_read_pixels(image);
        pixmap.argb.reserve(static_cast<size_t>(pixmap.width) * static_cast<size_t>(pixmap.height) * 4);
        for (int y = 0; y < pixmap.height; ++y) {
            guchar const* row = pixels + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < pixmap.width; ++x) {
                guchar const* pixel = row + static_cast<ptrdiff_t>(x) * channels;
                pixmap.argb.push_back(has_alpha ? pixel[3] : 255);
                pixmap.argb.push_back(pixel[0]);
                pixmap.argb.push_back(pixel[1]);
                pixmap.argb.push_back(pixel[2]);
            }
        }
        return pixmap;
    }

}

std::vector<ArgbPixmap> argb_pixmaps(GdkPixbuf* image, std::vector<int> const& sizes)
{
    std::vector<ArgbPixmap> pixmaps;
    for (int size : sizes) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(image, size, size, GDK_INTERP_HYPER);
        if (!scaled)
            continue;
        pixmaps.push_back(to_argb(scaled));
        g_object_unref(scaled);
    }
    return pixmaps;
}

}
