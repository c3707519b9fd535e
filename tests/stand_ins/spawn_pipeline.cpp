// A stand-in so that test executables link while the owning area has not landed on main.
// The linker takes an archive member only for a symbol nothing else defines: once
// tessaryn_core has the real function this file is never linked. Delete it then.
#include "core/hotkey/pipeline.hpp"

void tessaryn::spawn_pipeline(shell::AppHandle&, std::optional<CapturedAudio>, std::string, std::optional<std::string>) { }
