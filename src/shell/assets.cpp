#include "shell/assets.hpp"

#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace tessaryn::shell {

namespace {

    constexpr std::string_view TARGET = log::target::SHELL_ASSETS;

    int hex_value(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool ends_with(std::string_view text, std::string_view suffix)
    {
        return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
    }

}

AssetTable::AssetTable(std::span<EmbeddedFile const> files, std::vector<std::string> global_script_hashes,
    std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes)
    : m_files(files)
    , m_global_hashes(std::move(global_script_hashes))
    , m_page_hashes(std::move(page_script_hashes))
{
    for (size_t i = 0; i < files.size(); ++i)
        m_index.emplace(files[i].path, i);
}

std::optional<std::vector<uint8_t>> AssetTable::get(std::string_view key) const
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    return brotli_decompress(m_files[found->second].stored);
}

std::vector<std::string> AssetTable::script_hashes(std::string_view page_key) const
{
    std::vector<std::string> hashes;
    if (auto page = m_page_hashes.find(page_key); page != m_page_hashes.end())
        hashes = page->second;
    hashes.insert(hashes.end(), m_global_hashes.begin(), m_global_hashes.end());
    return hashes;
}

std::optional<std::vector<uint8_t>> brotli_decompress(std::span<uint8_t const> stored)
{
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;
    std::vector<uint8_t> output;
    output.reserve(stored.size());
    std::array<uint8_t, 4096> input_buffer {};
    std::array<uint8_t, 4096> output_buffer {};
    size_t consumed = 0;
    size_t available_in = 0;
    uint8_t const* next_in = input_buffer.data();
    while (true) {
        if (available_in == 0 && consumed < stored.size()) {
            size_t chunk = std::min(input_buffer.size(), stored.size() - consumed);
            std::copy_n(stored.data() + consumed, chunk, input_buffer.data());
            consumed += chunk;
            available_in = chunk;
            next_in = input_buffer.data();
        }
        size_t available_out = output_buffer.size();
        uint8_t* next_out = output_buffer.data();
        auto result
            = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        output.insert(output.end(), output_buffer.data(), next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return output;
        if (result == BROTLI_DECODER_RESULT_ERROR)
            return std::nullopt;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && available_in == 0 && consumed == stored.size())
            return std::nullopt;
    }
}

std::string percent_decode_lossy(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return replace_ill_formed_utf8(bytes);
}

std::string request_path_of_uri(std::string_view uri)
{
    auto scheme_end = uri.find("://");
    if (scheme_end != std::string_view::npos) {
        uri.remove_prefix(scheme_end + 3);
        auto path_start = uri.find_first_of("/?#");
        uri = path_start == std::string_view::npos ? std::string_view {} : uri.substr(path_start);
    }
    auto end = uri.find_first_of("?#");
    return std::string(uri.substr(0, end));
}

std::string mime_type_for(std::string_view path, std::span<uint8_t const> bytes)
{
    auto starts = [&](std::initializer_list<uint8_t> magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (starts({ 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }))
        return "image/png";
    if (starts({ 0xFF, 0xD8, 0xFF }))
        return "image/jpeg";
    if (starts({ 'G', 'I', 'F', '8' }))
        return "image/gif";
    if (starts({ 'w', 'O', 'F', '2' }))
        return "font/woff2";
    auto dot = path.rfind('.');
    auto extension = dot == std::string_view::npos ? std::string_view {} : path.substr(dot + 1);
    static std::map<std::string_view, char const*> const BY_EXTENSION {
        { "html", "text/html" },
        { "htm", "text/html" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "css", "text/css" },
        { "json", "application/json" },
        { "svg", "image/svg+xml" },
        { "png", "image/png" },
        { "ico", "image/vnd.microsoft.icon" },
        { "txt", "text/plain" },
        { "woff2", "font/woff2" },
        { "wasm", "application/wasm" },
    };
    if (auto found = BY_EXTENSION.find(extension); found != BY_EXTENSION.end())
        return found->second;
    return "application/octet-stream";
}

Result<ServedAsset> serve_asset(AssetTable const& table, std::string_view request_path)
{
    std::string_view path = request_path;
    if (ends_with(path, "/"))
        path.remove_suffix(1);
    std::string decoded = percent_decode_lossy(path);
    if (decoded.empty())
        decoded = "index.html";
    else if (decoded.front() == '/')
        decoded.erase(0, 1);
    std::string key = decoded.starts_with('/') ? decoded : "/" + decoded;

    for (auto const& candidate : { key, key + ".html", key + "/index.html", std::string("/index.html") }) {
        if (auto bytes = table.get(candidate)) {
            auto mime = mime_type_for(candidate, *bytes);
            return ServedAsset { candidate, std::move(*bytes), std::move(mime) };
        }
        log::debug(TARGET, "asset {} not found", candidate);
    }
    return fail("asset not found: " + decoded);
}

}
