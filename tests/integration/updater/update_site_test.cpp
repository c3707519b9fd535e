#include "support/inline_app.hpp"
#include "support/loopback_server.hpp"
#include "support/minisign_signer.hpp"
#include "support/reply_catcher.hpp"
#include "updater/updater_plugin.hpp"

#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

using namespace tessaryn;
using nlohmann::json;
namespace fs = std::filesystem;
using test_support::MinisignSigner;
using test_support::read_file;
using test_support::write_file;

namespace {

// The pages' rules for turning an update failure into a message, by the words it holds.
std::string classify_update_error(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    auto has = [&](std::initializer_list<char const*> words) {
        return std::any_of(
            words.begin(), words.end(), [&](char const* word) { return text.find(word) != std::string::npos; });
    };
    if (has({ "os error 30", "read-only" }))
        return "read-only";
    if (has({ "permission denied", "not permitted", "os error 1" }))
        return "permission";
    if (has({ "dns", "connect", "timed out", "timeout", "offline", "failed to fetch", "network" }))
        return "network";
    if (has({ "signature" }))
        return "signature";
    return "other";
}

std::string const INSTALLED = "#!/bin/sh\necho 0.5.1\n";

// The new program: a script that names its version, padded so a cut download is a real cut.
std::string new_program()
{
    return "#!/bin/sh\necho 0.6.0\nexit 0\n# " + std::string(256 * 1024, 'p') + "\n";
}

std::string run_and_read(fs::path const& program)
{
    std::string output;
    if (FILE* pipe = popen(program.c_str(), "r")) {
        char buffer[256];
        while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

// What must not change when an update is refused.
struct Snapshot {
    std::string contents;
    ino_t inode { 0 };
    mode_t mode { 0 };
    std::vector<std::string> folder;

    bool operator==(Snapshot const&) const = default;
};

class UpdateSite : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tessaryn-update-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_home = pattern;
        m_program = m_home / "Applications" / "Tessaryn" / "tessaryn";
        fs::create_directories(m_program.parent_path());
        write_file(m_program, INSTALLED);
        ASSERT_EQ(chmod(m_program.c_str(), 0755), 0);

        m_site.server().Get("/latest.json", [this](httplib::Request const&, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            response.status = m_manifest_status;
            response.set_content(m_manifest, "application/json");
        });
        m_site.server().Get("/package", [this](httplib::Request const&, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            response.set_content(m_package, "application/octet-stream");
        });
        // Announces the whole package, sends half of it, then drops the connection.
        m_site.server().Get("/cut", [this](httplib::Request const&, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            auto half = m_package.substr(0, m_package.size() / 2);
            response.set_content_provider(
                m_package.size(), "application/octet-stream", [half](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset >= half.size())
                        return false;
                    sink.write(half.data() + offset, half.size() - offset);
                    return true;
                });
        });
        m_site.start();
        unsetenv("TESSARYN_UPDATER_ENDPOINT");
    }

    void TearDown() override
    {
        m_site.stop();
        fs::remove_all(m_home);
    }

    void serve(json const& manifest, std::string package = new_program(), int status = 200)
    {
        std::lock_guard lock(m_mutex);
        m_manifest = manifest.dump();
        m_manifest_status = status;
        m_package = std::move(package);
    }

    // A signature as the release script makes it: its trusted comment names the version
    // and the platform.
    static std::string release_signature(MinisignSigner const& signer, std::string_view package,
        std::string const& version = "0.6.0", MinisignSigner::Form form = MinisignSigner::Form::Prehashed)
    {
        return signer.sign(
            package, form, "tessaryn " + version + " linux-x86_64 tessaryn-" + version + "-linux-x86_64");
    }

    json manifest(std::string const& signature, std::string const& path = "/package", char const* version = "0.6.0")
    {
        return { { "version", version }, { "notes", "Faster dictation." }, { "pub_date", "2026-12-01T10:00:00Z" },
            { "platforms",
                { { "linux-x86_64", { { "url", m_site.origin() + path }, { "signature", signature } } } } } };
    }

