#include "platform/linux/dbus/secret_service_store.hpp"

#include "base/unicode/utf8.hpp"
#include "platform/linux/dbus/call_deadline.hpp"
#include "platform/linux/dbus/secret_service_probe.hpp"

#include <fmt/format.h>
#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace tessaryn::platform::linux_impl {

namespace {

    SecretSchema const* schema()
    {
        static SecretSchema const value {
            "app.tessaryn.Credential",
            SECRET_SCHEMA_NONE,
            {
                { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
            },
            0,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
        };
        return &value;
    }

    struct GObjectUnref {
        void operator()(gpointer object) const { g_object_unref(object); }
    };
    template<typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

    struct ErrorFree {
        void operator()(GError* error) const { g_error_free(error); }
    };
    using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

    struct ItemList {
        GList* items { nullptr };
        ItemList() = default;
        ItemList(ItemList const&) = delete;
        ItemList& operator=(ItemList const&) = delete;
        ~ItemList() { g_list_free_full(items, g_object_unref); }
    };

    struct AttributeTable {
        GHashTable* table;
        explicit AttributeTable(std::string const& account)
            : table(secret_attributes_build(
                schema(), "service", SecretServiceStore::SERVICE, "account", account.c_str(), nullptr))
        {
        }
        AttributeTable(AttributeTable const&) = delete;
        AttributeTable& operator=(AttributeTable const&) = delete;
        ~AttributeTable() { g_hash_table_unref(table); }
    };

    std::string seconds_text(std::chrono::milliseconds limit)
    {
        return fmt::format("{:g} s", static_cast<double>(limit.count()) / 1000.0);
    }

    bool means_no_provider(GError const* error)
    {
        return error->domain == G_DBUS_ERROR
            && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
                || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED || error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED
                || error->code == G_DBUS_ERROR_SPAWN_FAILED || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND);
    }

    // What a failed exchange means; the service's own text never holds a secret.
    CredentialError problem_of(
        GError const* error, CallDeadline const& deadline, std::chrono::milliseconds limit, std::string_view what)
    {
        if (deadline.passed() || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
            return { CredentialProblem::NoAnswer, Error("The keyring did not answer within " + seconds_text(limit)) };
        if (means_no_provider(error))
            return { CredentialProblem::Away, Error("No Secret Service on the session bus") };
        if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
            return { CredentialProblem::Locked, Error("The keyring is locked") };
        return { CredentialProblem::Failed,
            Error(
                fmt::format("Secret Service {} failed: {}", what, error->message ? error->message : "unknown error")) };
    }

    std::unexpected<CredentialError> away()
    {
        return credential_failure(CredentialProblem::Away, "No Secret Service on the session bus");
    }

    // A connection of this use's own, with a session for secrets.
    CredentialResult<GObjectPtr<SecretService>> open_service(std::chrono::milliseconds limit)
    {
        if (!session_has_secret_service())
            return away();
        CallDeadline deadline(limit);
        GError* raw = nullptr;
        SecretService* service = secret_service_open_sync(
            SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &raw);
        ErrorPtr error(raw);
        if (error)
            return std::unexpected(problem_of(error.get(), deadline, limit, "connection"));
        return GObjectPtr<SecretService>(service);
    }

    CredentialResult<std::unique_ptr<ItemList>> search(
        SecretService* service, std::string const& account, SecretSearchFlags flags, std::chrono::milliseconds limit)
    {
        AttributeTable attributes(account);
        CallDeadline deadline(limit);
        GError* raw = nullptr;
        auto found = std::make_unique<ItemList>();
        found->items = secret_service_search_sync(service, schema(), attributes.table,
            static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_ALL), deadline.cancellable(), &raw);
        ErrorPtr error(raw);
        if (error)
            return std::unexpected(problem_of(error.get(), deadline, limit, "lookup"));
        return found;
    }

    // An unlocked entry's text wins; only locked entries: Locked, without a prompt.
    CredentialLookup secret_of(ItemList const& found)
    {
        bool locked = false;
        for (GList* node = found.items; node; node = node->next) {
            auto* item = static_cast<SecretItem*>(node->data);
            if (secret_item_get_locked(item)) {
                locked = true;
                continue;
            }
            SecretValue* value = secret_item_get_secret(item);
            if (!value)
                continue;
            gsize length = 0;
            char const* bytes = secret_value_get(value, &length);
            std::string text(bytes, length);
            secret_value_unref(value);
            // Another program may have stored bytes that are not text; the settings hold text only.
            if (!is_well_formed_utf8(text))
                return credential_failure(CredentialProblem::Failed, "Secret Service entry is not UTF-8 text");
            return std::optional<std::string> { std::move(text) };
        }
        if (locked)
            return credential_failure(CredentialProblem::Locked, "The keyring is locked");
        return std::optional<std::string> {};
    }

