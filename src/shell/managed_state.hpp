#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tessaryn::shell {

// Objects registered with the application and found by their type.
//
//     state.manage(std::make_shared<AppState>());
//     auto app_state = state.get<AppState>(); // null when none was registered
class ManagedState {
public:
    // Returns false, and keeps the first, when an object of this type is already registered.
    template<typename T> bool manage(std::shared_ptr<T> object)
    {
        std::lock_guard lock(m_mutex);
        return m_objects.emplace(std::type_index(typeid(T)), std::move(object)).second;
    }

    template<typename T> [[nodiscard]] std::shared_ptr<T> get() const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_objects.find(std::type_index(typeid(T)));
        if (found == m_objects.end())
            return nullptr;
        return std::static_pointer_cast<T>(found->second);
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_objects;
};

}
