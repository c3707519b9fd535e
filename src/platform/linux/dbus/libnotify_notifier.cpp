#include "platform/linux/dbus/libnotify_notifier.hpp"

#include <fmt/format.h>
#include <libnotify/notify.h>

namespace tessaryn::platform {

LibnotifyNotifier::~LibnotifyNotifier()
{
    std::lock_guard lock(m_mutex);
    if (m_initialised)
        notify_uninit();
}

Result<void> LibnotifyNotifier::show(Notification const& notification)
{
    // libnotify keeps process-wide state; one notification at a time.
    std::lock_guard lock(m_mutex);
    if (!m_initialised) {
        if (!notify_init("Tessaryn"))
            return fail("Failed to show the notification: libnotify could not be initialised");
        m_initialised = true;
    }
    char const* icon = notification.icon.empty() ? "tessaryn" : notification.icon.c_str();
    NotifyNotification* shown = notify_notification_new(
        notification.title.c_str(), notification.body.empty() ? nullptr : notification.body.c_str(), icon);
    GError* error = nullptr;
    bool ok = notify_notification_show(shown, &error);
    g_object_unref(shown);
    if (!ok) {
        std::string reason = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        return fail(fmt::format("Failed to show the notification: {}", reason));
    }
    return {};
}

}