    // The default collection, unlocked when the prompt is allowed and the user agrees; null
    // when the keyring has none yet.
    CredentialResult<GObjectPtr<SecretCollection>> default_collection(
        SecretService* service, UnlockPrompt prompt, std::chrono::milliseconds limit)
    {
        GObjectPtr<SecretCollection> collection;
        {
            CallDeadline deadline(limit);
            GError* raw = nullptr;
            collection.reset(secret_collection_for_alias_sync(
                service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, deadline.cancellable(), &raw));
            ErrorPtr error(raw);
            if (error)
                return std::unexpected(problem_of(error.get(), deadline, limit, "collection lookup"));
        }
        if (!collection || !secret_collection_get_locked(collection.get()))
            return collection;
        if (prompt == UnlockPrompt::Never)
            return credential_failure(CredentialProblem::Locked, "The keyring is locked");
        CallDeadline deadline(SecretServiceStore::PROMPT_LIMIT);
        GList objects { collection.get(), nullptr, nullptr };
        GError* raw = nullptr;
        int unlocked = secret_service_unlock_sync(service, &objects, deadline.cancellable(), nullptr, &raw);
        ErrorPtr error(raw);
        if (deadline.passed())
            return credential_failure(CredentialProblem::UnlockCancelled, "The keyring unlock was not answered");
        if (error)
            return std::unexpected(problem_of(error.get(), deadline, limit, "unlock"));
        if (unlocked < 1)
            return credential_failure(CredentialProblem::UnlockCancelled, "The keyring unlock was cancelled");
        return collection;
    }

    // A keyring without a default collection makes one, asking the user for its password.
    CredentialResult<void> store_creating_collection(
        SecretService* service, std::string const& account, std::string const& secret)
    {
        AttributeTable attributes(account);
        std::string label = "Tessaryn " + account;
        SecretValue* value = secret_value_new(secret.c_str(), static_cast<gssize>(secret.size()), "text/plain");
        CallDeadline deadline(SecretServiceStore::PROMPT_LIMIT);
        GError* raw = nullptr;
        gboolean stored = secret_service_store_sync(service, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
            label.c_str(), value, deadline.cancellable(), &raw);
        secret_value_unref(value);
        ErrorPtr error(raw);
        if (error && g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
            return credential_failure(CredentialProblem::UnlockCancelled, "The keyring unlock was cancelled");
        if (error || !stored)
            return std::unexpected(error
                    ? problem_of(error.get(), deadline, SecretServiceStore::PROMPT_LIMIT, "store")
                    : CredentialError { CredentialProblem::Failed, Error("Secret Service store failed") });
        return {};
    }

}

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds answer_limit)
    : m_answer_limit(answer_limit)
{
}

std::vector<CredentialLookup> SecretServiceStore::get_all(std::span<std::string_view const> accounts)
{
    auto service = open_service(m_answer_limit);
    std::vector<CredentialLookup> answers;
    for (auto account : accounts) {
        // A service that did not answer once is not asked again in this use.
        if (!service) {
            answers.emplace_back(std::unexpected(service.error()));
            continue;
        }
        auto found = search(service->get(), std::string(account),
            static_cast<SecretSearchFlags>(SECRET_SEARCH_LOAD_SECRETS), m_answer_limit);
        if (!found && found.error().problem == CredentialProblem::NoAnswer)
            service = std::unexpected(found.error());
        answers.push_back(found ? secret_of(**found) : CredentialLookup(std::unexpected(found.error())));
    }
    return answers;
}

CredentialResult<void> SecretServiceStore::set(std::string_view account, std::string_view secret, UnlockPrompt prompt)
{
    TRY_ASSIGN(service, open_service(m_answer_limit));
    std::string name(account);
    std::string text(secret);
    TRY_ASSIGN(collection, default_collection(service.get(), prompt, m_answer_limit));
    if (!collection && prompt == UnlockPrompt::Never)
        return credential_failure(CredentialProblem::Locked, "The keyring has no default collection");
    if (!collection)
        return store_creating_collection(service.get(), name, text);

    AttributeTable attributes(name);
    std::string label = "Tessaryn " + name;
    SecretValue* value = secret_value_new(text.c_str(), static_cast<gssize>(text.size()), "text/plain");
    CallDeadline deadline(m_answer_limit);
    GError* raw = nullptr;
    SecretItem* item = secret_item_create_sync(collection.get(), schema(), attributes.table, label.c_str(), value,
        SECRET_ITEM_CREATE_REPLACE, deadline.cancellable(), &raw);
    secret_value_unref(value);
    ErrorPtr error(raw);
    if (item)
        g_object_unref(item);
    if (error)
        return std::unexpected(problem_of(error.get(), deadline, m_answer_limit, "store"));
    return {};
}

CredentialResult<void> SecretServiceStore::remove(std::string_view account)
{
    TRY_ASSIGN(service, open_service(m_answer_limit));
    TRY_ASSIGN(found, search(service.get(), std::string(account), SECRET_SEARCH_NONE, m_answer_limit));
    for (GList* node = found->items; node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item))
            return credential_failure(CredentialProblem::Locked, "The keyring is locked");
        CallDeadline deadline(m_answer_limit);
        GError* raw = nullptr;
        secret_item_delete_sync(item, deadline.cancellable(), &raw);
        ErrorPtr error(raw);
        if (error)
            return std::unexpected(problem_of(error.get(), deadline, m_answer_limit, "delete"));
    }
    return {};
}

}
