#pragma once

#include "platform/pasteboard.hpp"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::headless {

// A pasteboard in memory that records every call, for the tessaryn-dev harness and
// tests; `open` and `write_string` succeed unless told to fail (a refused write says
// "The test refuses the write"). An observer hears of
// every successful write as it happens.
class RecordingPasteboard final : public platform::Pasteboard {
public:
    using Observer = std::function<void(std::string_view text)>;

    bool open() override;
    void clear_contents() override;
    Result<void> write_string(std::string_view text) override;
    bool write_primary(std::string_view text) override;

    void fail_open(bool fail);
    void fail_write(bool fail);
    void fail_primary(bool fail);
    void set_observer(Observer observer);

    // None after a clear and before a write.
    [[nodiscard]] std::optional<std::string> contents() const;
    // Every successful write, in order.
    [[nodiscard]] std::vector<std::string> writes() const;
    // The primary selection's text; none until it is written.
    [[nodiscard]] std::optional<std::string> primary() const;
    // "open", "clear", "write: <text>", "primary: <text>" in call order.
    [[nodiscard]] std::vector<std::string> calls() const;

private:
    mutable std::mutex m_mutex;
    bool m_fail_open { false };
    bool m_fail_write { false };
    bool m_fail_primary { false };
    Observer m_observer;
    std::optional<std::string> m_contents;
    std::optional<std::string> m_primary;
    std::vector<std::string> m_writes;
    std::vector<std::string> m_calls;
};

}
