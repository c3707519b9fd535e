#pragma once

#include <mutex>

namespace tessaryn::settings {

// The one lock around every write of the settings folder: config.json and the private
// secrets file. Recursive because a writer holding it stores its secrets through a
// credential store that may take it again.
std::recursive_mutex& settings_writer_lock();

}
