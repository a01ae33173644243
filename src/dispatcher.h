// The command dispatcher: the bodies of the pages' shell commands, matched by exact name. It only ever
// sees calls that the capability lists admitted.
//
// For the command bodies: a body is a function from the call to an answer. Register one with
// register_command(name, body). `args` is the page's argument object as sent (any JSON value). Answer with
// CommandResult::of(json) / CommandResult::null() / CommandResult::error(text). Bodies run on the UI
// thread, one at a time.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace kovra {

class App;

struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // the answer, or the error text as a JSON string
  static CommandResult null() { return {true, nullptr}; }
  static CommandResult of(nlohmann::json v) { return {true, std::move(v)}; }
  static CommandResult error(std::string text) { return {false, std::move(text)}; }
};

struct CommandCall {
  std::string name;
  nlohmann::json args;
  std::string window;  // the calling window's label
};

using CommandBody = std::function<CommandResult(const App&, const CommandCall&)>;

void register_command(const std::string& name, CommandBody body);

// Runs the body registered under exactly this name; "Command <name> not found" when there is none.
CommandResult app_invoke_handler(const App& app, const CommandCall& call);

}  // namespace kovra
