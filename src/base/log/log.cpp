#include "base/log/log.hpp"
#include "base/log/log_filter.hpp"

#include <fmt/chrono.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace tessaryn::log {

namespace {

    // The logger is the one process-wide facility every module writes to.
    struct Logger {
        std::mutex mutex;
        Filter filter = Filter::parse("");
        bool colour = false;
        Sink sink;
    };

    Logger& logger()
    {
        static Logger instance;
        return instance;
    }

    char const* level_name(Level level)
    {
        switch (level) {
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN ";
        case Level::Info:
            return "INFO ";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
        case Level::Off:
            break;
        }
        return "     ";
    }

    char const* level_colour(Level level)
    {
        switch (level) {
        case Level::Error:
            return "\x1b[31m";
        case Level::Warn:
            return "\x1b[33m";
        case Level::Info:
            return "\x1b[32m";
        default:
            return "\x1b[36m";
        }
    }

    Style style_from(char const* text)
    {
        std::string_view value = text ? text : "";
        if (value == "always")
            return Style::Always;
        if (value == "never")
            return Style::Never;
        return Style::Auto;
    }

}

void init_from_env()
{
    char const* filter = std::getenv("TESSARYN_LOG");
    init(filter ? filter : "", style_from(std::getenv("TESSARYN_LOG_STYLE")));
}

void init(std::string_view filter, Style style)
{
    auto& state = logger();
    std::lock_guard lock(state.mutex);
    state.filter = Filter::parse(filter);
    state.colour = style == Style::Always || (style == Style::Auto && isatty(STDERR_FILENO));
}

bool enabled(Level level, std::string_view target)
{
    auto& state = logger();
    std::lock_guard lock(state.mutex);
    return level != Level::Off && level <= state.filter.level_for(target);
}

void set_sink(Sink sink)
{
    auto& state = logger();
    std::lock_guard lock(state.mutex);
    state.sink = std::move(sink);
}

void write(Level level, std::string_view target, std::string_view message)
{
    auto& state = logger();
    std::lock_guard lock(state.mutex);
    if (state.sink) {
        state.sink(level, target, message);
        return;
    }
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    auto stamp = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(std::chrono::system_clock::to_time_t(now)));
    std::string line;
    if (state.colour)
        line = fmt::format("[{} {}{}\x1b[0m {}] {}\n", stamp, level_colour(level), level_name(level), target, message);
    else
        line = fmt::format("[{} {} {}] {}\n", stamp, level_name(level), target, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}
