#pragma once

#include "base/log/targets.hpp"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

// The program's logger: lines on standard error with level and target, filtered by
// TESSARYN_LOG (env_logger syntax: "info", "tessaryn_lib::hotkey=info,warn", "off")
// and coloured by TESSARYN_LOG_STYLE ("auto", "always", "never").
// With no filter only errors are printed.
//
//     log::info(log::target::HOTKEY, "🎹 Combo hotkey registered: {}", label);
namespace tessaryn::log {

enum class Level {
    Off = 0,
    Error,
    Warn,
    Info,
    Debug,
    Trace,
};

enum class Style {
    Auto,
    Always,
    Never,
};

// Reads the two environment variables; call once at start-up.
void init_from_env();

// Replaces the filter and style (also used by tests).
void init(std::string_view filter, Style style);

[[nodiscard]] bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

// Tests capture the lines that would be printed; an empty function restores standard error.
using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;
void set_sink(Sink sink);

template<typename... Args>
void emit(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    if (enabled(level, target))
        write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template<typename... Args> void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    emit(Level::Error, target, format, std::forward<Args>(args)...);
}

template<typename... Args> void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    emit(Level::Warn, target, format, std::forward<Args>(args)...);
}

template<typename... Args> void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    emit(Level::Info, target, format, std::forward<Args>(args)...);
}

template<typename... Args> void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    emit(Level::Debug, target, format, std::forward<Args>(args)...);
}

}
