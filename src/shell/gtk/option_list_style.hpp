#pragma once

#include "shell/context.hpp"

namespace tessaryn::shell {

// A drop-down of a page opens as a GTK list in a pop-up window of its own, drawn in the
// desktop's theme (often light) rather than the page's. This styles those lists for every
// window of the program; the tray's menus are GTK menus and keep the theme.
void install_option_list_style(OptionListColors const& colors);

}
