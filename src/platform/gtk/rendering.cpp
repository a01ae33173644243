/*
 * Decides once per process whether web pages may use accelerated rendering, and prepares the
 * toolkit to match. The machine's facts are gathered first, the choice is made from them alone,
 * and the settings that follow from it are put into this process's environment. The result is kept
 * and journaled. The toolkit sees the settings only as environment variables, so prepare_toolkit
 * has to run before GTK starts.
 */
#include "platform/gtk/rendering.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/process.h"
#include "platform/test_hooks.h"

namespace kovra::platform::gtk {

namespace {
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte can
    // be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
}  // namespace

// "TRUE" and "Yes" count as on; an unset variable, "0" or an empty value does not.
bool mesa_forced_to_software(std::optional<std::string_view> value) {
  if (!value) return false;
  for (std::string_view on : {"1", "t", "true", "y", "yes"}) {
    if (same_letters(*value, on)) return true;
  }
  return false;
}

// A node counts when its name starts with "renderD". With only card0 the answer is Never; with
// card0 and renderD128 it is Default, unless the variable forces software.
WebRendering choose_web_rendering(const RenderingFacts& facts) {
  bool render_node = false;
  for (const auto& name : facts.dri_nodes) render_node = render_node || name.rfind("renderD", 0) == 0;
  if (!render_node || mesa_forced_to_software(facts.libgl_always_software)) return WebRendering::Never;
  return WebRendering::Default;
}

RenderingFacts this_machine_rendering_facts() {
  RenderingFacts facts;
  if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE")) facts.libgl_always_software = v;
  // A node the user may not open (not in its group, no seat's access) leaves Mesa on software too.
  if (DIR* dri = opendir("/dev/dri")) {
    while (const dirent* entry = readdir(dri)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) facts.dri_nodes.push_back(name);
    }
    closedir(dri);
  }
  return facts;
}

const char* web_rendering_name(WebRendering rendering) {
  return rendering == WebRendering::Never ? "never" : "default";
}

std::vector<ToolkitSetting> toolkit_settings(WebRendering rendering) {
  if (rendering != WebRendering::Never) return {};
  // WebKit's DMA-BUF renderer stays: without it (WEBKIT_DISABLE_DMABUF_RENDERER) the web process started
  // sooner still, but a scan's line took some 5 ms longer to show at the 95th percentile.
  return {{"GDK_GL", "disable"}};
}

WebRendering chosen_web_rendering() {
  // The static initialiser runs on the first call only, so the environment is changed and the
  // journal written once.
  static const WebRendering chosen = [] {
    auto facts = this_machine_rendering_facts();
    auto rendering = choose_web_rendering(facts);
    nlohmann::json toolkit = nlohmann::json::object();
    for (const auto& s : toolkit_settings(rendering)) {
      const std::string name(s.name);
      if (set_own_environment_variable(name, std::string(s.value))) toolkit[name] = std::string(s.value);
    }
    journal("rendering", {{"acceleration", web_rendering_name(rendering)}, {"driNodes", facts.dri_nodes},
                          {"libglAlwaysSoftware", facts.libgl_always_software
                                                      ? nlohmann::json(std::string(*facts.libgl_always_software))
                                                      : nullptr},
                          {"toolkit", toolkit}});
    return rendering;
  }();
  return chosen;
}

void prepare_toolkit() { (void)chosen_web_rendering(); }

}  // namespace kovra::platform::gtk
