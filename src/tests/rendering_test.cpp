#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/rendering.h"

using kovra::platform::gtk::choose_web_rendering;
using kovra::platform::gtk::mesa_forced_to_software;
using kovra::platform::gtk::RenderingFacts;
using kovra::platform::gtk::WebRendering;

// The views keep WebKit's GPU compositing only where Mesa can reach a GPU: a render node, and Mesa not told
// to stay on software.
TEST(WebRendering, ChosenByRenderNodeAndSoftwareForcing) {
  struct Case {
    std::vector<std::string> nodes;
    std::optional<std::string_view> software;
    WebRendering expected;
  };
  const std::vector<Case> cases = {
      {{"card0", "renderD128"}, std::nullopt, WebRendering::Default},
      {{"renderD128"}, std::nullopt, WebRendering::Default},
      {{"by-path", "card1", "card0", "renderD129", "renderD128"}, std::nullopt, WebRendering::Default},
      {{}, std::nullopt, WebRendering::Never},
      // A display controller with no render node (simpledrm, a virtual machine's plain frame buffer).
      {{"card0"}, std::nullopt, WebRendering::Never},
      {{"by-path", "card0"}, std::nullopt, WebRendering::Never},
      {{"card0", "renderD128"}, "1", WebRendering::Never},
      {{"card0", "renderD128"}, "true", WebRendering::Never},
      {{"card0", "renderD128"}, "0", WebRendering::Default},
      {{"card0", "renderD128"}, "false", WebRendering::Default},
      {{"card0", "renderD128"}, "", WebRendering::Default},
      // Forcing software on a machine that has none to force away from changes nothing.
      {{}, "1", WebRendering::Never},
      {{}, "0", WebRendering::Never},
  };
  for (const Case& c : cases) {
    RenderingFacts facts{c.nodes, c.software};
    std::string nodes;
    for (const auto& n : c.nodes) nodes += n + " ";
    EXPECT_EQ(choose_web_rendering(facts), c.expected)
        << "nodes: " << nodes << "LIBGL_ALWAYS_SOFTWARE: " << (c.software ? std::string(*c.software) : "(unset)");
  }
}

// LIBGL_ALWAYS_SOFTWARE is read as Mesa reads a boolean: only its true words force software.
TEST(WebRendering, SoftwareForcingReadAsMesaReadsIt) {
  for (std::string_view on : {"1", "t", "T", "true", "TRUE", "True", "y", "Y", "yes", "YES"})
    EXPECT_TRUE(mesa_forced_to_software(on)) << on;
  for (std::string_view off : {"0", "f", "false", "FALSE", "n", "no", "", "2", "on", "yes please", " 1", "truee"})
    EXPECT_FALSE(mesa_forced_to_software(off)) << '"' << off << '"';
  EXPECT_FALSE(mesa_forced_to_software(std::nullopt));
}

// Where the views draw without GL, GDK is told to open none (WebKit's DMA-BUF renderer is left as it comes);
// a machine that keeps WebKit's compositing keeps the toolkit as it comes.
TEST(WebRendering, ToolkitSettingsFollowTheRendering) {
  using kovra::platform::gtk::toolkit_settings;
  auto never = toolkit_settings(WebRendering::Never);
  ASSERT_EQ(never.size(), 1u);
  EXPECT_EQ(never[0].name, "GDK_GL");
  EXPECT_EQ(never[0].value, "disable");
  EXPECT_TRUE(toolkit_settings(WebRendering::Default).empty());
}
