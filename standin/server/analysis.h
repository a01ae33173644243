#pragma once
#include "app.h"

namespace qiro {

// The store analysis: the health score of the last 30 days and the findings of the last run (a fixed demo run
// here; test control switches it to running, failed or none), findings saved as tasks once and rated.
void install_analysis_routes(App& app);

}  // namespace qiro
