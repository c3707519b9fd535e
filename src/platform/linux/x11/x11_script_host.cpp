#include "platform/linux/x11/x11_script_host.hpp"

#include "platform/linux/script_outcomes.hpp"
#include "platform/linux/x11/script_sentences.hpp"
#include "platform/linux/x11/x11_display.hpp"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fmt/format.h>

#include <thread>
#include <variant>

namespace tessaryn::platform {

namespace {

    using namespace script_outcomes;

    constexpr char const* NO_DISPLAY = "No connection to the X server (is DISPLAY set?)";

}

X11ScriptHost::X11ScriptHost() = default;
X11ScriptHost::~X11ScriptHost() = default;

X11Display* X11ScriptHost::display()
{
    if (m_display && m_display->is_dead())
        m_display.reset();
    if (!m_display)
        m_display = X11Display::open();
    return m_display.get();
}

Result<ScriptProcessExit> X11ScriptHost::run_process(std::string_view source)
{
    auto sentence = parse_script_sentence(source);
    if (!sentence || std::holds_alternative<PasteKeystroke>(*sentence))
        return failed_run(fmt::format("This script is not one the program can run. ({})", ERROR_SYNTAX));
    if (std::holds_alternative<AskFrontmostApplication>(*sentence))
        return frontmost_application();
    return activate(std::get<ActivateApplication>(*sentence).name);
}

std::unique_ptr<InProcessScript> X11ScriptHost::compile(std::string_view source)
{
    return std::make_unique<script_outcomes::PasteKeystrokeScript>(
        parse_script_sentence(source), [this] { return send_paste_keystroke(); });
}

ScriptProcessExit X11ScriptHost::frontmost_application()
{
    std::lock_guard lock(m_mutex);
    auto* x = display();
    if (!x)
        return failed_run(NO_DISPLAY);
    auto window = active_window(*x);
    auto facts = window ? window_class(*x, *window) : std::nullopt;
    if (x->is_dead())
        return failed_run("Lost the connection to the X server");
    if (!facts || facts->class_name.empty())
        return failed_run(fmt::format("No application is in front. ({})", ERROR_NOT_RUNNING));
    return ScriptProcessExit { true, 0, facts->class_name + "\n", "" };
}

std::variant<Window, ScriptProcessExit> X11ScriptHost::request_activation(std::string const& name)
{
    std::lock_guard lock(m_mutex);
    auto* x = display();
    if (!x)
        return failed_run(NO_DISPLAY);

    // The newest window of the class: _NET_CLIENT_LIST is oldest first.
    std::optional<Window> target;
    for (auto window : client_list(*x)) {
        auto facts = window_class(*x, window);
        if (facts && (facts->class_name == name || facts->name == name))
            target = window;
    }
    if (x->is_dead())
        return failed_run("Lost the connection to the X server");
    if (!target)
        return failed_run(fmt::format("Application \"{}\" isn’t running. ({})", name, ERROR_NOT_RUNNING));

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = *target;
    event.xclient.message_type = x->atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // the request comes from a pager-like tool: honour it
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x->get(), x->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    if (x->sync_and_take_error() != 0 || x->is_dead())
        return failed_run(fmt::format("Application \"{}\" could not be activated. ({})", name, ERROR_NOT_RUNNING));
    return *target;
}

std::optional<bool> X11ScriptHost::is_active(Window target)
{
    std::lock_guard lock(m_mutex);
    // Whichever connection is current: window ids belong to the server, not to a connection.
    auto* x = m_display.get();
    if (!x || x->is_dead())
        return std::nullopt;
    if (active_window(*x) == target)
        return true;
    // A window that vanished meanwhile has no class any more.
    if (x->is_dead() || !window_class(*x, target))
        return std::nullopt;
    return false;
}

// The lock is taken for each look only: a start that asks for the frontmost application
// while an earlier dictation waits here is not held up by that wait.
ScriptProcessExit X11ScriptHost::activate(std::string const& name)
{
    auto requested = request_activation(name);
    if (auto* failed = std::get_if<ScriptProcessExit>(&requested))
        return *failed;
    Window const target = std::get<Window>(requested);

    auto deadline = std::chrono::steady_clock::now() + activation_timeout;
    for (;;) {
        auto active = is_active(target);
        if (!active)
            return failed_run(fmt::format("The window of \"{}\" went away. ({})", name, ERROR_NOT_RUNNING));
        if (*active)
            return ScriptProcessExit { true, 0, "", "" };
        if (std::chrono::steady_clock::now() > deadline)
            return failed_run(
                fmt::format("Application \"{}\" did not come to the front. ({})", name, ERROR_NOT_RUNNING));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

InProcessScriptOutcome X11ScriptHost::send_paste_keystroke()
{
    std::lock_guard lock(m_mutex);
    auto* x = display();
    if (!x)
        return failed_script(ERROR_NOT_ALLOWED, NO_DISPLAY, "No X server");
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x->get(), &event_base, &error_base, &major, &minor))
        return failed_script(
            ERROR_NOT_ALLOWED, "The X server has no XTest extension; keystrokes cannot be sent.", "No XTest");

    KeyCode control = XKeysymToKeycode(x->get(), XK_Control_L);
    KeyCode v = XKeysymToKeycode(x->get(), XK_v);
    if (control == 0 || v == 0)
        return failed_script(ERROR_NOT_ALLOWED, "The keyboard map has no Control or V key.", "No key for Ctrl+V");
    XTestFakeKeyEvent(x->get(), control, True, CurrentTime);
    XTestFakeKeyEvent(x->get(), v, True, CurrentTime);
    XTestFakeKeyEvent(x->get(), v, False, CurrentTime);
    XTestFakeKeyEvent(x->get(), control, False, CurrentTime);
    if (x->sync_and_take_error() != 0 || x->is_dead())
        return failed_script(ERROR_NOT_ALLOWED, "The X server refused the keystroke.", "Keystroke refused");
    return InProcessScriptOutcome { true, std::nullopt };
}

}
