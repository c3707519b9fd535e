#pragma once

#include "shell/plugin.hpp"

#include <chrono>
#include <future>
#include <memory>

namespace tessaryn::test_support {

// Collects a plugin's one answer, which may come from another thread.
//
//     ReplyCatcher catcher;
//     plugin.handle(app, call, catcher.reply());
//     ASSERT_TRUE(catcher.answered_within(std::chrono::seconds(10)));
class ReplyCatcher {
public:
    shell::PluginReply reply()
    {
        return [promise = m_promise](Result<nlohmann::json> answer) { promise->set_value(std::move(answer)); };
    }
    Result<nlohmann::json> get() { return m_future.get(); }
    bool answered_within(std::chrono::milliseconds wait)
    {
        return m_future.wait_for(wait) == std::future_status::ready;
    }

private:
    std::shared_ptr<std::promise<Result<nlohmann::json>>> m_promise {
        std::make_shared<std::promise<Result<nlohmann::json>>>()
    };
    std::future<Result<nlohmann::json>> m_future { m_promise->get_future() };
};

}
