#include "platform/linux/dbus/secret_service_store.hpp"

#include "base/unicode/utf8.hpp"

#include <libsecret/secret.h>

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

    // The service's own message, which never holds the secret itself.
    Error secret_error(char const* what, GError* error)
    {
        std::string message = std::string(what) + ": " + (error && error->message ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        return Error(message);
    }

}

Result<std::optional<std::string>> SecretServiceStore::get(std::string_view account)
{
    std::lock_guard lock(m_mutex);
    std::string name(account);
    GError* error = nullptr;
    gchar* secret
        = secret_password_lookup_sync(schema(), nullptr, &error, "service", SERVICE, "account", name.c_str(), nullptr);
    if (error)
        return std::unexpected(secret_error("Secret Service lookup failed", error));
    if (!secret)
        return std::optional<std::string> {};
    std::string value(secret);
    secret_password_free(secret);
    // Another program may have stored bytes that are not text; the settings hold text only.
    if (!is_well_formed_utf8(value))
        return fail("Secret Service entry is not UTF-8 text");
    return std::optional<std::string> { std::move(value) };
}

Result<void> SecretServiceStore::set(std::string_view account, std::string_view secret)
{
    std::lock_guard lock(m_mutex);
    std::string name(account);
    std::string value(secret);
    std::string label = "Tessaryn " + name;
    GError* error = nullptr;
    gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
        nullptr, &error, "service", SERVICE, "account", name.c_str(), nullptr);
    if (error || !stored)
        return std::unexpected(secret_error("Secret Service store failed", error));
    return {};
}

Result<void> SecretServiceStore::remove(std::string_view account)
{
    std::lock_guard lock(m_mutex);
    std::string name(account);
    GError* error = nullptr;
    // FALSE without an error means there was nothing to remove.
    secret_password_clear_sync(schema(), nullptr, &error, "service", SERVICE, "account", name.c_str(), nullptr);
    if (error)
        return std::unexpected(secret_error("Secret Service delete failed", error));
    return {};
}

}
