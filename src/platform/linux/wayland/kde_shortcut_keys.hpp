#pragma once

// KDE Plasma's shortcut service (kglobalaccel) holds the desktop portal's shortcuts of a
// session in a component of its own. A shortcut it offers only as a default, or whose key
// another one already has, is held without an active key, while the portal's answers
// still name the default: only the service itself says which shortcuts have a key.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace tessaryn::platform::wayland {

// Of `ids`, the ones an allShortcutInfos answer ("(a(ssssssaiai))": name, …, active
// keys, default keys) gives no active key; an id the answer does not list has none.
[[nodiscard]] std::set<std::string> shortcuts_without_key(GVariant* infos, std::vector<std::string> const& ids);

// Asks the service about a component's shortcuts, without starting it. `done` gets the
// ids that have no key, or none when the service or the component is not there (another
// desktop, or a portal that names the component otherwise) or does not answer in time.
void ask_kde_shortcut_keys(GDBusConnection* bus, std::string const& component, std::vector<std::string> ids,
    int timeout_ms, std::function<void(std::optional<std::set<std::string>>)> done);

}
