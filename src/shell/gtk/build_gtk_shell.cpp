#include "shell/builder.hpp"

#include "shell/gtk/gtk_shell.hpp"

namespace tessaryn::shell {

Builder::Builder()
    : m_state(std::make_shared<ManagedState>())
{
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin)
{
    m_plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHook hook)
{
    m_setup = std::move(hook);
    return *this;
}

Builder& Builder::on_window_event(WindowEventHook hook)
{
    m_window_event = std::move(hook);
    return *this;
}

Builder& Builder::invoke_handler(CommandDispatcher dispatcher)
{
    m_dispatcher = std::move(dispatcher);
    return *this;
}

Builder& Builder::global_shortcuts(GlobalShortcutsFactory factory)
{
    m_global_shortcuts = std::move(factory);
    return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context)
{
    auto shell = std::make_unique<GtkShell>(std::move(context), std::move(m_plugins), m_state, std::move(m_setup),
        std::move(m_window_event), std::move(m_dispatcher));
    shell->set_global_shortcuts_factory(std::move(m_global_shortcuts));
    TRY(shell->initialise());
    return std::unique_ptr<App>(std::move(shell));
}

}
