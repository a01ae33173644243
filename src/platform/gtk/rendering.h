// How the web views draw. WebKit composites a page's layers with GL; on a machine with a GPU that is the
// fast road and stays WebKit's own choice, but where GL can only run on Mesa's software renderer every frame
// is composited on the CPU and a keystroke waits 40-80 ms for it. There the views draw without it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::platform::gtk {

enum class WebRendering {
  Default,  // WebKit's hardware acceleration policy left as it comes
  Never,    // hardware acceleration policy NEVER: no GL compositing in the web process
};

struct RenderingFacts {
  // The entries of /dev/dri this user may open for reading and writing. A render node is "renderD<n>"; a
  // "card<n>" alone (a display controller such as simpledrm's) gives no GL.
  std::vector<std::string> dri_nodes;
  // LIBGL_ALWAYS_SOFTWARE as found in the environment; nullopt when it is not set.
  std::optional<std::string_view> libgl_always_software;
};

// Whether Mesa takes LIBGL_ALWAYS_SOFTWARE as set: it reads the variable as a boolean ("1", "t", "true",
// "y", "yes" in any case), anything else leaving its hardware drivers in place.
bool mesa_forced_to_software(std::optional<std::string_view> value);

// Without a render node the web process's GL falls to Mesa's software renderer, as it does when Mesa is
// forced to it. Pure, for the table test.
WebRendering choose_web_rendering(const RenderingFacts& facts);

// The facts of this machine and process.
RenderingFacts this_machine_rendering_facts();

const char* web_rendering_name(WebRendering rendering);

// What the toolkit is told before it starts, as environment variables. Where the views draw without GL, GDK
// opens no GL of its own (there it could only load Mesa's software renderer, into this process and every
// web process as each starts, for nothing any window draws; WebKit then reports the same NEVER policy);
// elsewhere nothing. Pure, for the table test.
struct ToolkitSetting {
  std::string_view name;
  std::string_view value;
};
std::vector<ToolkitSetting> toolkit_settings(WebRendering rendering);

// This machine's rendering, chosen once (the first call, before the toolkit starts, journals it): what the
// machine offers for GL does not change while the shell runs.
WebRendering chosen_web_rendering();

// Before the toolkit starts, on the one thread there is: chooses the rendering and sets its toolkit
// settings for this process and the web processes (a variable the user set keeps the user's value).
void prepare_toolkit();

}  // namespace kovra::platform::gtk
