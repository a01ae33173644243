// dialogs_probe: the Windows message boxes on their own, driven through the test control channel
// (KOVRA_TEST_CONTROL). It shows one message box and two prompts, journals each answer as it arrives on
// the UI thread, and ends when the test sends "tray"-less "quit".
#include <string>

#include "platform/dialogs.h"
#include "platform/test_hooks.h"
#include "platform/thread.h"
#include "platform/ui.h"

using namespace kovra::platform;

int main(int argc, char** argv) {
  if (!ui_init(&argc, &argv)) return 2;
  start_test_control();
  add_control_command("quit", [](const nlohmann::json&, ControlReply reply) {
    reply(true, nullptr);
    quit_loop();
  });
  add_control_command("ui_thread", [](const nlohmann::json&, ControlReply reply) { reply(true, on_ui_thread()); });
  run_loop([] {
    show_message_box("Backup", "Baris satu.\n\nBaris tiga \xE2\x80\x94 \xC3\xA9\xC3\x82.");
    for (const char* title : {"Pembaruan 1", "Pembaruan 2"}) {
      std::string t = title;
      show_prompt({t, "Versi baru tersedia.", "Perbarui", "Nanti"}, [t](bool accepted) {
        journal("probe-answer", {{"title", t}, {"accepted", accepted}, {"ui", on_ui_thread()}});
      });
    }
  });
  end_process(0);
}
