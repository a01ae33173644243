#pragma once
#include "app.h"

namespace qiro {

// The WhatsApp customer-service routes under /api/cs/ (gateway, session, webhook, conversations, attachments,
// bot settings and templates) and their test control.
void install_cs_routes(App& app);

}  // namespace qiro
