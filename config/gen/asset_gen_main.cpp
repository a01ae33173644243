// kovra_asset_gen <page folder> <output .cpp> [--function NAME] [--quality 0-11]
// Runs on the build host: compresses every file of the page folder and writes the asset table with the
// inline-script hashes of each HTML page. The output is replaced only when its content changes.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "asset_scan.hpp"

namespace fs = std::filesystem;
using namespace kovra::assetgen;

namespace {

std::string read_file(const fs::path& p) {
  // Binary mode keeps every byte as stored, so the recorded size and the script hashes describe
  // the same bytes that get compressed.
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool is_html(const std::string& key) {
  auto ends = [&](std::string_view s) {
    return key.size() >= s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0;
  };
  return ends(".html") || ends(".htm");
}

int usage() {
  std::cerr << "usage: kovra_asset_gen <page folder> <output.cpp> [--function NAME] [--quality 0-11]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string function_name = "embedded_assets";
  int quality = 11;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option counts only when a value follows it. Otherwise it lands among the positional
    // arguments, so "pages out.cpp --quality" yields three of them and ends in the usage text with
    // exit code 2.
    if (arg == "--function" && i + 1 < argc) {
      function_name = argv[++i];
    } else if (arg == "--quality" && i + 1 < argc) {
      quality = std::atoi(argv[++i]);
      if (quality < 0 || quality > 11) return usage();
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return usage();
  const fs::path root = positional[0];
  const fs::path output = positional[1];

  try {
    const auto files = collect_files(root);
    // One slot per file is allocated before the threads start. Each worker writes only the slots
    // whose index it drew, so entries need no lock and keep the key order of collect_files,
    // whichever thread finishes first.
    std::vector<GeneratedEntry> entries(files.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::string failure;
    std::mutex failure_lock;
    auto work = [&] {
      // The atomic increment hands each index to a single worker. Once a file has failed, the
      // others finish their current file and draw no further work.
      for (std::size_t i = next++; i < files.size() && !failed; i = next++) {
        try {
          const std::string bytes = read_file(files[i].path);
          GeneratedEntry& e = entries[i];
          e.key = files[i].key;
          e.original_size = bytes.size();
          e.compressed = brotli_compress(bytes, quality);
          if (is_html(e.key)) {
            for (const auto& script : inline_scripts(bytes)) e.script_hashes.push_back(csp_hash(script));
          }
        } catch (const std::exception& ex) {
          // An exception leaving a thread function would terminate the process, so its text is
          // kept here and thrown again on the main thread after the joins. With several failures
          // the last one stored is reported.
          std::lock_guard lock(failure_lock);
          failure = ex.what();
          failed = true;
        }
      }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one
    // thread.
    const unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < workers; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    if (failed) throw std::runtime_error(failure);

    const std::string source = emit_table_source(entries, function_name);
    std::string previous;
    if (fs::exists(output)) previous = read_file(output);
    // An unchanged table keeps its old timestamp, so a timestamp-based build does not recompile
    // it.
    if (previous != source) {
      if (output.has_parent_path()) fs::create_directories(output.parent_path());
      // The text goes to a sibling file first, and the inner block closes that stream before the
      // rename puts it in place.
      const fs::path tmp = output.string() + ".tmp";
      {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << source;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
      }
      fs::rename(tmp, output);
    }
    std::size_t total = 0, packed = 0;
    for (const auto& e : entries) total += e.original_size, packed += e.compressed.size();
    std::cout << "[assets] " << entries.size() << " files, " << total << " bytes -> " << packed
              << " bytes compressed\n";
  } catch (const std::exception& ex) {
    std::cerr << "kovra_asset_gen: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}