    std::unique_ptr<updater::UpdaterPlugin> plugin(std::string endpoint = {})
    {
        m_app.set_plugin_config("updater",
            { { "active", true }, { "dialog", false },
                { "endpoints", { endpoint.empty() ? m_site.origin() + "/latest.json" : endpoint } },
                { "pubkey", m_signer.public_key_base64() } });
        auto made = std::make_unique<updater::UpdaterPlugin>(m_program);
        EXPECT_TRUE(made->init(m_app));
        return made;
    }

    Result<json> call(updater::UpdaterPlugin& plugin, std::string command, json args = json::object())
    {
        test_support::ReplyCatcher catcher;
        EXPECT_TRUE(plugin.handle(
            m_app, { .command = std::move(command), .window_label = "main", .args = args }, catcher.reply()));
        if (!catcher.answered_within(std::chrono::seconds(60)))
            return fail("no answer");
        return catcher.get();
    }

    Snapshot snapshot() const
    {
        struct stat info { };
        stat(m_program.c_str(), &info);
        Snapshot taken { read_file(m_program), info.st_ino, info.st_mode };
        for (auto const& item : fs::directory_iterator(m_program.parent_path()))
            taken.folder.push_back(item.path().filename().string());
        std::sort(taken.folder.begin(), taken.folder.end());
        return taken;
    }

    static void SetUpTestSuite()
    {
        s_signer = new MinisignSigner;
        s_stranger = new MinisignSigner;
    }
    static void TearDownTestSuite()
    {
        delete s_signer;
        delete s_stranger;
    }

    MinisignSigner& m_signer = *s_signer;
    MinisignSigner& m_stranger = *s_stranger;
    headless::HeadlessApp m_app { test_support::EMPTY_INLINE_APP };
    test_support::LoopbackServer m_site;
    fs::path m_home;
    fs::path m_program;
    std::mutex m_mutex;
    std::string m_manifest;
    int m_manifest_status { 200 };
    std::string m_package;

    static MinisignSigner* s_signer;
    static MinisignSigner* s_stranger;
};
MinisignSigner* UpdateSite::s_signer = nullptr;
MinisignSigner* UpdateSite::s_stranger = nullptr;

}

TEST_F(UpdateSite, OffersNothingWhenTheSiteHasNoNewerVersion)
{
    auto updater = plugin();
    auto signature = release_signature(m_signer, new_program());
    for (auto version : { "0.5.1", "0.5.0", "0.5.1-rc.1", "v0.4.9" }) {
        serve(manifest(signature, "/package", version));
        auto answer = call(*updater, "check");
        ASSERT_TRUE(answer) << version << ": " << answer.error().message();
        EXPECT_EQ(*answer, nullptr) << version;
    }
    serve(json::object(), "", 204);
    EXPECT_EQ(*call(*updater, "check"), nullptr);
    EXPECT_EQ(snapshot().contents, INSTALLED);
}

TEST_F(UpdateSite, InstallsANewerPackageMadeByTheReleaseScript)
{
    // The release script signs with the key given on its command line and writes the manifest.
    auto out = m_home / "release";
    write_file(m_home / "notes.md", "Faster dictation.\nFewer typos.");
    write_file(m_home / "tessaryn-build", new_program());
    chmod((m_home / "tessaryn-build").c_str(), 0755);
    ASSERT_EQ(
        test_support::run_program({ TESSARYN_SOURCE_DIR "/scripts/release", "--key",
            m_signer.secret_key_path().string(), "--version", "0.6.0", "--url", m_site.origin() + "/package", "--notes",
            (m_home / "notes.md").string(), "--binary", (m_home / "tessaryn-build").string(), "--out", out.string() }),
        0);
    auto released = json::parse(read_file(out / "latest.json"));
    EXPECT_EQ(released["platforms"]["linux-x86_64"]["url"], m_site.origin() + "/package");
    {
        std::lock_guard lock(m_mutex);
        m_manifest = released.dump();
        m_package = read_file(out / "tessaryn-0.6.0-linux-x86_64");
    }

    auto updater = plugin();
    auto offer = call(*updater, "check");
    ASSERT_TRUE(offer) << offer.error().message();
    ASSERT_TRUE(offer->is_object()) << offer->dump();
    EXPECT_TRUE((*offer)["rid"].is_number_integer());
    EXPECT_EQ((*offer)["version"], "0.6.0");
    EXPECT_EQ((*offer)["currentVersion"], "0.5.1");
    EXPECT_EQ((*offer)["body"], "Faster dictation.\nFewer typos.");
    EXPECT_TRUE((*offer)["date"].is_string());
    EXPECT_EQ((*offer)["available"], true);

    auto installed = call(*updater, "download_and_install", { { "rid", (*offer)["rid"] } });
    ASSERT_TRUE(installed) << installed.error().message();
    EXPECT_EQ(*installed, nullptr);
    auto after = snapshot();
    EXPECT_EQ(after.contents, new_program());
    EXPECT_EQ(after.mode & 07777, 0755u);
    EXPECT_EQ(after.folder, std::vector<std::string> { "tessaryn" });
    EXPECT_EQ(run_and_read(m_program), "0.6.0\n");
}

