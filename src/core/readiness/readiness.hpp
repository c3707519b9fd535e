#pragma once

// The first-run check of this computer: one row per facility the program needs, each
// ready, limited or missing with a line on how to fix it. The platform fills the rows
// through probes; the core bounds how long any of them may take.

#include "core/commands/command_table.hpp"
#include "platform/audio_input.hpp"
#include "platform/readiness.hpp"
#include "shell/app_handle.hpp"

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessaryn {

class Runtime;

inline constexpr std::chrono::milliseconds READINESS_PROBE_LIMIT { 2000 };

// The facilities in the order the page lists them.
inline constexpr char const* READINESS_FACILITIES[] = { "microphone", "hotkey", "paste", "tray", "secrets" };

struct FacilityCheck {
    std::string facility;
    platform::FacilityProbe probe;
};

struct ReadinessRow {
    std::string facility;
    std::string title;
    platform::FacilityReport report;
};

// The probes of this program, registered as managed state. A probe that has not answered
// yet is not started again: the row reads missing until it does.
class ReadinessChecker {
public:
    explicit ReadinessChecker(std::vector<FacilityCheck> checks);

    // One row per facility of READINESS_FACILITIES; none waits longer than `limit` in all.
    [[nodiscard]] std::vector<ReadinessRow> check(Runtime& runtime, std::chrono::milliseconds limit);

private:
    std::vector<FacilityCheck> m_checks;
    std::mutex m_mutex;
    std::map<std::string, std::shared_future<platform::FacilityReport>> m_running;
};

// The microphone through the audio input seam: the default input device and its name.
[[nodiscard]] platform::FacilityProbe microphone_probe(std::shared_ptr<platform::AudioInput> audio);

[[nodiscard]] char const* readiness_state_name(platform::Readiness state);
[[nodiscard]] CommandValue readiness_rows_json(std::vector<ReadinessRow> const& rows);

// Adds "get_system_readiness" → [{"facility", "title", "state", "detail", "fix"}, …]
void register_readiness_commands(CommandTable& table);

}
