#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app.h"

namespace qiro {

// Decodes a recording (WebM, MP4 or Ogg in memory) to 16 kHz mono 16-bit samples; none when it cannot be read.
std::optional<std::vector<int16_t>> decode_to_16k_mono(const std::string& bytes);
// CMU phones of an Indonesian word spelled in lower-case letters, by letter rules; "" for no letters.
std::string phones_of(const std::string& word);
// The stand-in recogniser over the fixed vocabulary plus the extra words (e.g. the store's product names):
// the words heard, "" for nothing.
std::string recognise(const std::vector<int16_t>& samples, const std::vector<std::string>& extra_words);

// POST /api/ai/suara/transkripsi and /api/ai/suara/log, with their test-control routes.
void install_suara_routes(App& app);

}  // namespace qiro
