#include "shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessaryn::shell;

namespace {

std::vector<uint8_t> compress(std::string const& text)
{
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
        reinterpret_cast<uint8_t const*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

std::string const PNG = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20000, 'p');
std::string const HTML = "<!doctype html><title>shell</title>" + std::string(1000, ' ');
std::string const SCRIPT = "console.log('[Tessaryn] hi');" + std::string(200000, ';');
std::string const STYLE = "body{margin:0}";

// A table of the same shape as the program's: logo, HTML shell, script, style sheet, and one
// file whose stored bytes are not brotli at all.
struct Fixture {
    std::vector<std::vector<uint8_t>> stored { compress(PNG), compress(HTML), compress(SCRIPT), compress(STYLE),
        { 1, 2, 3, 4 } };
    std::vector<EmbeddedFile> files {
        { "/assets/logo-AAAA.png", stored[0] },
        { "/index.html", stored[1] },
        { "/assets/index-BBBB.js", stored[2] },
        { "/assets/index-CCCC.css", stored[3] },
        { "/assets/corrupt.css", stored[4] },
    };
    AssetTable table { files, { "'sha256-abc'" } };
};

}

TEST(AssetTable, GetIsExactAndDecompressesEveryTime)
{
    Fixture fixture;
    auto html = fixture.table.get("/index.html");
    ASSERT_TRUE(html);
    EXPECT_EQ(std::string(html->begin(), html->end()), HTML);
    EXPECT_EQ(fixture.table.get("/assets/index-BBBB.js")->size(), SCRIPT.size());
    EXPECT_FALSE(fixture.table.get("index.html"));
    EXPECT_FALSE(fixture.table.get("/INDEX.html"));
    EXPECT_FALSE(fixture.table.get("/index.htm"));
    EXPECT_FALSE(fixture.table.get("/assets/corrupt.css"));
    EXPECT_FALSE(brotli_decompress({}));
    // A stream cut short is corrupt too.
    auto cut = fixture.stored[2];
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(brotli_decompress(cut));
}

TEST(AssetTable, IteratesStoredBytesInTableOrderAndListsHashes)
{
    Fixture fixture;
    auto entries = fixture.table.iterate();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].path, "/assets/logo-AAAA.png");
    EXPECT_EQ(entries[1].stored.size(), fixture.stored[1].size());
    EXPECT_EQ(fixture.table.script_hashes("/index.html"), std::vector<std::string> { "'sha256-abc'" });

    std::vector<EmbeddedFile> none;
    AssetTable with_page { none, { "'global'" }, { { "/index.html", { "'page'" } } } };
    EXPECT_EQ(with_page.script_hashes("/index.html"), (std::vector<std::string> { "'page'", "'global'" }));
}

TEST(ServeAsset, FollowsTheLookupRules)
{
    Fixture fixture;
    struct Case {
        char const* request;
        char const* key;
        char const* mime;
        size_t bytes;
    };
    for (auto const& c : std::initializer_list<Case> {
             { "/", "/index.html", "text/html", HTML.size() },
             { "", "/index.html", "text/html", HTML.size() },
             { "/index.html", "/index.html", "text/html", HTML.size() },
             { "index.html", "/index.html", "text/html", HTML.size() },
             { "/index.html/", "/index.html", "text/html", HTML.size() },
             { "/%69ndex.html", "/index.html", "text/html", HTML.size() },
             { "/index", "/index.html", "text/html", HTML.size() },
             { "/settings", "/index.html", "text/html", HTML.size() },
             { "/favicon.svg", "/index.html", "text/html", HTML.size() },
             { "/assets/corrupt.css", "/index.html", "text/html", HTML.size() },
             { "/assets/index-CCCC.css", "/assets/index-CCCC.css", "text/css", STYLE.size() },
             { "/assets/index-BBBB.js", "/assets/index-BBBB.js", "text/javascript", SCRIPT.size() },
             { "/assets/logo-AAAA.png", "/assets/logo-AAAA.png", "image/png", PNG.size() },
             { "/assets/%", "/index.html", "text/html", HTML.size() },
             { "/%ff%fe", "/index.html", "text/html", HTML.size() },
         }) {
        auto served = serve_asset(fixture.table, c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->key, c.key) << c.request;
        EXPECT_EQ(served->mime_type, c.mime) << c.request;
        EXPECT_EQ(served->bytes.size(), c.bytes) << c.request;
    }
}

TEST(ServeAsset, FailsOnlyWithoutAnHtmlShell)
{
    std::vector<EmbeddedFile> none;
    AssetTable empty { none, {} };
    auto served = serve_asset(empty, "/settings/");
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error().message(), "asset not found: settings");
    EXPECT_EQ(serve_asset(empty, "").error().message(), "asset not found: index.html");
}

TEST(ServeAsset, RequestPathDropsSchemeHostQueryAndFragment)
{
    EXPECT_EQ(request_path_of_uri("tessaryn://localhost/index.html?view=hud"), "/index.html");
    EXPECT_EQ(request_path_of_uri("tessaryn://localhost/a/b.css#x"), "/a/b.css");
    EXPECT_EQ(request_path_of_uri("tessaryn://localhost"), "");
    EXPECT_EQ(request_path_of_uri("tessaryn://localhost?x"), "");
    EXPECT_EQ(request_path_of_uri("/index.html?view=hud"), "/index.html");
}

TEST(ServeAsset, PercentDecodingReplacesInvalidUtf8)
{
    EXPECT_EQ(percent_decode_lossy("%69ndex"), "index");
    EXPECT_EQ(percent_decode_lossy("a%2"), "a%2");
    EXPECT_EQ(percent_decode_lossy("%zz"), "%zz");
    EXPECT_EQ(percent_decode_lossy("%C3%A9"), "\xC3\xA9");
    EXPECT_EQ(percent_decode_lossy("%ff"), "\xEF\xBF\xBD");
    // An overlong encoding of "/" is not UTF-8.
    EXPECT_EQ(percent_decode_lossy("%C0%AF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}
