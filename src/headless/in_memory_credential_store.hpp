#pragma once

#include "platform/credential_store.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::headless {

// A credential store in memory, for tests: a keyring whose reads and writes can be made
// to fail with any of the problems a real one has (away, locked, silent, a cancelled
// unlock) to exercise the callers' paths. A locked store answers Locked for the entries
// it holds, as a locked keyring does, and refuses a store that may not prompt; one that
// may, unlocks when `unlock_answer` is none and fails with it otherwise.
//
//     auto secrets = std::make_shared<InMemoryCredentialStore>();
//     secrets->locked = true;
class InMemoryCredentialStore final : public platform::CredentialStore {
public:
    using Problem = platform::CredentialProblem;

    [[nodiscard]] std::vector<platform::CredentialLookup> get_all(std::span<std::string_view const> accounts) override
    {
        std::lock_guard lock(m_mutex);
        std::vector<platform::CredentialLookup> answers;
        for (auto account : accounts) {
            auto found = m_entries.find(std::string(account));
            if (read_problem)
                answers.emplace_back(platform::credential_failure(*read_problem, message_of(*read_problem)));
            else if (found == m_entries.end())
                answers.emplace_back(std::nullopt);
            else if (locked)
                answers.emplace_back(platform::credential_failure(Problem::Locked, "The keyring is locked"));
            else
                answers.emplace_back(found->second);
        }
        return answers;
    }

    [[nodiscard]] platform::CredentialResult<void> set(
        std::string_view account, std::string_view secret, platform::UnlockPrompt prompt) override
    {
        std::lock_guard lock(m_mutex);
        ++m_write_calls;
        TRY(writable(prompt));
        m_entries[std::string(account)] = std::string(secret);
        return {};
    }

    [[nodiscard]] platform::CredentialResult<void> remove(std::string_view account) override
    {
        std::lock_guard lock(m_mutex);
        ++m_write_calls;
        TRY(writable(platform::UnlockPrompt::Never));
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

    // Set before use; not changed while other threads use the store.
    std::optional<Problem> read_problem;
    std::optional<Problem> write_problem;
    bool locked { false };
    std::optional<Problem> unlock_answer;

private:
    static std::string message_of(Problem problem)
    {
        switch (problem) {
        case Problem::Away:
            return "No Secret Service on the session bus";
        case Problem::NoAnswer:
            return "The keyring did not answer within 3 s";
        case Problem::Locked:
            return "The keyring is locked";
        case Problem::UnlockCancelled:
            return "The keyring unlock was cancelled";
        default:
            return "secret store unavailable";
        }
    }

    platform::CredentialResult<void> writable(platform::UnlockPrompt prompt)
    {
        if (write_problem)
            return platform::credential_failure(*write_problem, message_of(*write_problem));
        if (!locked)
            return {};
        if (prompt == platform::UnlockPrompt::Never)
            return platform::credential_failure(Problem::Locked, message_of(Problem::Locked));
        if (unlock_answer)
            return platform::credential_failure(*unlock_answer, message_of(*unlock_answer));
        locked = false;
        return {};
    }

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_entries;
    int m_write_calls { 0 };
};

}
