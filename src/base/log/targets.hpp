#pragma once

#include <string_view>

// Every log target of the program, each named once. A target names where its lines come from
// ("tessaryn_lib::hotkey" is src/core/hotkey/), so TESSARYN_LOG can pick them out. A file logs
// under one target it names `TARGET`, and names any other at the call:
//
//     constexpr std::string_view TARGET = log::target::PASTE;
//     log::info(TARGET, "...");
//     log::warn(log::target::HOTKEY, "...");
namespace tessaryn::log::target {

inline constexpr std::string_view LIB = "tessaryn_lib";
inline constexpr std::string_view AI_PROCESSOR = "tessaryn_lib::ai_processor";
inline constexpr std::string_view AUDIO = "tessaryn_lib::audio";
inline constexpr std::string_view BARE_MODIFIER = "tessaryn_lib::bare_modifier";
inline constexpr std::string_view HOTKEY = "tessaryn_lib::hotkey";
inline constexpr std::string_view MANAGED_CLOUD = "tessaryn_lib::managed_cloud";
inline constexpr std::string_view PASTE = "tessaryn_lib::paste";
inline constexpr std::string_view READINESS = "tessaryn_lib::readiness";
inline constexpr std::string_view TRANSCRIPTION = "tessaryn_lib::transcription";
inline constexpr std::string_view TRANSCRIPTION_CLOUD = "tessaryn_lib::transcription::cloud";
inline constexpr std::string_view TRANSCRIPTION_LOCAL = "tessaryn_lib::transcription::local";
inline constexpr std::string_view TRAY = "tessaryn_lib::tray";
inline constexpr std::string_view WHISPER_MODEL = "tessaryn_lib::whisper_model";

inline constexpr std::string_view SHELL = "tessaryn_shell";
inline constexpr std::string_view SHELL_ASSETS = "tessaryn_shell::assets";
inline constexpr std::string_view SHELL_IPC = "tessaryn_shell::ipc";
inline constexpr std::string_view SHELL_PROCESS = "tessaryn_shell::process";
inline constexpr std::string_view SHELL_TRAY = "tessaryn_shell::tray";
inline constexpr std::string_view SHELL_UPDATER = "tessaryn_shell::updater";
inline constexpr std::string_view SHELL_WINDOW = "tessaryn_shell::window";

}
