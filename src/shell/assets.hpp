#pragma once

// The pages' files compiled into the program, brotli-compressed, and the rules by which a
// request of the program's own scheme finds its file. No GTK here.
//
//     auto served = serve_asset(table, "/index.html/");   // the HTML shell, "text/html"

#include "base/error/error.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaryn::shell {

// One file as stored: its path (always beginning with "/") and its compressed bytes.
struct EmbeddedFile {
    std::string_view path;
    std::span<uint8_t const> stored;
};

class AssetTable {
public:
    AssetTable(std::span<EmbeddedFile const> files, std::vector<std::string> global_script_hashes,
        std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes = {});

    // The decompressed bytes of exactly this path, or none (also for corrupt data).
    // Nothing is cached: every call decompresses afresh.
    [[nodiscard]] std::optional<std::vector<uint8_t>> get(std::string_view key) const;
    // Every entry in table order, with its compressed bytes.
    [[nodiscard]] std::span<EmbeddedFile const> iterate() const { return m_files; }
    // The page's own hashes followed by the global list.
    [[nodiscard]] std::vector<std::string> script_hashes(std::string_view page_key) const;

private:
    std::span<EmbeddedFile const> m_files;
    std::unordered_map<std::string_view, size_t> m_index;
    std::vector<std::string> m_global_hashes;
    std::map<std::string, std::vector<std::string>, std::less<>> m_page_hashes;
};

// Streaming brotli decoding through two 4 KiB buffers; none when the data is corrupt.
[[nodiscard]] std::optional<std::vector<uint8_t>> brotli_decompress(std::span<uint8_t const> stored);

struct ServedAsset {
    std::string key;
    std::vector<uint8_t> bytes;
    std::string mime_type;
};

// The path part of a request of our scheme: the query and fragment removed.
[[nodiscard]] std::string request_path_of_uri(std::string_view uri);

// Finds the file for a request path by the serving rules: one trailing "/" dropped,
// percent-decoding, "" → "index.html", then the key, key + ".html", key + "/index.html"
// and "/index.html" in turn. Fails with "asset not found: {}".
[[nodiscard]] Result<ServedAsset> serve_asset(AssetTable const& table, std::string_view request_path);

// The content type from the content where it names its format, else from the extension.
[[nodiscard]] std::string mime_type_for(std::string_view path, std::span<uint8_t const> bytes);

// Percent-decoding; bytes that do not form valid UTF-8 become U+FFFD.
[[nodiscard]] std::string percent_decode_lossy(std::string_view text);

}
