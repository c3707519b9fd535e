#include "core/whisper_model/model_download.hpp"

#include "base/http/http_client.hpp"
#include "base/log/log.hpp"
#include "base/system/owned_fd.hpp"
#include "core/whisper_model/model_files.hpp"
#include "core/whisper_model/model_paths.hpp"
#include "engine/model_loader.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <tuple>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::WHISPER_MODEL;
    constexpr auto DOWNLOAD_CLIENT_TIMEOUT = std::chrono::seconds(600);
    constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(100);
    constexpr long MAX_REDIRECTS = 10;
    constexpr std::string_view ALREADY_RUNNING = "A model download is already running. Wait for it to finish.";

    Error system_error(int code)
    {
        return Error(fmt::format("{} (os error {})", std::strerror(code), code));
    }

    // Writes all of the bytes, retrying interrupted and partial writes.
    std::optional<Error> write_all(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            auto written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return system_error(errno);
            if (written == 0)
                return Error("failed to write whole buffer");
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        return std::nullopt;
    }

    // Marks the one running download; a second start is refused while it is held.
    class DownloadSlot {
    public:
        DownloadSlot()
            : m_held(!running().exchange(true))
        {
        }
        ~DownloadSlot()
        {
            if (m_held)
                running().store(false);
        }
        DownloadSlot(DownloadSlot const&) = delete;
        DownloadSlot& operator=(DownloadSlot const&) = delete;

        [[nodiscard]] bool held() const { return m_held; }

    private:
        static std::atomic<bool>& running()
        {
            static std::atomic<bool> flag { false };
            return flag;
        }
        bool m_held;
    };

    // The models folder locked for one download, so that a download in another instance of
    // the program is refused instead of writing the same temporary file. The lock goes with
    // the descriptor, also when the process dies. Where the folder cannot be locked at all
    // (a file system without locks), the download runs unguarded, as it always could.
    class FolderLock {
    public:
        explicit FolderLock(std::filesystem::path const& folder)
            : m_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
            , m_taken_by_another(m_folder && ::flock(m_folder.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        {
        }

        [[nodiscard]] bool taken_by_another() const { return m_taken_by_another; }

    private:
        OwnedFd m_folder;
        bool m_taken_by_another;
    };

    Error finalize_error(std::filesystem::path const& model, Error cause)
    {
        return Error(fmt::format("Failed to finalize {}", model.string()), std::move(cause));
    }

    // One download's state between the HTTP callbacks.
    struct Transfer {
        shell::AppHandle& app;
        std::filesystem::path partial;
        std::optional<long> status;
        uint64_t total { MODEL_EXPECTED_BYTES };
        std::optional<uint64_t> announced;
        uint64_t downloaded { 0 };
        int fd { -1 };
        std::chrono::steady_clock::time_point last_event;
        std::optional<Error> failure;

        ~Transfer()
        {
            if (fd >= 0)
                ::close(fd);
        }

        bool start(long code, std::optional<uint64_t> length)
        {
            status = code;
            if (code < 200 || code > 299) {
                failure = Error(fmt::format("Model download failed with HTTP {}", code));
                return false;
            }
            announced = length;
            if (length)
                total = *length;
            fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0) {
                failure = Error(fmt::format("Failed to create {}", partial.string()), system_error(errno));
                return false;
            }
            last_event = std::chrono::steady_clock::now();
            return true;
        }

        bool receive(std::string_view chunk)
        {
            if (auto error = write_all(fd, chunk)) {
                failure = Error("Failed to write model bytes to disk", std::move(*error));
                return false;
            }
            downloaded += chunk.size();
            if (std::chrono::steady_clock::now() - last_event >= PROGRESS_INTERVAL) {
                std::ignore = emit_download_progress(app, downloaded, total, "downloading");
                // Taken after the event went out, so events are 100 ms apart however long
                // one takes to deliver.
                last_event = std::chrono::steady_clock::now();
            }
            return true;
        }

        Result<void> finish(std::filesystem::path const& model)
        {
            int const fd_to_close = std::exchange(fd, -1);
            if (::close(fd_to_close) != 0)
                return fail("Failed to write model bytes to disk", system_error(errno));
            if (auto refused = check_complete(); !refused) {
                // The model was deleted while it downloaded, and the temporary file with it.
                if (!anything_at(partial))
                    return std::unexpected(finalize_error(model, system_error(ENOENT)));
                std::error_code ignored;
                std::filesystem::remove(partial, ignored);
                return refused;
            }
            std::error_code error;
            std::filesystem::rename(partial, model, error);
            if (error)
                return std::unexpected(finalize_error(model, Error(error.message())));
            return {};
        }

        // Only a whole model may replace the one in place: a body cut short, an error page
        // answered with 200 or a file of another kind would break every local dictation.
        Result<void> check_complete() const
        {
            if (announced && downloaded != *announced)
                return fail(
                    fmt::format("Downloaded file is incomplete ({} of {} bytes arrived)", downloaded, *announced));
            if (auto checked = engine::check_model_file(partial.c_str()); !checked)
                return fail("Downloaded file is not a valid Whisper model", Error(checked.error()));
            return {};
        }
    };

    Result<void> run_download(shell::AppHandle& app)
    {
        auto folder = models_dir();
        if (!folder)
            return std::unexpected(folder.error());
        std::error_code error;
        std::filesystem::create_directories(*folder, error);
        if (error)
            return fail(
                fmt::format("Failed to create model directory at {}", folder->string()), Error(error.message()));

        FolderLock lock(*folder);
        if (lock.taken_by_another())
            return fail(std::string(ALREADY_RUNNING));

        auto model = *folder / MODEL_FILE_NAME;
        auto partial = partial_model_path(*folder);
        if (anything_at(partial))
            std::filesystem::remove(partial, error);

        log::info(TARGET, "Downloading Whisper model to {}", model.string());
        std::ignore = emit_download_progress(app, 0, MODEL_EXPECTED_BYTES, "starting");

        http::Request request;
        request.url = http::service_origin("TESSARYN_MODEL_URL", TESSARYN_DEFAULT_MODEL_URL);
        request.total_timeout = DOWNLOAD_CLIENT_TIMEOUT;
        request.max_redirects = MAX_REDIRECTS;

        Transfer transfer { .app = app, .partial = partial };
        http::StreamHandlers handlers;
        handlers.on_start = [&](long code, std::optional<uint64_t> length) { return transfer.start(code, length); };
        handlers.on_data = [&](std::string_view chunk) { return transfer.receive(chunk); };
        auto streamed = http::stream(request, handlers);
        if (transfer.failure)
            return std::unexpected(std::move(*transfer.failure));
        if (!streamed) {
            // Without a status the peer never answered; after it, the body broke off.
            if (!transfer.status)
                return fail("Failed to reach Hugging Face — check your internet connection", streamed.error());
            return fail("Network error during download", streamed.error());
        }

        auto finished = transfer.finish(model);
        if (!finished)
            return finished;
        log::info(TARGET, "Whisper model downloaded successfully ({} bytes)", transfer.downloaded);
        std::ignore = emit_download_progress(app, transfer.downloaded, transfer.total, "done");
        return {};
    }

}

Result<void> emit_download_progress(
    shell::AppHandle& app, uint64_t bytes_downloaded, uint64_t total_bytes, std::string_view phase)
{
    return app.emit("whisper-model-download-progress",
        nlohmann::ordered_json {
            { "bytes_downloaded", bytes_downloaded }, { "total_bytes", total_bytes }, { "phase", phase } });
}

Result<void> download_whisper_model(shell::AppHandle& app)
{
    DownloadSlot slot;
    if (!slot.held())
        return fail(std::string(ALREADY_RUNNING));
    return run_download(app);
}

}
