#pragma once

#include "base/error/error.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaryn::updater {

// A minisign public key: its 8-byte key id and the Ed25519 key.
struct PublicKey {
    std::array<uint8_t, 8> key_id {};
    std::array<uint8_t, 32> key {};
};

// Reads the updater's configured key: the base64 of a minisign .pub file (its comment
// line and key line), or the key line alone ("RW…").
[[nodiscard]] Result<PublicKey> parse_public_key(std::string_view text);

// Verifies a minisign signature over `message`: the legacy form ("Ed", the message
// signed as it is) or the prehashed form ("ED", its BLAKE2b-512 hash signed), and the
// global signature that binds the trusted comment to it. `signature` is the base64 of
// the .minisig file, or the file's text itself. Gives the verified trusted comment; every
// failure is an error whose text names the signature.
[[nodiscard]] Result<std::string> verify_signature(
    PublicKey const& key, std::string_view signature, std::string_view message);

}
