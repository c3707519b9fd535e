#include "support/minisign_signer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace tessaryn::test_support {

namespace {

    std::string base64(std::string_view bytes)
    {
        static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
            if (i + 1 < bytes.size())
                group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size())
                group |= static_cast<uint8_t>(bytes[i + 2]);
            text += ALPHABET[(group >> 18) & 63];
            text += ALPHABET[(group >> 12) & 63];
            text += i + 1 < bytes.size() ? ALPHABET[(group >> 6) & 63] : '=';
            text += i + 2 < bytes.size() ? ALPHABET[group & 63] : '=';
        }
        return text;
    }

}

int run_program(std::vector<std::string> const& arguments)
{
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(std::filesystem::path const& path, std::string_view contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

MinisignSigner::MinisignSigner()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaryn-minisign-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_folder = pattern;
    auto pub = (m_folder / "key.pub").string();
    if (run_program({ "minisign", "-G", "-W", "-f", "-p", pub, "-s", secret_key_path().string() }) != 0)
        throw std::runtime_error("minisign -G failed (is the minisign package installed?)");
    m_public_key_base64 = base64(read_file(pub));
}

MinisignSigner::~MinisignSigner()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string MinisignSigner::sign(std::string_view data, Form form, std::string const& trusted_comment) const
{
    auto file = m_folder / "package";
    auto signature = m_folder / "package.minisig";
    write_file(file, data);
    std::vector<std::string> arguments { "minisign", "-S", "-s", secret_key_path().string(), "-m", file.string(), "-x",
        signature.string(), "-t", trusted_comment };
    if (form == Form::Legacy)
        arguments.push_back("-l");
    if (run_program(arguments) != 0)
        throw std::runtime_error("minisign -S failed");
    return base64(read_file(signature));
}

}
