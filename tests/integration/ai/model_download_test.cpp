#include "core/commands/command_table.hpp"
#include "core/whisper_model/model_commands.hpp"
#include "core/whisper_model/model_download.hpp"
#include "core/whisper_model/model_files.hpp"
#include "core/whisper_model/model_paths.hpp"
#include "support/head_only_reply.hpp"
#include "support/inline_app.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_settings_home.hpp"
#include "synth_model/synth_model.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace tessaryn {
namespace {

    using namespace std::chrono_literals;
    using headless::RecordedEvent;

    constexpr uint64_t EXPECTED = 147964211;

    std::string read_file(std::filesystem::path const& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void write_file(std::filesystem::path const& path, std::string const& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Small complete models in the real format; the seed tells two of them apart.
    std::string model_file(uint32_t seed)
    {
        auto options = synth::tiny(synth::Kind::Random);
        options.seed = seed;
        auto bytes = synth::model_bytes(options);
        return { bytes.begin(), bytes.end() };
    }

    std::string const& new_model()
    {
        static std::string const bytes = model_file(1);
        return bytes;
    }

    std::string const& old_model()
    {
        static std::string const bytes = model_file(2);
        return bytes;
    }

    // The new model in four pieces.
    std::string chunk_of(size_t index)
    {
        size_t const quarter = new_model().size() / 4;
        return new_model().substr(index * quarter, index == 3 ? std::string::npos : quarter);
    }

    std::string gzip(std::string const& bytes)
    {
        std::string packed;
        httplib::detail::gzip_compressor compressor;
        EXPECT_TRUE(compressor.compress(bytes.data(), bytes.size(), true, [&](char const* data, size_t size) {
            packed.append(data, size);
            return true;
        }));
        return packed;
    }

    // The model repository: how it answers is chosen per test.
    class ModelDownload : public ::testing::Test {
    protected:
        ModelDownload()
        {
            unsetenv("XDG_DATA_HOME");
            m_repository.server().Get("/redirect",
                [](httplib::Request const&, httplib::Response& response) { response.set_redirect("/hop"); });
            m_repository.server().Get("/hop", [](httplib::Request const&, httplib::Response& response) {
                response.set_redirect("/ggml-base.en.bin", 301);
            });
            m_repository.server().Get(
                "/ggml-base.en.bin", [this](httplib::Request const& request, httplib::Response& response) {
                    EXPECT_FALSE(request.has_header("Authorization"));
                    EXPECT_FALSE(request.has_header("Accept-Encoding"));
                    m_answer(response);
                });
            m_repository.start();
            setenv("TESSARYN_MODEL_URL", (m_repository.origin() + "/ggml-base.en.bin").c_str(), 1);
            register_whisper_model_commands(m_commands);
        }
        ~ModelDownload() override { unsetenv("TESSARYN_MODEL_URL"); }

        std::filesystem::path model() const { return *model_path(); }
        std::filesystem::path partial() const { return partial_model_path(*models_dir()); }

        std::vector<std::string> phases() const
        {
            std::vector<std::string> names;
            for (auto const& event : m_app.events())
                names.push_back(event.payload["phase"]);
            return names;
        }

        Result<nlohmann::json> invoke(std::string const& name)
        {
            return m_commands.find(name)->body(m_app, nlohmann::json::object());
        }

        test_support::TempSettingsHome m_home;
        headless::HeadlessApp m_app { test_support::EMPTY_INLINE_APP };
        CommandTable m_commands;
        std::function<void(httplib::Response&)> m_answer;
        test_support::LoopbackServer m_repository;
    };

    TEST_F(ModelDownload, StreamsWithoutALengthAndReportsProgressAtMostEvery100Ms)
    {
        write_file(model(), old_model());
        write_file(partial(), "stale bytes of an earlier try");
        std::vector<std::string> seen_during;
        m_app.set_event_observer([&](RecordedEvent const& event) {
            if (event.payload["phase"] == "starting")
                seen_during.push_back(std::filesystem::exists(partial()) ? "partial left" : "partial gone");
            if (event.payload["phase"] == "downloading")
                seen_during.push_back(read_file(model()));
        });
        m_answer = [](httplib::Response& response) {
            response.set_chunked_content_provider(
                "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                    size_t index = offset >= new_model().size() ? 4 : offset / (new_model().size() / 4);
                    if (index == 4) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(130ms);
                    auto chunk = chunk_of(index);
                    return sink.write(chunk.data(), chunk.size());
                });
        };
        test_support::LogCapture logs;

        auto result = invoke("download_whisper_model");

        ASSERT_TRUE(result) << result.error().chain();
        EXPECT_TRUE(result->is_null());
        EXPECT_EQ(read_file(model()), new_model());
        EXPECT_FALSE(std::filesystem::exists(partial()));

        auto events = m_app.events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front().payload,
            (nlohmann::json { { "bytes_downloaded", 0 }, { "total_bytes", EXPECTED }, { "phase", "starting" } }));
        EXPECT_EQ(events.back().payload,
            (nlohmann::json {
                { "bytes_downloaded", new_model().size() }, { "total_bytes", EXPECTED }, { "phase", "done" } }));
        uint64_t last_count = 0;
        for (size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].name, "whisper-model-download-progress");
            EXPECT_EQ(events[i].payload["phase"], "downloading");
            EXPECT_EQ(events[i].payload["total_bytes"], EXPECTED);
            EXPECT_GE(events[i].at - events[i - 1].at, 100ms);
            EXPECT_GT(events[i].payload["bytes_downloaded"].get<uint64_t>(), last_count);
            last_count = events[i].payload["bytes_downloaded"];
        }
        EXPECT_GE(events.size(), 4u) << "no downloading event";
        ASSERT_FALSE(seen_during.empty());
        EXPECT_EQ(seen_during.front(), "partial gone");
        for (size_t i = 1; i < seen_during.size(); ++i)
            EXPECT_TRUE(seen_during[i] == old_model()) << "the old model was replaced before the download completed";
        EXPECT_TRUE(logs.contains("Downloading Whisper model to " + model().string()));
        EXPECT_TRUE(
            logs.contains("Whisper model downloaded successfully (" + std::to_string(new_model().size()) + " bytes)"));
    }

    TEST_F(ModelDownload, FollowsRedirectsAndUsesTheAnnouncedLength)
    {
        setenv("TESSARYN_MODEL_URL", (m_repository.origin() + "/redirect").c_str(), 1);
        m_answer = [](httplib::Response& response) { response.set_content(new_model(), "application/octet-stream"); };

        auto result = invoke("download_whisper_model");

        ASSERT_TRUE(result) << result.error().chain();
        EXPECT_EQ(std::filesystem::file_size(model()), new_model().size());
        // A download that ends within 100 ms sends no "downloading" event; on a loaded
        // machine this small one may take longer, and then it may send one.
        auto const events = m_app.events();
        if (events.back().at - events.front().at < 100ms) {
            EXPECT_EQ(phases(), (std::vector<std::string> { "starting", "done" }));
        }
        EXPECT_EQ(phases().front(), "starting");
        EXPECT_EQ(phases().back(), "done");
        EXPECT_EQ(events.back().payload["total_bytes"], new_model().size());
    }

    TEST_F(ModelDownload, OnlyACompleteModelReplacesTheInstalledOne)
    {
        struct Case {
            std::string name;
            std::function<void(httplib::Response&)> answer;
            // The error's text; empty when the download installs.
            std::string expected;
            bool leaves_partial;
        };
        std::vector<Case> cases {
            { "cut without a length",
                [](httplib::Response& response) {
                    response.set_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                        auto half = new_model().substr(0, new_model().size() / 2);
                        sink.write(half.data(), half.size());
                        sink.done();
                        return true;
                    });
                },
                "Downloaded file is not a valid Whisper model", false },
            { "short HTML page with 200",
                [](httplib::Response& response) {
                    response.set_content("<html><body>Sign in</body></html>", "text/html");
                },
                "Downloaded file is not a valid Whisper model", false },
            { "a length of 1000 before the whole file",
                [](httplib::Response& response) {
                    response.set_content_provider(
                        1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
                            if (offset == 0)
                                sink.write(new_model().data(), new_model().size());
                            return true;
                        });
                },
                "Downloaded file is not a valid Whisper model", false },
            { "gzip-encoded model",
                [](httplib::Response& response) {
                    response.set_header("Content-Encoding", "gzip");
                    response.set_content(gzip(new_model()), "application/octet-stream");
                },
                "Downloaded file is not a valid Whisper model", false },
            { "zeros of the expected length",
                [](httplib::Response& response) {
                    response.set_content(std::string(new_model().size(), '\0'), "application/octet-stream");
                },
                "Downloaded file is not a valid Whisper model", false },
            { "the model with bytes after it",
                [](httplib::Response& response) {
                    response.set_content(new_model() + "trailing", "application/octet-stream");
                },
                "Downloaded file is not a valid Whisper model", false },
            { "head only, then the connection closes",
                [](httplib::Response& response) {
                    test_support::answer_head_only(response, 200, 100, "application/octet-stream");
                },
                "Network error during download", true },
            { "the whole model",
                [](httplib::Response& response) { response.set_content(new_model(), "application/octet-stream"); }, "",
                false },
        };
        for (auto const& [name, answer, expected, leaves_partial] : cases) {
            SCOPED_TRACE(name);
            write_file(model(), old_model());
            std::filesystem::remove(partial());
            m_answer = answer;
            auto result = invoke("download_whisper_model");
            if (expected.empty()) {
                ASSERT_TRUE(result) << result.error().chain();
                EXPECT_TRUE(read_file(model()) == new_model());
                EXPECT_EQ(phases().back(), "done");
            } else {
                ASSERT_FALSE(result);
                EXPECT_EQ(result.error().message(), expected) << result.error().chain();
                EXPECT_TRUE(read_file(model()) == old_model()) << "the installed model was replaced";
                EXPECT_NE(phases().back(), "done");
            }
            EXPECT_EQ(std::filesystem::exists(partial()), leaves_partial);
            if (leaves_partial) {
                EXPECT_EQ(std::filesystem::file_size(partial()), 0u) << "the empty file of the head stays";
            }
        }
    }

    TEST_F(ModelDownload, FailuresLeaveAnInstalledModelAlone)
    {
        struct Case {
            std::string name;
            std::function<void(httplib::Response&)> answer;
            std::string expected;
            bool leaves_partial;
        };
        std::vector<Case> cases {
            { "not found",
                [](httplib::Response& response) {
                    response.status = 404;
                    response.set_content("Entry not found", "text/plain");
                },
                "Model download failed with HTTP 404", false },
            { "server error without body", [](httplib::Response& response) { response.status = 503; },
                "Model download failed with HTTP 503", false },
            { "cut connection",
                [](httplib::Response& response) {
                    response.set_content_provider(
                        10000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
                            if (offset >= 2000)
                                return false;
                            std::string part(2000, 'x');
                            return sink.write(part.data(), part.size());
                        });
                },
                "Network error during download", true },
        };
        for (auto const& [name, answer, expected, leaves_partial] : cases) {
            SCOPED_TRACE(name);
            write_file(model(), "old model");
            std::filesystem::remove(partial());
            m_answer = answer;
            auto result = invoke("download_whisper_model");
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message(), expected);
            EXPECT_EQ(read_file(model()), "old model");
            EXPECT_EQ(std::filesystem::exists(partial()), leaves_partial);
            EXPECT_NE(phases().back(), "done");
        }

        test_support::LoopbackServer closed;
        closed.start();
        setenv("TESSARYN_MODEL_URL", (closed.origin() + "/ggml-base.en.bin").c_str(), 1);
        closed.stop();
        auto unreachable = invoke("download_whisper_model");
        ASSERT_FALSE(unreachable);
        EXPECT_EQ(unreachable.error().message(), "Failed to reach Hugging Face — check your internet connection");
        EXPECT_EQ(read_file(model()), "old model");
    }

    TEST_F(ModelDownload, ASecondDownloadIsRefusedWhileOneRuns)
    {
        std::promise<void> arrived;
        std::promise<void> release;
        auto released = release.get_future().share();
        m_answer = [&, released](httplib::Response& response) {
            arrived.set_value();
            released.wait();
            response.set_content(new_model(), "application/octet-stream");
        };
        EXPECT_EQ(m_commands.find("download_whisper_model")->kind, CommandKind::Async);

        auto first = std::async(std::launch::async, [&] { return invoke("download_whisper_model"); });
        arrived.get_future().wait();
        auto second = invoke("download_whisper_model");
        release.set_value();

        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().message(), "A model download is already running. Wait for it to finish.");
        auto done = first.get();
        ASSERT_TRUE(done) << done.error().chain();
        EXPECT_TRUE(read_file(model()) == new_model());
    }

    // The probe's outcome line; a download in a process of its own, from the same repository
    // into the same models folder.
    class ProbeProcess {
    public:
        ProbeProcess()
            : m_pipe(::popen(MODEL_DOWNLOAD_PROBE, "r"))
        {
        }
        ~ProbeProcess()
        {
            if (m_pipe)
                ::pclose(m_pipe);
        }
        ProbeProcess(ProbeProcess const&) = delete;
        ProbeProcess& operator=(ProbeProcess const&) = delete;

        std::string outcome()
        {
            std::string text;
            char buffer[256];
            while (m_pipe && std::fgets(buffer, sizeof buffer, m_pipe))
                text += buffer;
            if (m_pipe)
                ::pclose(std::exchange(m_pipe, nullptr));
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            return text;
        }

    private:
        FILE* m_pipe;
    };

    // Two instances of the program downloading at once would write the same temporary file:
    // the second is refused while the first runs, and the model in place is whole.
    TEST_F(ModelDownload, TwoProcessesDownloadingAtOnceLeaveOneGoodModel)
    {
        // The first reply waits for a second request, so two downloads that both started
        // would overlap; or for the second process to have ended, when it sent none.
        std::mutex mutex;
        std::condition_variable changed;
        int requests = 0;
        bool second_ended = false;
        m_answer = [&](httplib::Response& response) {
            std::unique_lock lock(mutex);
            ++requests;
            changed.notify_all();
            changed.wait_for(lock, 20s, [&] { return requests >= 2 || second_ended; });
            response.set_content(new_model(), "application/octet-stream");
        };

        ProbeProcess first;
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return requests == 1; }));
        }
        auto second = ProbeProcess().outcome();
        {
            std::lock_guard lock(mutex);
            second_ended = true;
        }
        changed.notify_all();

        EXPECT_EQ(first.outcome(), "ok");
        EXPECT_EQ(second, "A model download is already running. Wait for it to finish.");
        EXPECT_TRUE(read_file(model()) == new_model());
        EXPECT_FALSE(std::filesystem::exists(partial()));
    }

    // A delete removes the temporary file under the running download, which then cannot
    // be put in place.
    TEST_F(ModelDownload, ADeleteDuringTheDownloadEndsItAtTheRename)
    {
        write_file(model(), old_model());
        std::promise<void> deleted;
        auto after_delete = deleted.get_future().share();
        size_t const half = new_model().size() / 2;
        m_answer = [&, after_delete](httplib::Response& response) {
            response.set_content_provider(new_model().size(), "application/octet-stream",
                [&, after_delete](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset == 0)
                        return sink.write(new_model().data(), half);
                    after_delete.wait();
                    return sink.write(new_model().data() + offset, new_model().size() - offset);
                });
        };

        auto download = std::async(std::launch::async, [&] { return invoke("download_whisper_model"); });
        auto deadline = std::chrono::steady_clock::now() + 20s;
        std::error_code ignored;
        while (std::filesystem::file_size(partial(), ignored) != half && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        auto removed = invoke("delete_whisper_model");
        deleted.set_value();
        ASSERT_TRUE(removed) << removed.error().chain();

        auto result = download.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), "Failed to finalize " + model().string()) << result.error().chain();
        EXPECT_FALSE(std::filesystem::exists(model()));
        EXPECT_FALSE(std::filesystem::exists(partial()));
        EXPECT_NE(phases().back(), "done");
    }

    TEST_F(ModelDownload, AModelsFolderThatCannotBeMadeFails)
    {
        auto blocker = m_home.root() / "not-a-folder";
        write_file(blocker, "x");
        setenv("XDG_DATA_HOME", blocker.c_str(), 1);
        auto result = invoke("download_whisper_model");
        unsetenv("XDG_DATA_HOME");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(),
            "Failed to create model directory at " + (blocker / "Tessaryn" / "models").string());
        EXPECT_TRUE(m_app.events().empty());
    }

    TEST_F(ModelDownload, StatusAndDeleteReportAndRemoveTheFiles)
    {
        auto status = invoke("get_whisper_model_status");
        ASSERT_TRUE(status);
        EXPECT_EQ(*status,
            (nlohmann::json { { "installed", false }, { "path", model().string() }, { "size_bytes", 0 },
                { "display_name", "Whisper Base (English)" }, { "expected_bytes", EXPECTED } }));

        write_file(model(), "12345");
        write_file(partial(), "half");
        status = invoke("get_whisper_model_status");
        EXPECT_EQ((*status)["installed"], true);
        EXPECT_EQ((*status)["size_bytes"], 5);

        {
            test_support::LogCapture logs;
            ASSERT_TRUE(invoke("delete_whisper_model"));
            EXPECT_FALSE(std::filesystem::exists(model()));
            EXPECT_FALSE(std::filesystem::exists(partial()));
            EXPECT_TRUE(logs.contains("Whisper model deleted"));
        }
        {
            test_support::LogCapture logs;
            auto again = invoke("delete_whisper_model");
            ASSERT_TRUE(again);
            EXPECT_TRUE(again->is_null());
            EXPECT_TRUE(logs.lines().empty());
        }

        // A folder with content where the model belongs cannot be removed; the temporary file stays.
        write_file(model() / "inner", "x");
        write_file(partial(), "half");
        auto refused = invoke("delete_whisper_model");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "Failed to remove model at " + model().string());
        EXPECT_TRUE(std::filesystem::exists(partial()));
    }

}
}
