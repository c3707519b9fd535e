#include "shell/gtk/tray_check_item.hpp"

#include "shell/app_handle.hpp"

namespace tessaryn::shell {

TrayCheckItem::TrayCheckItem(AppHandle& shell, std::string id, std::string label, bool enabled, bool checked)
    : m_shell(shell)
    , m_id(std::move(id))
    , m_label(std::move(label))
    , m_enabled(enabled)
    , m_checked(checked)
{
}

Result<void> TrayCheckItem::set_checked(bool checked)
{
    m_checked = checked;
    m_shell.run_on_main_thread([this, checked] {
        for (auto const& [id, observer] : m_observers)
            observer(checked);
    });
    return {};
}

TrayCheckItem::ObserverId TrayCheckItem::observe(std::function<void(bool checked)> observer)
{
    auto id = m_next_observer++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void TrayCheckItem::forget(ObserverId id)
{
    m_observers.erase(id);
}

}
