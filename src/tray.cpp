#include "tray.h"

namespace kovra {

std::optional<std::string> build_tray(const App&) { return std::nullopt; }

}  // namespace kovra
