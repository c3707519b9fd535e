#include "shell/gtk/gtk_native_view.hpp"

#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tessaryn::shell {

namespace {

    std::string css_color(Color color)
    {
        auto channel = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
        return fmt::format(
            "rgba({},{},{},{})", channel(color.red), channel(color.green), channel(color.blue), color.alpha);
    }

    void rounded_rectangle(cairo_t* cairo, double width, double height, double radius)
    {
        radius = std::min({ radius, width / 2, height / 2 });
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, width - radius, radius, radius, -M_PI / 2, 0);
        cairo_arc(cairo, width - radius, height - radius, radius, 0, M_PI / 2);
        cairo_arc(cairo, radius, height - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cairo, radius, radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cairo);
    }

}

GtkCssLayer::GtkCssLayer(GtkWidget* widget)
    : m_widget(widget)
    , m_provider(gtk_css_provider_new())
{
    static std::atomic<int> next { 1 };
    m_name = fmt::format("tessaryn-layer-{}", next++);
    gtk_widget_set_name(m_widget, m_name.c_str());
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_widget), GTK_STYLE_PROVIDER(m_provider),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

GtkCssLayer::~GtkCssLayer()
{
    if (m_draw_handler)
        g_signal_handler_disconnect(m_widget, m_draw_handler);
    g_object_unref(m_provider);
}

void GtkCssLayer::set_opaque(bool opaque)
{
    m_opaque = opaque;
    apply();
}

void GtkCssLayer::set_corner_radius(double radius)
{
    m_corner_radius = radius;
    apply();
}

void GtkCssLayer::set_masks_to_bounds(bool masks)
{
    m_masks = masks;
    if (masks && !m_draw_handler)
        m_draw_handler = g_signal_connect(m_widget, "draw", G_CALLBACK(on_draw), this);
    gtk_widget_queue_draw(m_widget);
}

void GtkCssLayer::set_background_color(Color color)
{
    m_background = color;
    apply();
}

void GtkCssLayer::set_border_color(Color color)
{
    m_border_color = color;
    apply();
}

void GtkCssLayer::set_border_width(double width)
{
    m_border_width = width;
    apply();
}

std::string GtkCssLayer::css() const
{
    std::string rule = fmt::format("#{} {{ border-radius: {}px;", m_name, m_corner_radius);
    if (m_background)
        rule += fmt::format(" background-color: {}; background-image: none;", css_color(*m_background));
    else if (!m_opaque)
        rule += " background-color: transparent; background-image: none;";
    if (m_border_width > 0)
        rule += fmt::format(" border-style: solid; border-width: {}px;", m_border_width);
    if (m_border_color)
        rule += fmt::format(" border-color: {};", css_color(*m_border_color));
    return rule + " }";
}

void GtkCssLayer::apply()
{
    auto rule = css();
    gtk_css_provider_load_from_data(m_provider, rule.c_str(), -1, nullptr);
    gtk_widget_queue_draw(m_widget);
}

// Runs before the widget's own drawing, so the clip holds for it and its children.
gboolean GtkCssLayer::on_draw(GtkWidget* widget, cairo_t* cairo, gpointer self)
{
    auto* layer = static_cast<GtkCssLayer*>(self);
    if (layer->m_masks && layer->m_corner_radius > 0) {
        rounded_rectangle(cairo, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget),
            layer->m_corner_radius);
        cairo_clip(cairo);
    }
    return FALSE;
}

GtkNativeView::GtkNativeView(GtkWidget* widget)
    : m_widget(GTK_WIDGET(g_object_ref(widget)))
{
}

GtkNativeView::~GtkNativeView()
{
    m_layer.reset();
    g_object_unref(m_widget);
}

std::optional<std::string> GtkNativeView::class_name() const
{
    char const* name = G_OBJECT_TYPE_NAME(m_widget);
    if (!name)
        return std::nullopt;
    return std::string(name);
}

void GtkNativeView::set_wants_layer(bool wants)
{
    if (wants && !m_layer)
        m_layer = std::make_unique<GtkCssLayer>(m_widget);
}

std::vector<NativeView*> GtkNativeView::subviews()
{
    m_children.clear();
    if (GTK_IS_CONTAINER(m_widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(m_widget));
        for (GList* child = children; child; child = child->next) {
            auto view = std::make_unique<GtkNativeView>(GTK_WIDGET(child->data));
            // A web view is layer-backed from the start, as the styling expects.
            if (WEBKIT_IS_WEB_VIEW(child->data))
                view->set_wants_layer(true);
            m_children.push_back(std::move(view));
        }
        g_list_free(children);
    }
    std::vector<NativeView*> views;
    for (auto& child : m_children)
        views.push_back(child.get());
    return views;
}

void GtkNativeView::set_bool_for_key(std::string_view key, bool value)
{
    if (key == "drawsBackground" && WEBKIT_IS_WEB_VIEW(m_widget)) {
        GdkRGBA colour { 1, 1, 1, value ? 1.0 : 0.0 };
        webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(m_widget), &colour);
    }
}

}
