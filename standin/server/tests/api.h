#pragma once
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace qiro::test {

using json = nlohmann::json;

struct Answer {
  int status = 0;  // 0: no answer
  json body;
  httplib::Headers headers;
};

// A running qiro with the test-control surface and a small JSON client.
struct Api {
  Qiro q;
  explicit Api(const EnvChanges& extra = {{"QIRO_TEST_CONTROL", "1"}}) { q.start(extra); }
  ~Api() { q.stop(); }

  Answer call(const std::string& method, const std::string& path, const json& body = nullptr,
              const std::string& token = "", const httplib::Headers& extra = {}, int read_timeout_s = 20) const;
  Answer get(const std::string& path, const std::string& token = "", const httplib::Headers& extra = {}) const {
    return call("GET", path, nullptr, token, extra);
  }
  Answer post(const std::string& path, const json& body, const std::string& token = "",
              const httplib::Headers& extra = {}) const {
    return call("POST", path, body, token, extra);
  }

  // Seeds a fixture through the test-control surface and answers its result.
  json seed(const json& fixture) const;
  // Signs up a user and answers its token.
  std::string sign_up(const std::string& email, const std::string& password = "rahasia-123",
                      const std::string& name = "Pengguna Uji") const;
  // Signs up a user who owns a new store; answers {token, storeId}.
  std::pair<std::string, std::string> owner_with_store(const std::string& email, const std::string& store_name) const;
};

}  // namespace qiro::test
