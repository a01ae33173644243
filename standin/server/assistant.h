#pragma once
#include "app.h"

namespace qiro {

// POST /api/ai/chat (questions and confirmations of proposals), the assistant's settings under
// /api/mobile/settings/ai, and the test queue of scripted answers.
void install_assistant_routes(App& app);

}  // namespace qiro
