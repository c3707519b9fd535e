#pragma once

#include "shell/app_handle.hpp"
#include "shell/native_window.hpp"
#include "shell/window_config.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <vector>

namespace tessaryn::shell {

class GtkShell;
class GtkNativeView;

// One top-level window with one web view: GtkWindow > GtkBox (the content view) > WebKitWebView.
class GtkShellWindow final : public Window, public NativeWindow {
public:
    GtkShellWindow(GtkShell& shell, WindowConfig config);
    ~GtkShellWindow() override;

    // Window
    std::string const& label() const override { return m_config.label; }
    [[nodiscard]] Result<void> show() override;
    [[nodiscard]] Result<void> hide() override;
    [[nodiscard]] Result<void> set_focus() override;
    [[nodiscard]] Result<bool> is_visible() const override;
    [[nodiscard]] Result<void> set_position(LogicalPosition position) override;
    [[nodiscard]] Result<void> emit(std::string_view event, nlohmann::ordered_json const& payload) override;
    NativeWindow* native() override { return this; }
    [[nodiscard]] Result<void> set_background_color(Color color) override;
    [[nodiscard]] Result<void> set_webview_background_color(Color color) override;
    [[nodiscard]] Result<void> clear_vibrancy() override { return {}; }

    // NativeWindow
    void set_opaque(bool opaque) override;
    void set_has_shadow(bool shadow) override;
    void set_window_background_color(Color color) override;
    NativeView* content_view() override;
    bool create_device_rgb_color_space() override;

    [[nodiscard]] GtkWindow* gtk_window() const { return GTK_WINDOW(m_window); }
    [[nodiscard]] WebKitWebView* web_view() const { return m_web_view; }
    [[nodiscard]] WindowConfig const& config() const { return m_config; }
    // The page was served from the program's own scheme.
    [[nodiscard]] bool shows_local_page() const;
    void evaluate_script(std::string const& script);
    void load();
    // From now on show() fails with the reason instead of showing the window (a desktop
    // where showing it would take the keyboard focus from the user's window).
    void keep_hidden(std::string reason) { m_kept_hidden = std::move(reason); }

private:
    void apply_config();
    [[nodiscard]] Result<void> require_alive() const;
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_draw(GtkWidget*, cairo_t*, gpointer self);
    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
    static gboolean on_focus(GtkWidget*, GdkEventFocus*, gpointer self);
    struct PendingReveal {
        GtkShellWindow* window;
        GCancellable* cancellable;
    };
    static void on_page_painted(GObject* view, GAsyncResult* result, gpointer pending);
    static gboolean on_reveal_overdue(gpointer self);
    void reveal();
    void cancel_reveal();

    GtkShell& m_shell;
    WindowConfig m_config;
    GtkWidget* m_window { nullptr };
    GtkWidget* m_content { nullptr };
    WebKitWebView* m_web_view { nullptr };
    WebKitUserContentManager* m_content_manager { nullptr };
    std::optional<Color> m_background;
    bool m_has_shadow { true };
    bool m_destroyed { false };
    std::optional<std::string> m_kept_hidden;
    // A page is not drawn while its window is hidden, so a window shown could first show
    // nothing (never drawn yet) or the frame it had when hidden (an old state of the page).
    // It is shown at opacity 0 until the page has painted a frame since, or for at most
    // REVEAL_WAIT_MS.
    GCancellable* m_reveal { nullptr };
    guint m_reveal_timer { 0 };
    std::unique_ptr<GtkNativeView> m_content_view;
};

}
