// Every call a page makes through shellBridge: checked against the capability lists with the calling
// window's label and page address, then answered by the event, window and link-opener operations or by
// the command dispatcher.
#pragma once

#include "platform/bridge.h"

namespace kovra {

class App;

void handle_page_call(const App& app, platform::PageCall call);

}  // namespace kovra
