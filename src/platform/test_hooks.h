// Test hooks, off unless KOVRA_TEST_CONTROL names a socket path: a journal of what the shell did to its
// windows (builds, addresses, titles, visibility), the events it emitted and the message boxes it showed,
// and a control channel (Unix socket, one JSON object per line each way) through which tests read the
// journal, press tray items, answer message boxes and evaluate scripts in a window's page.
//
// Request:  {"id": 1, "cmd": "<name>", ...}      Answer: {"id": 1, "ok": true, "result": ...}
//                                                 or      {"id": 1, "ok": false, "error": "<text>"}
// Built-in commands: "journal" {since?}, "windows", "eval" {window, script}, "window" {label, op},
// "dialogs", "answer" {dialog, response: ok | cancel | close}, "snapshot" {window, path}, "ping". Other code adds its own with add_control_command (the tray adds
// "tray" {item}, the window backend "position" {latitude, longitude, accuracy?} for the pages' geolocation and
// "choose-files" {request, files?} answering a page's file chooser journaled as "file-chooser").
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kovra::platform {

bool test_hooks_enabled();
// Starts the control channel when enabled; call once on the UI thread.
void start_test_control();

// Appends to the journal (no-op when disabled). `entry` gets "seq" and "kind".
void journal(const std::string& kind, nlohmann::json entry);

// Writes the journal next to the control socket ("<socket>.journal.json"), for tests that read what
// happened up to the process's end.
void write_journal_file();

// A control command. The handler runs on the UI thread and answers through `reply` (once).
using ControlReply = std::function<void(bool ok, const nlohmann::json& result_or_error)>;
using ControlHandler = std::function<void(const nlohmann::json& request, ControlReply reply)>;
void add_control_command(const std::string& name, ControlHandler handler);

}  // namespace kovra::platform

namespace kovra::platform {
// Provided by the window backend for the control channel.
nlohmann::json describe_windows();
std::optional<std::string> test_window_op(const std::string& label, const nlohmann::json& request);
// Writes the visible part of a window's page to a PNG file; answers {path, width, height}.
void snapshot_page(const std::string& window, const std::string& path,
                   std::function<void(bool, const nlohmann::json&)> done);
}  // namespace kovra::platform
