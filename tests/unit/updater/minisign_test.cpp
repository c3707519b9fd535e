#include "support/minisign_signer.hpp"
#include "updater/minisign.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

using namespace tessaryn;
using namespace tessaryn::updater;
using test_support::MinisignSigner;

namespace {

std::string const PACKAGE = std::string("\x7f"
                                        "ELF tessaryn 0.6.0\n",
                                19)
    + std::string(5000, '\x2a');

std::string decode(std::string const& base64)
{
    std::string bytes(base64.size(), '\0');
    size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(), base64.size(),
        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    bytes.resize(length);
    return bytes;
}

// The .minisig text with line `index` replaced.
std::string with_line(std::string const& text, size_t index, std::string const& replacement)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.at(index) = replacement;
    std::string joined;
    for (auto const& line : lines)
        joined += line + "\n";
    return joined;
}

class Minisign : public testing::Test {
protected:
    static void SetUpTestSuite() { s_signer = new MinisignSigner; }
    static void TearDownTestSuite() { delete s_signer; }
    static MinisignSigner* s_signer;
};
MinisignSigner* Minisign::s_signer = nullptr;

}

TEST_F(Minisign, AcceptsBothFormsMinisignWritesAndBothKeyForms)
{
    auto key = parse_public_key(s_signer->public_key_base64());
    ASSERT_TRUE(key) << key.error().message();
    auto pub_text = decode(s_signer->public_key_base64());
    auto key_line = pub_text.substr(pub_text.find('\n') + 1, 56);
    auto from_line = parse_public_key(key_line);
    ASSERT_TRUE(from_line) << from_line.error().message();
    EXPECT_EQ(from_line->key, key->key);

    for (auto form : { MinisignSigner::Form::Prehashed, MinisignSigner::Form::Legacy }) {
        auto signature = s_signer->sign(PACKAGE, form);
        auto verified = verify_signature(*key, signature, PACKAGE);
        EXPECT_TRUE(verified) << verified.error().message();
        // The .minisig text itself, unencoded, is accepted too.
        EXPECT_TRUE(verify_signature(*key, decode(signature), PACKAGE));
    }
}

TEST_F(Minisign, RefusesEveryTamperedPackageOrSignature)
{
    auto key = *parse_public_key(s_signer->public_key_base64());
    auto signature = s_signer->sign(PACKAGE);
    auto legacy = s_signer->sign(PACKAGE, MinisignSigner::Form::Legacy);
    auto text = decode(signature);

    auto flipped = PACKAGE;
    flipped[2500] ^= 0x01;
    MinisignSigner stranger;
    auto signature_line = text.substr(text.find('\n') + 1);
    signature_line = signature_line.substr(0, signature_line.find('\n'));
    auto flipped_signature_line = signature_line;
    flipped_signature_line[40] = flipped_signature_line[40] == 'A' ? 'B' : 'A';

    struct Case {
        char const* what;
        std::string signature;
        std::string message;
        char const* error;
    };
    Case const cases[] = {
        { "one flipped byte", signature, flipped, "the update signature does not match the downloaded package" },
        { "one flipped byte, legacy form", legacy, flipped,
            "the update signature does not match the downloaded package" },
        { "truncated package", signature, PACKAGE.substr(0, PACKAGE.size() / 2),
            "the update signature does not match the downloaded package" },
        { "another key", stranger.sign(PACKAGE), PACKAGE, "the update signature was made with another key" },
        { "truncated signature", signature.substr(0, signature.size() / 2), PACKAGE,
            "the update signature is malformed" },
        { "signature line altered", with_line(text, 1, flipped_signature_line), PACKAGE,
            "the update signature does not match the downloaded package" },
        { "trusted comment altered", with_line(text, 2, "trusted comment: tessaryn 9.9.9"), PACKAGE,
            "the global signature of the update does not match its trusted comment" },
        { "no trusted comment", with_line(text, 2, "untrusted comment: x"), PACKAGE,
            "the update signature is malformed: the trusted comment is missing" },
        { "unknown algorithm", with_line(text, 1, "RVg" + signature_line.substr(3)), PACKAGE,
            "the update signature is malformed" },
        { "not base64", "%%%", PACKAGE, "the update signature is malformed: it is not base64" },
        { "empty", "", PACKAGE, "the update signature is malformed" },
    };
    for (auto const& c : cases) {
        auto verified = verify_signature(key, c.signature, c.message);
        ASSERT_FALSE(verified) << c.what;
        EXPECT_TRUE(verified.error().message().starts_with(c.error)) << c.what << ": " << verified.error().message();
        // The pages recognise a signature failure by this word.
        EXPECT_NE(verified.error().message().find("signature"), std::string::npos) << c.what;
    }
}

TEST(MinisignKey, RefusesWhatIsNotAPublicKey)
{
    for (auto text : { "", "RW", "not base64 at all", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRPQo=" /* comment + short key */,
             "untrusted comment: x\nRWQAAAAA\n" }) {
        auto key = parse_public_key(text);
        ASSERT_FALSE(key) << text;
        EXPECT_EQ(key.error().message(), "the updater public key is not a minisign public key");
    }
}
