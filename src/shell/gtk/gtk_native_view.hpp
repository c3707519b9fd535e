#pragma once

// Views and layers of the native-window layer on GTK: a view is a widget, its layer is a
// CSS rule of its own plus a rounded clip for masking.

#include "shell/native_window.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

namespace tessaryn::shell {

class GtkCssLayer final : public NativeLayer {
public:
    explicit GtkCssLayer(GtkWidget* widget);
    ~GtkCssLayer() override;

    void set_opaque(bool opaque) override;
    void set_corner_radius(double radius) override;
    void set_masks_to_bounds(bool masks) override;
    void set_background_color(Color color) override;
    void set_border_color(Color color) override;
    void set_border_width(double width) override;

    [[nodiscard]] std::string css() const;

private:
    void apply();
    static gboolean on_draw(GtkWidget*, cairo_t*, gpointer self);

    GtkWidget* m_widget;
    GtkCssProvider* m_provider;
    std::string m_name;
    bool m_opaque { true };
    double m_corner_radius { 0 };
    bool m_masks { false };
    gulong m_draw_handler { 0 };
    std::optional<Color> m_background;
    std::optional<Color> m_border_color;
    double m_border_width { 0 };
};

class GtkNativeView final : public NativeView {
public:
    explicit GtkNativeView(GtkWidget* widget);
    ~GtkNativeView() override;

    std::optional<std::string> class_name() const override;
    void set_wants_layer(bool wants) override;
    NativeLayer* layer() override { return m_layer.get(); }
    std::vector<NativeView*> subviews() override;
    void set_bool_for_key(std::string_view key, bool value) override;

private:
    GtkWidget* m_widget;
    std::unique_ptr<GtkCssLayer> m_layer;
    std::vector<std::unique_ptr<GtkNativeView>> m_children;
};

}
