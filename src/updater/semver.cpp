#include "updater/semver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace tessaryn::updater {

namespace {

    constexpr size_t MAX_VERSION_LENGTH = 256;

    bool is_identifier_char(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    }

    bool is_numeric(std::string_view text)
    {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // A numeric part: digits only, no leading zero, within 64 bits.
    bool parse_number(std::string_view text, uint64_t& out)
    {
        if (!is_numeric(text) || (text.size() > 1 && text.front() == '0'))
            return false;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        return error == std::errc() && end == text.data() + text.size();
    }

    std::vector<std::string_view> split(std::string_view text, char separator)
    {
        std::vector<std::string_view> parts;
        size_t start = 0;
        while (true) {
            auto end = text.find(separator, start);
            parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos)
                return parts;
            start = end + 1;
        }
    }

    bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero)
    {
        for (auto part : split(text, '.')) {
            if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char))
                return false;
            if (numeric_without_leading_zero && is_numeric(part) && part.size() > 1 && part.front() == '0')
                return false;
        }
        return true;
    }

    std::strong_ordering compare_identifier(std::string_view a, std::string_view b)
    {
        bool a_numeric = is_numeric(a);
        bool b_numeric = is_numeric(b);
        if (a_numeric && b_numeric) {
            // Equal-length digit strings without leading zeros compare as text.
            if (a.size() != b.size())
                return a.size() <=> b.size();
            return a.compare(b) <=> 0;
        }
        if (a_numeric != b_numeric)
            return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        return a.compare(b) <=> 0;
    }

}

std::string Version::to_string() const
{
    auto text = fmt::format("{}.{}.{}", major, minor, patch);
    for (size_t i = 0; i < pre_release.size(); ++i)
        text += (i == 0 ? "-" : ".") + pre_release[i];
    if (!build.empty())
        text += "+" + build;
    return text;
}

std::strong_ordering Version::operator<=>(Version const& other) const
{
    if (auto order = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); order != 0)
        return order;
    if (pre_release.empty() || other.pre_release.empty())
        return other.pre_release.size() == pre_release.size() ? std::strong_ordering::equal
            : pre_release.empty()                             ? std::strong_ordering::greater
                                                              : std::strong_ordering::less;
    for (size_t i = 0; i < pre_release.size() && i < other.pre_release.size(); ++i) {
        if (auto order = compare_identifier(pre_release[i], other.pre_release[i]); order != 0)
            return order;
    }
    return pre_release.size() <=> other.pre_release.size();
}

Result<Version> parse_version(std::string_view text)
{
    auto invalid = [&] { return fail(fmt::format("`{}` is not a semantic version", text.substr(0, 64))); };
    if (text.empty() || text.size() > MAX_VERSION_LENGTH)
        return invalid();
    std::string_view rest = text;
    if (rest.front() == 'v')
        rest.remove_prefix(1);

    Version version;
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        auto build = rest.substr(plus + 1);
        if (!valid_identifiers(build, false))
            return invalid();
        version.build = std::string(build);
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        auto pre = rest.substr(dash + 1);
        if (!valid_identifiers(pre, true))
            return invalid();
        for (auto part : split(pre, '.'))
            version.pre_release.emplace_back(part);
        rest = rest.substr(0, dash);
    }
    auto core = split(rest, '.');
    if (core.size() != 3 || !parse_number(core[0], version.major) || !parse_number(core[1], version.minor)
        || !parse_number(core[2], version.patch))
        return invalid();
    return version;
}

}
