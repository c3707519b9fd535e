#pragma once

#include "platform/opener.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// An Opener that records what it is asked ("open_url <url>", "reveal <path>",
// "open_accessibility_settings") and can fail every call with a given text.
class RecordingOpener final : public platform::Opener {
public:
    Result<void> open_url(std::string_view url) override { return record("open_url " + std::string(url)); }
    Result<void> reveal(std::filesystem::path const& path) override { return record("reveal " + path.string()); }
    Result<void> open_accessibility_settings() override { return record("open_accessibility_settings"); }

    [[nodiscard]] std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    std::optional<std::string> failure;

private:
    Result<void> record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        if (failure)
            return fail(*failure);
        return {};
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

}
