#include "base/log/log_filter.hpp"

#include <algorithm>
#include <cctype>

namespace tessaryn::log {

namespace {

    std::string_view trim(std::string_view text)
    {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        return text;
    }

    bool covers(std::string_view directive_target, std::string_view target)
    {
        if (!target.starts_with(directive_target))
            return false;
        return target.size() == directive_target.size() || target.substr(directive_target.size()).starts_with("::");
    }

}

std::optional<Level> parse_level(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "off")
        return Level::Off;
    if (lower == "error")
        return Level::Error;
    if (lower == "warn")
        return Level::Warn;
    if (lower == "info")
        return Level::Info;
    if (lower == "debug")
        return Level::Debug;
    if (lower == "trace")
        return Level::Trace;
    return std::nullopt;
}

Filter Filter::parse(std::string_view text)
{
    Filter filter;
    while (!text.empty()) {
        auto comma = text.find(',');
        auto directive = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view {} : text.substr(comma + 1);
        if (directive.empty())
            continue;
        auto equals = directive.find('=');
        if (equals == std::string_view::npos) {
            // A bare word is a level when it names one, else a target enabled at every level.
            if (auto level = parse_level(directive))
                filter.m_default = *level;
            else
                filter.m_directives.push_back({ std::string(directive), Level::Trace });
            continue;
        }
        auto level = parse_level(trim(directive.substr(equals + 1)));
        if (!level)
            continue;
        filter.m_directives.push_back({ std::string(trim(directive.substr(0, equals))), *level });
    }
    return filter;
}

Level Filter::level_for(std::string_view target) const
{
    Level level = m_default;
    size_t longest = 0;
    bool matched = false;
    for (auto const& directive : m_directives) {
        if (!covers(directive.target, target))
            continue;
        if (!matched || directive.target.size() >= longest) {
            level = directive.level;
            longest = directive.target.size();
            matched = true;
        }
    }
    return level;
}

}
