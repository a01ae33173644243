// What both control-channel backends share (posix: a Unix socket; win32: a loopback port with a token):
// the journal, the command table with its built-in commands, and answering one request. The backends only
// carry the lines.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace kovra::platform {

// Sends one answer object to the client that asked; called at most once per request, from any thread.
using ControlSend = std::function<void(const nlohmann::json& answer)>;

// Adds "ping", "journal", "windows", "window", "eval" and "snapshot".
void add_builtin_control_commands();

// One request object: its handler runs on the UI thread and answers {id, ok, result|error} once; an unknown
// command is answered at once.
void handle_control_request(const nlohmann::json& request, ControlSend send);

// The journal as one JSON text, for the file written at the end.
std::string control_journal_text();

}  // namespace kovra::platform
