#pragma once

#include "platform/pasteboard.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// A pasteboard in memory that records every call; `open` and `write_string` succeed
// unless told to fail.
class FakePasteboard final : public platform::Pasteboard {
public:
    bool open() override;
    void clear_contents() override;
    bool write_string(std::string_view text) override;

    void fail_open(bool fail);
    void fail_write(bool fail);

    // None after a clear and before a write.
    [[nodiscard]] std::optional<std::string> contents() const;
    // Every successful write, in order.
    [[nodiscard]] std::vector<std::string> writes() const;
    // "open", "clear", "write: <text>" in call order.
    [[nodiscard]] std::vector<std::string> calls() const;

private:
    mutable std::mutex m_mutex;
    bool m_fail_open { false };
    bool m_fail_write { false };
    std::optional<std::string> m_contents;
    std::vector<std::string> m_writes;
    std::vector<std::string> m_calls;
};

}
