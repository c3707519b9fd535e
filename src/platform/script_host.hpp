#pragma once

#include "base/error/error.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::platform {

// How a script run as a separate process ended.
struct ScriptProcessExit {
    bool success { false };
    int status { 0 };
    std::string standard_output;
    std::string standard_error;
};

// What an in-process script reports when it fails; each part may be missing.
struct ScriptErrorInfo {
    std::optional<int64_t> number;
    std::optional<std::string> message;
    std::optional<std::string> brief_message;
};

struct InProcessScriptOutcome {
    bool success { false };
    // None when the failure came without error information.
    std::optional<ScriptErrorInfo> error;
};

// A compiled in-process script.
class InProcessScript {
public:
    virtual ~InProcessScript() = default;
    virtual InProcessScriptOutcome execute() = 0;
};

// Runs the few automation sentences the program sends: the frontmost application's name,
// activating an application by name, and the paste keystroke. Linux: X11 (EWMH + XTest).
// A sentence the host does not understand fails the way a script error would.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Like `osascript -e <source>`: an error when the runner cannot be started.
    [[nodiscard]] virtual Result<ScriptProcessExit> run_process(std::string_view source) = 0;
    // Null when the script object cannot be made.
    [[nodiscard]] virtual std::unique_ptr<InProcessScript> compile(std::string_view source) = 0;
};

}
