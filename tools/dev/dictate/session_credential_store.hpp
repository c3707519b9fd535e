#pragma once

#include "platform/credential_store.hpp"

#include <map>
#include <mutex>
#include <string>

namespace tessaryn::dev {

// Secrets kept for one harness run only: nothing is read from or written to the
// system's store, so a dictation takes its keys from the settings file or the
// environment, and a refreshed account session lives until the run ends.
class SessionCredentialStore final : public platform::CredentialStore {
public:
    Result<std::optional<std::string>> get(std::string_view account) override
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(std::string(account));
        return found == m_entries.end() ? std::optional<std::string> {} : std::optional<std::string> { found->second };
    }
    Result<void> set(std::string_view account, std::string_view secret) override
    {
        std::lock_guard lock(m_mutex);
        m_entries[std::string(account)] = std::string(secret);
        return {};
    }
    Result<void> remove(std::string_view account) override
    {
        std::lock_guard lock(m_mutex);
        m_entries.erase(std::string(account));
        return {};
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_entries;
};

}
