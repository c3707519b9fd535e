#include "updater/minisign.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace tessaryn::updater {

namespace {

    constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment:";
    constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";
    // A trusted comment is one line; minisign itself allows 1 KiB.
    constexpr size_t MAX_TRUSTED_COMMENT = 1024;

    bool ensure_sodium()
    {
        static int const status = sodium_init();
        return status >= 0;
    }

    std::optional<std::vector<uint8_t>> decode_base64(std::string_view text, char const* ignore)
    {
        std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
        size_t length = 0;
        char const* end = nullptr;
        if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), ignore, &length, &end,
                sodium_base64_VARIANT_ORIGINAL)
                != 0
            || end != text.data() + text.size())
            return std::nullopt;
        bytes.resize(length);
        return bytes;
    }

    std::vector<std::string_view> split_lines(std::string_view text)
    {
        std::vector<std::string_view> lines;
        while (!text.empty()) {
            auto end = text.find('\n');
            auto line = text.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines.push_back(line);
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
        return lines;
    }

    // The text of a key or signature file, whether given as itself or as its base64.
    std::optional<std::string> file_text(std::string_view given)
    {
        if (given.starts_with(UNTRUSTED_PREFIX))
            return std::string(given);
        auto decoded = decode_base64(given, " \t\r\n");
        if (!decoded)
            return std::nullopt;
        return std::string(decoded->begin(), decoded->end());
    }

    std::string hex(std::array<uint8_t, 8> const& key_id)
    {
        // minisign prints key ids as the little-endian number in upper-case hex.
        std::string text;
        for (auto it = key_id.rbegin(); it != key_id.rend(); ++it)
            text += fmt::format("{:02X}", *it);
        return text;
    }

    struct SignatureFile {
        bool prehashed { false };
        std::array<uint8_t, 8> key_id {};
        std::array<uint8_t, crypto_sign_BYTES> signature {};
        std::string trusted_comment;
        std::array<uint8_t, crypto_sign_BYTES> global_signature {};
    };

    Result<SignatureFile> parse_signature_file(std::string_view given)
    {
        auto malformed
            = [](char const* what) { return fail(fmt::format("the update signature is malformed: {}", what)); };
        auto text = file_text(given);
        if (!text)
            return malformed("it is not base64");
        auto lines = split_lines(*text);
        if (lines.size() < 4 || !lines[0].starts_with(UNTRUSTED_PREFIX))
            return malformed("it is not a minisign signature file");

        SignatureFile file;
        auto signature = decode_base64(lines[1], nullptr);
        if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES)
            return malformed("the signature line has the wrong length");
        if ((*signature)[0] != 'E' || ((*signature)[1] != 'd' && (*signature)[1] != 'D'))
            return malformed("unknown signature algorithm");
        file.prehashed = (*signature)[1] == 'D';
        std::copy_n(signature->begin() + 2, 8, file.key_id.begin());
        std::copy_n(signature->begin() + 10, crypto_sign_BYTES, file.signature.begin());

        if (!lines[2].starts_with(TRUSTED_PREFIX) || lines[2].size() - TRUSTED_PREFIX.size() > MAX_TRUSTED_COMMENT)
            return malformed("the trusted comment is missing");
        file.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
        auto global = decode_base64(lines[3], nullptr);
        if (!global || global->size() != crypto_sign_BYTES)
            return malformed("the global signature has the wrong length");
        std::copy(global->begin(), global->end(), file.global_signature.begin());
        return file;
    }

}

Result<PublicKey> parse_public_key(std::string_view text)
{
    if (!ensure_sodium())
        return fail("the signature library could not be initialised");
    auto invalid = [] { return fail("the updater public key is not a minisign public key"); };
    std::string_view key_line = text;
    std::optional<std::string> file;
    if (!text.starts_with("RW")) {
        file = file_text(text);
        if (!file)
            return invalid();
        auto lines = split_lines(*file);
        if (lines.size() < 2 || !lines[0].starts_with(UNTRUSTED_PREFIX))
            return invalid();
        key_line = lines[1];
    }
    auto bytes = decode_base64(key_line, nullptr);
    if (!bytes || bytes->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return invalid();
    PublicKey key;
    std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->begin() + 10, crypto_sign_PUBLICKEYBYTES, key.key.begin());
    return key;
}

Result<std::string> verify_signature(PublicKey const& key, std::string_view signature, std::string_view message)
{
    if (!ensure_sodium())
        return fail("the signature library could not be initialised");
    TRY_ASSIGN(file, parse_signature_file(signature));
    if (file.key_id != key.key_id)
        return fail(fmt::format("the update signature was made with another key (key id {}, expected {})",
            hex(file.key_id), hex(key.key_id)));

    auto const* data = reinterpret_cast<unsigned char const*>(message.data());
    size_t size = message.size();
    std::array<uint8_t, crypto_generichash_BYTES_MAX> hash {};
    if (file.prehashed) {
        crypto_generichash(hash.data(), hash.size(), data, size, nullptr, 0);
        data = hash.data();
        size = hash.size();
    }
    if (crypto_sign_verify_detached(file.signature.data(), data, size, key.key.data()) != 0)
        return fail("the update signature does not match the downloaded package");

    std::string signed_comment(file.signature.begin(), file.signature.end());
    signed_comment += file.trusted_comment;
    if (crypto_sign_verify_detached(file.global_signature.data(),
            reinterpret_cast<unsigned char const*>(signed_comment.data()), signed_comment.size(), key.key.data())
        != 0)
        return fail("the global signature of the update does not match its trusted comment");
    return std::move(file.trusted_comment);
}

}
