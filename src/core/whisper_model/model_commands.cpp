#include "core/whisper_model/model_commands.hpp"

#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"
#include "core/commands/command_services.hpp"
#include "core/commands/command_table.hpp"
#include "core/whisper_model/model_download.hpp"
#include "core/whisper_model/model_files.hpp"
#include "core/whisper_model/model_paths.hpp"

#include <fmt/format.h>

namespace tessaryn {

namespace {

    constexpr std::string_view LOG_TARGET = "tessaryn_lib::whisper_model";

    Result<CommandValue> get_status(shell::AppHandle&, nlohmann::json const&)
    {
        auto path = model_path();
        if (!path)
            return std::unexpected(path.error());
        bool const installed = anything_at(*path);
        uint64_t size = 0;
        if (installed) {
            std::error_code error;
            auto length = std::filesystem::file_size(*path, error);
            size = error ? 0 : length;
        }
        return CommandValue {
            { "installed", installed },
            { "path", replace_ill_formed_utf8(path->string()) },
            { "size_bytes", size },
            { "display_name", MODEL_DISPLAY_NAME },
            { "expected_bytes", MODEL_EXPECTED_BYTES },
        };
    }

    Result<CommandValue> delete_model(shell::AppHandle&, nlohmann::json const&)
    {
        auto path = model_path();
        if (!path)
            return std::unexpected(path.error());
        if (anything_at(*path)) {
            std::error_code error;
            std::filesystem::remove(*path, error);
            if (error)
                return fail(fmt::format("Failed to remove model at {}", path->string()), Error(error.message()));
            log::info(LOG_TARGET, "Whisper model deleted");
        }
        auto partial = partial_model_path(path->parent_path());
        if (anything_at(partial)) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
        }
        return nullptr;
    }

    Result<CommandValue> download_model(shell::AppHandle& app, nlohmann::json const&)
    {
        auto downloaded = download_whisper_model(app);
        if (!downloaded)
            return std::unexpected(downloaded.error());
        return nullptr;
    }

}

void register_whisper_model_commands(CommandTable& table)
{
    add_command(table, "get_whisper_model_status", CommandKind::Sync, get_status);
    add_command(table, "delete_whisper_model", CommandKind::Sync, delete_model);
    add_command(table, "download_whisper_model", CommandKind::Async, download_model);
}

}
