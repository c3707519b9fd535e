#include "platform/linux/dbus/xdg_opener.hpp"

#include "base/system/os_error.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace tessaryn::platform::linux_impl {

Result<void> spawn_detached(std::vector<std::string> const& argv)
{
    std::vector<char*> arguments;
    for (auto const& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (started != 0)
        return std::unexpected(os_error(started));
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return {};
}

namespace {

    // The file manager's ShowItems, only when a file manager owns the name (asking an
    // absent one could start a service and hang).
    bool show_in_file_manager(std::filesystem::path const& path)
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            g_clear_error(&error);
            return false;
        }
        bool shown = false;
        GVariant* owner = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.freedesktop.FileManager1"),
            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
        gboolean has_owner = FALSE;
        if (owner) {
            g_variant_get(owner, "(b)", &has_owner);
            g_variant_unref(owner);
        }
        g_clear_error(&error);
        if (has_owner) {
            gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
            if (uri) {
                GVariantBuilder items;
                g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
                g_variant_builder_add(&items, "s", uri);
                GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1",
                    "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
                    g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
                shown = reply != nullptr;
                if (reply)
                    g_variant_unref(reply);
                g_clear_error(&error);
                g_free(uri);
            }
        }
        g_object_unref(bus);
        return shown;
    }

    // The desktop's program for folders, started on the folder. xdg-open would report a
    // folder it has nothing to open with only through its exit status, after we returned.
    Result<void> open_folder(std::filesystem::path const& folder)
    {
        GAppInfo* handler = g_app_info_get_default_for_type("inode/directory", FALSE);
        if (!handler)
            return fail("No file manager is set up on this computer to show folders");
        GFile* file = g_file_new_for_path(folder.c_str());
        GList* files = g_list_append(nullptr, file);
        GError* error = nullptr;
        bool started = g_app_info_launch(handler, files, nullptr, &error);
        Result<void> result;
        if (!started)
            result = fail(fmt::format(
                "Could not start {}: {}", g_app_info_get_name(handler), error ? error->message : "unknown error"));
        g_clear_error(&error);
        g_list_free(files);
        g_object_unref(file);
        g_object_unref(handler);
        return result;
    }

}

Result<void> XdgOpener::open_url(std::string_view url)
{
    return spawn_detached({ "xdg-open", std::string(url) });
}

Result<void> XdgOpener::reveal(std::filesystem::path const& path)
{
    if (show_in_file_manager(path))
        return {};
    return open_folder(path.has_parent_path() ? path.parent_path() : path);
}

Result<void> XdgOpener::open_accessibility_settings()
{
    auto gnome = spawn_detached({ "gnome-control-center", "universal-access" });
    if (gnome)
        return gnome;
    if (auto plasma = spawn_detached({ "systemsettings", "kcm_access" }))
        return plasma;
    return gnome;
}

}
