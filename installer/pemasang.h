// The installer's steps on the program folder, on their own so that tests can run them on a temporary
// installation: fill a new folder beside the old one, swap the two in one step, and put the old one back
// when the new program does not start.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kovra::pemasang {

// Messages go here (the installer prints them on standard error, prefixed "[pemasang] ").
using Log = std::function<void(const std::string&)>;

struct Swap {
  std::string target;    // the program folder, now holding the new program
  std::string previous;  // the old program folder beside it; empty for a first installation
};

// Extracts the package into a new folder beside `target` and swaps it in. Files of the installation that
// the package does not carry and that belong to it (sku.json) are carried over. On failure nothing of the
// installation has changed and the new folder is gone.
std::optional<std::string> install(const std::string& package_path, const std::string& target, Swap& swap, const Log& log);

// Removes what interrupted installs of `target` left beside it: folders named as this installer names its
// staging folder (".<name>.baru-XXXXXX") and the old folder it steps aside with (".<name>.lama-<pid>").
// Anything else, and links, stay. Answers the names removed.
std::vector<std::string> remove_leftovers(const std::string& target, const Log& log);

// Puts the old folder back (after a new program that did not start) and removes the new one.
std::optional<std::string> roll_back(const Swap& swap);

// Removes the old folder once the new program runs.
void finish(const Swap& swap);

// Starts `program` detached (a session of its own, standard input from /dev/null); answers false when it
// could not be started or ended with a failure within `grace_ms`.
bool start_and_watch(const std::string& program, int grace_ms, const Log& log);

// Removes a folder and everything in it, never following links. False when something stayed.
bool remove_tree(const std::string& path);

}  // namespace kovra::pemasang