TEST_F(UpdateSite, RefusesTamperedPackagesAndLeavesTheProgramUntouched)
{
    auto package = new_program();
    auto signature = release_signature(m_signer, package);
    auto flipped = package;
    flipped[package.size() / 3] ^= 0x20;
    auto legacy = release_signature(m_signer, package, "0.6.0", MinisignSigner::Form::Legacy);

    struct Case {
        char const* what;
        json manifest;
        std::string package;
        char const* kind; // what the pages make of the error
    };
    Case const cases[] = {
        { "one flipped byte", manifest(signature), flipped, "signature" },
        { "one flipped byte, legacy signature", manifest(legacy), flipped, "signature" },
        { "signed by another key", manifest(release_signature(m_stranger, package)), package, "signature" },
        { "truncated signature", manifest(signature.substr(0, signature.size() / 2)), package, "signature" },
        { "download cut halfway", manifest(signature, "/cut"), package, "network" },
        { "package missing on the site", manifest(signature, "/absent"), package, "other" },
    };
    for (auto const& c : cases) {
        serve(c.manifest, c.package);
        auto before = snapshot();
        auto updater = plugin();
        auto offer = call(*updater, "check");
        ASSERT_TRUE(offer) << c.what << ": " << offer.error().message();
        auto installed = call(*updater, "download_and_install", { { "rid", (*offer)["rid"] } });
        ASSERT_FALSE(installed) << c.what;
        EXPECT_EQ(classify_update_error(installed.error().message()), c.kind)
            << c.what << ": " << installed.error().message();
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

TEST_F(UpdateSite, RefusesAGenuinePackageOfferedAsAnotherVersionOrPlatform)
{
    // A genuine package of an older release, as the release script signed it.
    std::string const older = "#!/bin/sh\necho 0.5.0\n";
    auto signature = release_signature(m_signer, older, "0.5.0");
    auto for_mac = m_signer.sign(
        older, MinisignSigner::Form::Prehashed, "tessaryn 9.0.0 darwin-aarch64 tessaryn-9.0.0-darwin-aarch64");
    struct Case {
        char const* what;
        std::string signature;
    };
    Case const cases[] = {
        { "older release replayed as 9.0.0", signature },
        { "another platform's package", for_mac },
        { "a comment in no release's form", m_signer.sign(older) },
    };
    for (auto const& c : cases) {
        serve(manifest(c.signature, "/package", "9.0.0"), older);
        auto before = snapshot();
        auto updater = plugin();
        auto offer = call(*updater, "check");
        ASSERT_TRUE(offer) << c.what << ": " << offer.error().message();
        EXPECT_EQ((*offer)["version"], "9.0.0");
        auto installed = call(*updater, "download_and_install", { { "rid", (*offer)["rid"] } });
        ASSERT_FALSE(installed) << c.what;
        EXPECT_EQ(installed.error().message(), "signature does not match this version") << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    EXPECT_EQ(run_and_read(m_program), "0.5.1\n");
}

TEST_F(UpdateSite, RefusesManifestsThatCannotBeTrustedBeforeDownloadingAnything)
{
    auto signature = release_signature(m_signer, new_program());
    auto without_signature = manifest(signature);
    without_signature["platforms"]["linux-x86_64"].erase("signature");
    auto without_url = manifest(signature);
    without_url["platforms"]["linux-x86_64"].erase("url");
    auto local_file = manifest(signature);
    local_file["platforms"]["linux-x86_64"]["url"] = "file://" + m_program.string();
    auto huge_notes = manifest(signature);
    huge_notes["notes"] = std::string(2u << 20, 'n');

    struct Case {
        char const* what;
        json manifest;
        char const* error;
    };
    Case const cases[] = {
        { "no signature", without_signature, "the `signature` field was not set on the updater response" },
        { "no url", without_url, "the `url` field was not set on the updater response" },
        { "a local file", local_file, "the `url` field of the updater response is not an http or https address" },
        { "a manifest of 2 MiB", huge_notes, "Failed to check for updates: the answer is larger than 1 MiB" },
        { "a version that does not parse", manifest(signature, "/package", "latest"),
            "the `version` field of the updater response: `latest` is not a semantic version" },
    };
    auto before = snapshot();
    for (auto const& c : cases) {
        serve(c.manifest);
        auto updater = plugin();
        auto answer = call(*updater, "check");
        ASSERT_FALSE(answer) << c.what;
        EXPECT_EQ(answer.error().message(), c.error) << c.what;
    }
    EXPECT_EQ(snapshot(), before);

    // An offer the page never got cannot be installed.
    auto updater = plugin();
    auto unknown = call(*updater, "download_and_install", { { "rid", 99 } });
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "no update offer with id 99: check for updates again");
    auto missing = call(*updater, "download_and_install");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
        "invalid args `rid` for command `download_and_install`: command download_and_install missing required key rid");
}

TEST_F(UpdateSite, AnUnreachableSiteReadsAsANetworkFailureAndTheOverrideReplacesTheEndpoint)
{
    test_support::LoopbackServer closed;
    closed.start();
    auto dead = closed.origin() + "/latest.json";
    closed.stop();

    auto updater = plugin(dead);
    auto answer = call(*updater, "check");
    ASSERT_FALSE(answer);
    EXPECT_EQ(classify_update_error(answer.error().message()), "network") << answer.error().message();

    serve(manifest(release_signature(m_signer, new_program())));
    setenv("TESSARYN_UPDATER_ENDPOINT", (m_site.origin() + "/latest.json").c_str(), 1);
    auto offer = call(*updater, "check");
    unsetenv("TESSARYN_UPDATER_ENDPOINT");
    ASSERT_TRUE(offer) << offer.error().message();
    EXPECT_EQ((*offer)["version"], "0.6.0");
}

TEST_F(UpdateSite, WithoutAUsablePublicKeyNoUpdateIsOfferedAndNothingIsInstalled)
{
    serve(manifest(release_signature(m_signer, new_program())));
    for (auto const* pubkey : { "", "not a minisign key" }) {
        SCOPED_TRACE(pubkey);
        m_app.set_plugin_config(
            "updater", { { "endpoints", { m_site.origin() + "/latest.json" } }, { "pubkey", pubkey } });
        updater::UpdaterPlugin keyless(m_program);
        ASSERT_TRUE(keyless.init(m_app));
        auto before = snapshot();
        test_support::LogCapture log;
        for (int check = 0; check < 2; ++check) {
            auto offer = call(keyless, "check");
            ASSERT_TRUE(offer) << offer.error().message();
            EXPECT_TRUE(offer->is_null()) << offer->dump();
        }
        auto messages = log.messages();
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                      [](std::string const& m) { return m.find("updates are not set up in this build") == 0; }),
            1);
        EXPECT_EQ(call(keyless, "configured"), json(false));
        EXPECT_FALSE(call(keyless, "download_and_install", { { "rid", 1 } }));
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(call(*plugin(), "configured"), json(true));
}
