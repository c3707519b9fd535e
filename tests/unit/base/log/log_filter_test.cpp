#include "base/log/log_filter.hpp"

#include <gtest/gtest.h>

using tessaryn::log::Filter;
using tessaryn::log::Level;

TEST(LogFilter, LevelsByTarget)
{
    struct Case {
        char const* filter;
        char const* target;
        Level expected;
    };
    Case const cases[] = {
        { "", "tessaryn_lib", Level::Error },
        { "info", "tessaryn_lib::hotkey", Level::Info },
        { "off", "tessaryn_lib", Level::Off },
        { "tessaryn_lib::hotkey=info,warn", "tessaryn_lib::hotkey", Level::Info },
        { "tessaryn_lib::hotkey=info,warn", "tessaryn_lib::tray", Level::Warn },
        { "tessaryn_lib=info", "tessaryn_lib::transcription::cloud", Level::Info },
        { "tessaryn_lib=info,tessaryn_lib::transcription=error", "tessaryn_lib::transcription::cloud", Level::Error },
        // A prefix must end at a path separator.
        { "tessaryn_lib::hot=info", "tessaryn_lib::hotkey", Level::Error },
        { "tessaryn_lib", "tessaryn_lib::paste", Level::Trace },
        { " INFO ", "x", Level::Info },
        { "tessaryn_lib=loud", "tessaryn_lib", Level::Error },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Filter::parse(c.filter).level_for(c.target), c.expected) << c.filter << " / " << c.target;
}

TEST(Log, SinkSeesOnlyEnabledLines)
{
    using namespace tessaryn;
    std::vector<std::string> lines;
    log::init("tessaryn_lib::tray=info", log::Style::Never);
    log::set_sink([&](log::Level, std::string_view target, std::string_view message) {
        lines.push_back(std::string(target) + " " + std::string(message));
    });
    log::info("tessaryn_lib::tray", "✅ Tray icon registered (id: {})", "main");
    log::info("tessaryn_lib", "Tessaryn started");
    log::error("tessaryn_lib", "Failed: {}", 3);
    log::set_sink({});
    log::init("", log::Style::Never);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "tessaryn_lib::tray ✅ Tray icon registered (id: main)");
    EXPECT_EQ(lines[1], "tessaryn_lib Failed: 3");
}
