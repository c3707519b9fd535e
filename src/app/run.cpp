#include "app/context.hpp"
#include "app/startup.hpp"
#include "base/log/log.hpp"
#include "core/state/app_state.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tessaryn::app {

namespace {

    constexpr size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

    struct ContextJob {
        std::shared_ptr<shell::AssetTable const> assets;
        std::optional<shell::Context> context;
    };

    void* build_context(void* data)
    {
        auto* job = static_cast<ContextJob*>(data);
        try {
            job->context = generated_context(std::move(job->assets));
        } catch (std::exception const& error) {
            std::fprintf(stderr, "the generated application context failed during creation: %s\n", error.what());
            std::fflush(stderr);
            std::_Exit(101);
        }
        return nullptr;
    }

    // Builds the context on a thread of its own with an 8 MiB stack and waits for it.
    shell::Context context_on_own_thread(std::shared_ptr<shell::AssetTable const> assets)
    {
        ContextJob job { std::move(assets), std::nullopt };
        pthread_attr_t attributes;
        pthread_t thread;
        bool started = pthread_attr_init(&attributes) == 0
            && pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK) == 0
            && pthread_create(&thread, &attributes, build_context, &job) == 0;
        pthread_attr_destroy(&attributes);
        if (!started) {
            std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
            std::abort();
        }
        pthread_join(thread, nullptr);
        return std::move(*job.context);
    }

    bool is_set(char const* variable)
    {
        char const* value = std::getenv(variable);
        return value && *value;
    }

    // Started from a text console, over ssh or by a service manager there is nothing to
    // show windows on; the window system libraries would abort the process.
    void exit_without_a_display()
    {
        if (is_set("DISPLAY") || is_set("WAYLAND_DISPLAY"))
            return;
        std::fprintf(stderr, "Tessaryn: no graphical display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        std::fflush(stderr);
        std::exit(1);
    }

}

void run(RunOptions options)
{
    exit_without_a_display();
    log::init_from_env();
    prepare_desktop_session();

    shell::Builder builder;
    register_platform_plugins(builder);
    builder.manage(std::make_shared<AppState>());
    register_platform_services(builder);
    builder.setup(setup).on_window_event(handle_window_event).invoke_handler(program_command_dispatcher());
    if (options.extend)
        options.extend(builder);

    auto assets = std::make_shared<shell::AssetTable const>(options.asset_files, std::move(options.script_hashes));
    auto context = context_on_own_thread(std::move(assets));

    auto app = builder.build(std::move(context));
    if (!app) {
        std::fprintf(stderr, "error while building Tessaryn: %s\n", app.error().message().c_str());
        std::abort();
    }
    // The application lives until the process ends.
    auto* application = app->release();
    application->run(handle_run_event);
    std::abort();
}

void exit_app(shell::AppHandle& app, int code)
{
    app.exit(code);
}

}
