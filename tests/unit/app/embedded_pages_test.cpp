#include "app/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

using namespace tessaryn;
namespace fs = std::filesystem;

// The table generated at build time holds every file of the page folder, byte for byte.
TEST(EmbeddedPages, HoldEveryPageFileAndServeIt)
{
    shell::AssetTable table(app::embedded_asset_files(), app::embedded_script_hashes());
    fs::path const folder = TESSARYN_PAGE_DIR;
    size_t files = 0;
    for (auto const& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> expected { std::istreambuf_iterator<char>(in), {} };
        auto key = "/" + fs::relative(entry.path(), folder).generic_string();
        auto bytes = table.get(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(*bytes, expected) << key;

        auto served = shell::serve_asset(table, key);
        ASSERT_TRUE(served) << key;
        std::map<std::string, std::string> const types { { ".html", "text/html" }, { ".js", "text/javascript" },
            { ".css", "text/css" }, { ".png", "image/png" } };
        auto type = types.find(entry.path().extension().string());
        EXPECT_EQ(served->mime_type, type == types.end() ? served->mime_type : type->second) << key;
    }
    EXPECT_EQ(table.iterate().size(), files);
    EXPECT_EQ(shell::serve_asset(table, "/settings")->key, "/index.html");

    auto hashes = table.script_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].size(), 53u);
    EXPECT_TRUE(hashes[0].starts_with("'sha256-") && hashes[0].ends_with("'"));
}

TEST(EmbeddedPages, TrayIconIsAPng)
{
    auto icon = app::tray_icon_png();
    ASSERT_GT(icon.size(), 8u);
    EXPECT_EQ(icon[1], 'P');
    EXPECT_EQ(icon[2], 'N');
    EXPECT_EQ(icon[3], 'G');
}
