#pragma once

#include "platform/credential_store.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::headless {

// A credential store in memory, for the tessaryn-dev harness (secrets that live for one
// run only, nothing read from or written to the system's store) and for tests. Reads and
// writes can be made to fail to exercise the store's error paths.
//
//     auto secrets = std::make_shared<InMemoryCredentialStore>();
//     secrets->fail_reads = true;
class InMemoryCredentialStore final : public platform::CredentialStore {
public:
    [[nodiscard]] Result<std::optional<std::string>> get(std::string_view account) override
    {
        std::lock_guard lock(m_mutex);
        if (fail_reads)
            return fail("secret store unavailable");
        auto found = m_entries.find(std::string(account));
        if (found == m_entries.end())
            return std::optional<std::string> {};
        return std::optional<std::string> { found->second };
    }

    [[nodiscard]] Result<void> set(std::string_view account, std::string_view secret) override
    {
        std::lock_guard lock(m_mutex);
        ++m_write_calls;
        if (fail_writes)
            return fail("secret store unavailable");
        m_entries[std::string(account)] = std::string(secret);
        return {};
    }

    [[nodiscard]] Result<void> remove(std::string_view account) override
    {
        std::lock_guard lock(m_mutex);
        ++m_write_calls;
        if (fail_writes)
            return fail("secret store unavailable");
        m_entries.erase(std::string(account));
        return {};
    }

    // The entry as stored, without going through the failure switches.
    [[nodiscard]] std::optional<std::string> entry(std::string_view account) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(std::string(account));
        return found == m_entries.end() ? std::nullopt : std::optional<std::string> { found->second };
    }

    // How many times set or remove was called, failed calls included.
    [[nodiscard]] int write_calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_write_calls;
    }

    void put(std::string_view account, std::string_view secret)
    {
        std::lock_guard lock(m_mutex);
        m_entries[std::string(account)] = std::string(secret);
    }

    bool fail_reads { false };
    bool fail_writes { false };

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_entries;
    int m_write_calls { 0 };
};

}
