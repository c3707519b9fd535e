#include "platform/linux/wayland/kde_shortcut_keys.hpp"

#include <gio/gio.h>

#include <cctype>
#include <memory>

namespace tessaryn::platform::wayland {

namespace {

    constexpr char const* SERVICE = "org.kde.kglobalaccel";

    struct Question {
        std::vector<std::string> ids;
        std::function<void(std::optional<std::set<std::string>>)> done;
    };

    // kglobalaccel's object path of a component: its name with every other character made '_'.
    std::string component_path(std::string const& component)
    {
        std::string path = "/component/";
        for (unsigned char c : component)
            path += std::isalnum(c) ? char(c) : '_';
        return path;
    }

    void on_answer(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Question> question(static_cast<Question*>(data));
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (!reply) {
            question->done(std::nullopt);
            return;
        }
        auto without = shortcuts_without_key(reply, question->ids);
        g_variant_unref(reply);
        question->done(std::move(without));
    }

}

std::set<std::string> shortcuts_without_key(GVariant* infos, std::vector<std::string> const& ids)
{
    std::set<std::string> without(ids.begin(), ids.end());
    if (!infos || !g_variant_is_of_type(infos, G_VARIANT_TYPE("(a(ssssssaiai))")))
        return without;
    GVariantIter* entries = nullptr;
    g_variant_get(infos, "(a(ssssssaiai))", &entries);
    char const* name = nullptr;
    GVariantIter* keys = nullptr;
    // The names after the first are skipped (null); the active keys come as an iterator.
    while (g_variant_iter_next(
        entries, "(&s&s&s&s&s&saiai)", &name, nullptr, nullptr, nullptr, nullptr, nullptr, &keys, nullptr)) {
        gint32 key = 0;
        bool has_key = false;
        while (g_variant_iter_next(keys, "i", &key))
            has_key = has_key || key != 0;
        g_variant_iter_free(keys);
        if (has_key)
            without.erase(name);
    }
    g_variant_iter_free(entries);
    return without;
}

void ask_kde_shortcut_keys(GDBusConnection* bus, std::string const& component, std::vector<std::string> ids,
    int timeout_ms, std::function<void(std::optional<std::set<std::string>>)> done)
{
    g_dbus_connection_call(bus, SERVICE, component_path(component).c_str(), "org.kde.kglobalaccel.Component",
        "allShortcutInfos", nullptr, G_VARIANT_TYPE("(a(ssssssaiai))"), G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms,
        nullptr, on_answer, new Question { std::move(ids), std::move(done) });
}

}
