// The pages' drop-down lists open as GTK lists; the style installed at start-up must reach
// them (a rule GTK cannot parse, or one that matches no list, fails silently otherwise).

#include "shell/gtk/option_list_style.hpp"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cmath>

namespace {

GdkRGBA colour_of(GtkStyleContext* style, char const* property, GtkStateFlags state)
{
    GdkRGBA* value = nullptr;
    gtk_style_context_save(style);
    gtk_style_context_set_state(style, state);
    gtk_style_context_get(style, state, property, &value, nullptr);
    gtk_style_context_restore(style);
    GdkRGBA copy = value ? *value : GdkRGBA {};
    if (value)
        gdk_rgba_free(value);
    return copy;
}

void expect_colour(GdkRGBA actual, int red, int green, int blue)
{
    EXPECT_EQ(std::lround(actual.red * 255), red);
    EXPECT_EQ(std::lround(actual.green * 255), green);
    EXPECT_EQ(std::lround(actual.blue * 255), blue);
}

TEST(OptionListStyle, ListsOpenInThePagesPaletteAndMenusKeepTheTheme)
{
    if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr))
        GTEST_SKIP() << "needs a display (scripts/test.d/50-e2e.sh provides one)";
    GtkWidget* menu = gtk_menu_new();
    GdkRGBA menu_before = colour_of(gtk_widget_get_style_context(menu), "background-color", GTK_STATE_FLAG_NORMAL);

    tessaryn::shell::install_option_list_style({ "#1a1a1a", "#00d4ff", "#00d4ff", "#0d0d0d" });

    GtkWidget* popup = gtk_window_new(GTK_WINDOW_POPUP);
    GtkWidget* list = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(popup), list);
    auto* style = gtk_widget_get_style_context(list);
    expect_colour(colour_of(style, "background-color", GTK_STATE_FLAG_NORMAL), 0x1a, 0x1a, 0x1a);
    expect_colour(colour_of(style, "color", GTK_STATE_FLAG_NORMAL), 0x00, 0xd4, 0xff);
    expect_colour(colour_of(style, "background-color", GTK_STATE_FLAG_SELECTED), 0x00, 0xd4, 0xff);
    expect_colour(colour_of(style, "color", GTK_STATE_FLAG_SELECTED), 0x0d, 0x0d, 0x0d);

    GdkRGBA menu_after = colour_of(gtk_widget_get_style_context(menu), "background-color", GTK_STATE_FLAG_NORMAL);
    EXPECT_TRUE(gdk_rgba_equal(&menu_before, &menu_after)) << "the tray's menus keep the desktop's theme";
    gtk_widget_destroy(popup);
    g_object_ref_sink(menu);
    gtk_widget_destroy(menu);
    g_object_unref(menu);
}

}
