#pragma once

// The check items a menu follows, forgotten when the menu goes: a menu that failed to
// build (and a tray that was given up for another kind) leaves no observer behind.

#include "shell/gtk/tray_check_item.hpp"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessaryn::shell {

class CheckItemObservers {
public:
    CheckItemObservers() = default;
    ~CheckItemObservers()
    {
        for (auto const& [item, id] : m_observed)
            item->forget(id);
    }
    CheckItemObservers(CheckItemObservers const&) = delete;
    CheckItemObservers& operator=(CheckItemObservers const&) = delete;

    void observe(std::shared_ptr<TrayCheckItem> const& item, std::function<void(bool checked)> observer)
    {
        m_observed.emplace_back(item, item->observe(std::move(observer)));
    }

private:
    std::vector<std::pair<std::shared_ptr<TrayCheckItem>, TrayCheckItem::ObserverId>> m_observed;
};

}
