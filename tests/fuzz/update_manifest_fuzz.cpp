// Any update-site answer: the manifest reader never crashes, and an offer it accepts has
// a version that reads back to itself, an http(s) address with no space or control
// character and fields within their bounds. The offer's signature is checked as an
// install checks it, against a fixed test package: only a signature the test key really
// made passes, and it yields exactly the trusted comment that was signed. Then the offer
// is signed here with that key, in both minisign forms, as text and as base64: each
// verifies to its comment, which names the offer's release and no other; the same
// signature over a changed package, under a changed trusted comment or with another key
// id is refused.
//
// The committed corpus holds manifests whose signatures the real minisign tool made with
// the test key below (minisign -G -W; the seed is the first half of its secret key).

#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/release_comment.hpp"

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

using namespace tessaryn::updater;

constexpr std::array<uint8_t, 8> TEST_KEY_ID = { 0x4d, 0x37, 0xcf, 0x2f, 0xa9, 0x4e, 0x09, 0x14 };
constexpr std::array<uint8_t, 32> TEST_KEY_SEED
    = { 0xef, 0x38, 0x1e, 0x61, 0x52, 0x55, 0x69, 0xfb, 0xbe, 0x9c, 0xc3, 0x91, 0x49, 0x54, 0x6c, 0xe8, 0x94, 0x3d,
          0x59, 0xdb, 0xff, 0x8a, 0x05, 0x65, 0xca, 0xc5, 0x33, 0x0b, 0x8f, 0xa7, 0x03, 0x62 };

// What the corpus's genuine signatures sign, and the trusted comments they carry.
constexpr std::string_view TEST_PACKAGE = "a Tessaryn test package\n";
std::set<std::string> const SIGNED_COMMENTS
    = { "tessaryn 0.6.0 linux-x86_64 tessaryn", "tessaryn 0.6.0-beta.2+build.7 linux-x86_64 tessaryn",
          "tessaryn 0.6.0 linux-aarch64 tessaryn", "tessaryn test package" };

std::string to_base64(std::string_view bytes)
{
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(),
        sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating NUL
    return text;
}

struct KeyPair {
    PublicKey public_key;
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secret {};
};

KeyPair make_key_pair()
{
    if (sodium_init() < 0)
        __builtin_trap();
    KeyPair pair;
    pair.public_key.key_id = TEST_KEY_ID;
    crypto_sign_seed_keypair(pair.public_key.key.data(), pair.secret.data(), TEST_KEY_SEED.data());
    // Through the reader of the configured key, as the updater gets it.
    std::string line = "Ed";
    line.append(TEST_KEY_ID.begin(), TEST_KEY_ID.end());
    line.append(pair.public_key.key.begin(), pair.public_key.key.end());
    auto parsed = parse_public_key(to_base64(line));
    if (!parsed || parsed->key_id != pair.public_key.key_id || parsed->key != pair.public_key.key)
        __builtin_trap();
    return pair;
}

KeyPair const& test_key()
{
    static KeyPair const pair = make_key_pair();
    return pair;
}

std::string sign_bytes(std::string_view message)
{
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
        reinterpret_cast<unsigned char const*>(message.data()), message.size(), test_key().secret.data());
    return signature;
}

// A .minisig file as minisign writes it, by the test key or under another key id.
std::string minisig(std::string_view message, std::string const& comment, bool prehashed, bool other_key_id = false)
{
    std::string hash(crypto_generichash_BYTES_MAX, '\0');
    if (prehashed) {
        crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
            reinterpret_cast<unsigned char const*>(message.data()), message.size(), nullptr, 0);
        message = hash;
    }
    auto signature = sign_bytes(message);
    std::string line = prehashed ? "ED" : "Ed";
    line.append(TEST_KEY_ID.begin(), TEST_KEY_ID.end());
    if (other_key_id)
        line[2] ^= 1;
    line += signature;
    return "untrusted comment: signature from the fuzz target's key\n" + to_base64(line)
        + "\ntrusted comment: " + comment + "\n" + to_base64(sign_bytes(signature + comment)) + "\n";
}

void check_offer(Release const& release)
{
    auto again = parse_version(release.version.to_string());
    if (!again || !(*again == release.version) || again->build != release.version.build)
        __builtin_trap();
    std::string scheme = release.url.substr(0, 8);
    for (auto& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!scheme.starts_with("https://") && !scheme.starts_with("http://"))
        __builtin_trap();
    for (unsigned char c : release.url)
        if (c <= ' ' || c == 0x7f)
            __builtin_trap();
    if (release.url.size() > 8192 || release.signature.size() > 4096 || (release.notes && release.notes->size() > 65536)
        || (release.pub_date && release.pub_date->size() > 64))
        __builtin_trap();
}

// A signature this key makes over `package` for `comment` verifies to the comment, and
// nothing changed verifies.
void check_signing(std::string_view package, std::string const& comment)
{
    auto const& key = test_key().public_key;
    for (bool prehashed : { true, false }) {
        auto file = minisig(package, comment, prehashed);
        for (auto const& form : { file, to_base64(file) }) {
            auto verified = verify_signature(key, form, package);
            if (!verified || *verified != comment)
                __builtin_trap();
        }
        if (verify_signature(key, file, std::string(package) + "x"))
            __builtin_trap();
        auto comment_line = file.find("\ntrusted comment: ") + 1;
        auto changed = file;
        changed.insert(file.find('\n', comment_line), "x");
        if (verify_signature(key, changed, package))
            __builtin_trap();
        if (verify_signature(key, minisig(package, comment, prehashed, true), package))
            __builtin_trap();
    }
}

// The comment of the release script names this offer and nothing else.
void check_comment(Release const& release)
{
    auto comment = "tessaryn " + release.version.to_string() + " " + std::string(PLATFORM) + " tessaryn";
    check_signing(TEST_PACKAGE, comment);
    if (!comment_names_release(comment, release.version, PLATFORM))
        __builtin_trap();
    auto next = release.version;
    ++next.patch;
    if (comment_names_release(comment, next, PLATFORM) || comment_names_release(comment, release.version, "other"))
        __builtin_trap();
}

bool is_one_line(std::string_view text)
{
    return text.size() <= 1024 && text.find_first_of("\r\n") == std::string_view::npos;
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view body(reinterpret_cast<char const*>(data), size);
    auto release = parse_manifest(body);
    if (!release)
        return 0;
    check_offer(*release);

    auto verified = verify_signature(test_key().public_key, release->signature, TEST_PACKAGE);
    if (verified && !SIGNED_COMMENTS.contains(*verified))
        __builtin_trap();

    check_comment(*release);
    // Whatever one line the notes hold comes back exactly as it was signed, over the
    // manifest's own bytes.
    if (release->notes && is_one_line(*release->notes))
        check_signing(body, *release->notes);
    return 0;
}
