#include "core/readiness/readiness.hpp"

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "core/commands/command_services.hpp"

#include <algorithm>
#include <exception>
#include <optional>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::READINESS;

    char const* facility_title(std::string_view facility)
    {
        if (facility == "microphone")
            return "Microphone";
        if (facility == "hotkey")
            return "Global hotkey";
        if (facility == "paste")
            return "Paste keystroke";
        if (facility == "tray")
            return "Tray icon";
        if (facility == "secrets")
            return "API key storage";
        return "Unknown";
    }

    // What to do when a facility's probe gives no answer in time.
    char const* silent_fix(std::string_view facility)
    {
        if (facility == "microphone")
            return "The sound server does not answer: restart it (systemctl --user restart pipewire-pulse or "
                   "pulseaudio) and open this step again.";
        if (facility == "secrets")
            return "The keyring does not answer: restart the desktop's keyring service.";
        return "The desktop does not answer: log out and in again, then open this step again.";
    }

    platform::FacilityReport run_probe(platform::FacilityProbe const& probe)
    {
        try {
            return probe();
        } catch (std::exception const& failure) {
            return { platform::Readiness::Missing, std::string("The check failed: ") + failure.what(), "" };
        }
    }

}

ReadinessChecker::ReadinessChecker(std::vector<FacilityCheck> checks)
    : m_checks(std::move(checks))
{
}

std::vector<ReadinessRow> ReadinessChecker::check(Runtime& runtime, std::chrono::milliseconds limit)
{
    // Start every probe first so that they run side by side under one deadline.
    std::vector<std::pair<std::string, std::optional<std::shared_future<platform::FacilityReport>>>> pending;
    {
        std::lock_guard lock(m_mutex);
        for (char const* facility : READINESS_FACILITIES) {
            auto check = std::find_if(
                m_checks.begin(), m_checks.end(), [&](FacilityCheck const& c) { return c.facility == facility; });
            if (check == m_checks.end() || !check->probe) {
                pending.emplace_back(facility, std::nullopt);
                continue;
            }
            auto running = m_running.find(facility);
            if (running == m_running.end()) {
                auto future = runtime.spawn_blocking([probe = check->probe] { return run_probe(probe); }).share();
                running = m_running.emplace(facility, std::move(future)).first;
            }
            pending.emplace_back(facility, running->second);
        }
    }

    auto const deadline = std::chrono::steady_clock::now() + limit;
    std::vector<ReadinessRow> rows;
    for (auto& [facility, future] : pending) {
        ReadinessRow row { facility, facility_title(facility), {} };
        if (!future) {
            row.report = { platform::Readiness::Missing, "This build cannot check it.", "" };
        } else if (future->wait_until(deadline) == std::future_status::ready) {
            row.report = future->get();
            std::lock_guard lock(m_mutex);
            m_running.erase(facility);
        } else {
            log::warn(TARGET, "the {} check gave no answer within {} ms", facility, limit.count());
            row.report
                = { platform::Readiness::Missing, "No answer from the system within 2 s.", silent_fix(facility) };
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

platform::FacilityProbe microphone_probe(std::shared_ptr<platform::AudioInput> audio)
{
    return [audio]() -> platform::FacilityReport {
        constexpr char const* fix = "Start the sound server (PipeWire or PulseAudio), connect a microphone and "
                                    "choose it as the input in the desktop's sound settings.";
        if (!audio)
            return { platform::Readiness::Missing, "No audio input in this build.", fix };
        auto device = audio->default_input_device();
        if (!device)
            return { platform::Readiness::Missing, "No input device: " + device.error().message(), fix };
        auto name = audio->device_name(*device);
        auto shown = name && !name->empty() ? *name : *device;
        if (auto config = audio->default_input_config(*device); !config)
            return { platform::Readiness::Limited, shown + " cannot be read: " + config.error().message(), fix };
        return { platform::Readiness::Ready, "Records from " + shown + ".", "" };
    };
}

char const* readiness_state_name(platform::Readiness state)
{
    switch (state) {
    case platform::Readiness::Ready:
        return "ready";
    case platform::Readiness::Limited:
        return "limited";
    case platform::Readiness::Missing:
        return "missing";
    }
    return "missing";
}

CommandValue readiness_rows_json(std::vector<ReadinessRow> const& rows)
{
    auto list = CommandValue::array();
    for (auto const& row : rows) {
        CommandValue item;
        item["facility"] = row.facility;
        item["title"] = row.title;
        item["state"] = readiness_state_name(row.report.state);
        item["detail"] = row.report.detail;
        item["fix"] = row.report.state == platform::Readiness::Ready ? std::string() : row.report.fix;
        list.push_back(std::move(item));
    }
    return list;
}

void register_readiness_commands(CommandTable& table)
{
    add_command(table, "get_system_readiness", CommandKind::Async,
        [](shell::AppHandle& app, nlohmann::json const&) -> Result<CommandValue> {
            auto checker = app.try_state<ReadinessChecker>();
            if (!checker)
                checker = std::make_shared<ReadinessChecker>(std::vector<FacilityCheck> {});
            return readiness_rows_json(checker->check(app.runtime(), READINESS_PROBE_LIMIT));
        });
}

}
