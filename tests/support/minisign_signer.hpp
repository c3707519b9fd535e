#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::test_support {

// A throw-away minisign key pair made with the real `minisign` tool, for signing test
// packages. The keys live in a temporary folder removed with the object.
//
//     MinisignSigner signer;
//     auto signature = signer.sign(package);           // base64 of the .minisig file
//     config["pubkey"] = signer.public_key_base64();   // base64 of the .pub file
class MinisignSigner {
public:
    enum class Form {
        Prehashed,
        Legacy,
    };

    MinisignSigner();
    ~MinisignSigner();
    MinisignSigner(MinisignSigner const&) = delete;
    MinisignSigner& operator=(MinisignSigner const&) = delete;

    [[nodiscard]] std::string const& public_key_base64() const { return m_public_key_base64; }
    [[nodiscard]] std::filesystem::path secret_key_path() const { return m_folder / "key.sec"; }

    // The base64 of the .minisig file minisign writes for `data`.
    [[nodiscard]] std::string sign(std::string_view data, Form form = Form::Prehashed,
        std::string const& trusted_comment = "tessaryn test package") const;

private:
    std::filesystem::path m_folder;
    std::string m_public_key_base64;
};

// Runs a program with arguments (no shell), standard input from /dev/null, its output
// discarded; returns the exit status, or -1 when it could not run.
int run_program(std::vector<std::string> const& arguments);

std::string read_file(std::filesystem::path const& path);
void write_file(std::filesystem::path const& path, std::string_view contents);

}
