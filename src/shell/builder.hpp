#pragma once

// Building and running the application.
//
//     shell::Builder builder;
//     builder.plugin(std::make_unique<NotificationPlugin>())
//         .manage(std::make_shared<AppState>())
//         .setup(setup)
//         .on_window_event(handle_window_event)
//         .invoke_handler(dispatch);
//     auto app = builder.build(std::move(context));
//     (*app)->run(handle_run_event); // never returns

#include "base/error/error.hpp"
#include "shell/app_handle.hpp"
#include "shell/context.hpp"
#include "shell/global_shortcuts.hpp"
#include "shell/ipc.hpp"
#include "shell/plugin.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaryn::shell {

class WindowEvent {
public:
    enum class Kind {
        CloseRequested,
        Focused,
        Destroyed,
    };

    explicit WindowEvent(Kind kind, bool focused = false)
        : m_kind(kind)
        , m_focused(focused)
    {
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool focused() const { return m_focused; }
    // Only meaningful for CloseRequested: the window stays.
    void prevent_close() { m_close_prevented = true; }
    [[nodiscard]] bool close_prevented() const { return m_close_prevented; }

private:
    Kind m_kind;
    bool m_focused;
    bool m_close_prevented { false };
};

struct RunEvent {
    enum class Kind {
        Ready,
        // The user launched the program again while it runs.
        Reopen,
        ExitRequested,
        Exit,
    };
    Kind kind { Kind::Ready };
    bool has_visible_windows { false };
    std::optional<int> code;
};

using SetupHook = std::function<Result<void>(AppHandle&)>;
// The handle comes along so that a hook can act on the whole program (a close that quits it).
using WindowEventHook = std::function<void(AppHandle&, Window&, WindowEvent&)>;
using RunEventHandler = std::function<void(AppHandle&, RunEvent const&)>;
// Makes the backend of AppHandle::global_shortcuts() once the handle exists.
using GlobalShortcutsFactory = std::function<std::shared_ptr<GlobalShortcuts>(AppHandle&)>;

class App {
public:
    virtual ~App() = default;
    virtual AppHandle& handle() = 0;
    // Runs the event loop; the process ends from inside it with the exit code.
    [[noreturn]] virtual void run(RunEventHandler on_run_event) = 0;
};

class Builder {
public:
    Builder();

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    template<typename T> Builder& manage(std::shared_ptr<T> object)
    {
        m_state->manage<T>(std::move(object));
        return *this;
    }
    Builder& setup(SetupHook hook);
    Builder& on_window_event(WindowEventHook hook);
    Builder& invoke_handler(CommandDispatcher dispatcher);
    Builder& global_shortcuts(GlobalShortcutsFactory factory);

    // Creates the event loop and initialises the plugins (the shell's own "event" and
    // "app" plugins first). No window exists yet: they are made on the loop's first event.
    [[nodiscard]] Result<std::unique_ptr<App>> build(Context context);

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    std::shared_ptr<ManagedState> m_state;
    SetupHook m_setup;
    WindowEventHook m_window_event;
    CommandDispatcher m_dispatcher;
    GlobalShortcutsFactory m_global_shortcuts;
};

}
