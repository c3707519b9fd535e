#include "shell/gtk/tray_image.hpp"

#include <gtest/gtest.h>

using namespace tessaryn::shell;

namespace {

// A square of one colour: every filter keeps it, so any size must give exactly its bytes.
GdkPixbuf* square(int size, std::vector<uint8_t> const& pixel)
{
    bool const alpha = pixel.size() == 4;
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, size, size);
    guint32 rgba
        = (guint32(pixel[0]) << 24) | (guint32(pixel[1]) << 16) | (guint32(pixel[2]) << 8) | (alpha ? pixel[3] : 0xff);
    gdk_pixbuf_fill(image, rgba);
    return image;
}

struct PixmapCase {
    char const* name;
    std::vector<uint8_t> pixel;
    std::vector<uint8_t> argb;
};

}

class TrayImage : public testing::TestWithParam<PixmapCase> { };

TEST_P(TrayImage, PixmapsAreArgbInNetworkOrderAtEverySize)
{
    auto const& param = GetParam();
    GdkPixbuf* image = square(8, param.pixel);
    auto pixmaps = argb_pixmaps(image, { 2, 8, 16 });
    g_object_unref(image);
    ASSERT_EQ(pixmaps.size(), 3u);
    for (auto const& pixmap : pixmaps) {
        ASSERT_EQ(pixmap.width, pixmap.height);
        ASSERT_EQ(pixmap.argb.size(), static_cast<size_t>(pixmap.width * pixmap.height * 4));
        for (size_t offset = 0; offset < pixmap.argb.size(); offset += 4)
            ASSERT_EQ(std::vector<uint8_t>(pixmap.argb.begin() + offset, pixmap.argb.begin() + offset + 4), param.argb)
                << "size " << pixmap.width << ", byte " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, TrayImage,
    testing::Values(PixmapCase { "opaque_red", { 0xff, 0x00, 0x00, 0xff }, { 0xff, 0xff, 0x00, 0x00 } },
        PixmapCase { "translucent_teal", { 0x10, 0x80, 0xc0, 0x80 }, { 0x80, 0x10, 0x80, 0xc0 } },
        PixmapCase { "without_alpha", { 0x01, 0x02, 0x03 }, { 0xff, 0x01, 0x02, 0x03 } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(TrayImageDecode, BytesThatAreNoPngFailWithTheReason)
{
    auto decoded = decode_tray_png({ 'n', 'o', 't', ' ', 'p', 'n', 'g' });
    ASSERT_FALSE(decoded);
    EXPECT_TRUE(decoded.error().message().starts_with("Failed to decode the tray icon image"))
        << decoded.error().message();
}
