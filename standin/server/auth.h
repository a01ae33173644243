#pragma once
#include <optional>
#include <string>

#include "app.h"

namespace qiro {

// libsodium's Argon2id string form; never the password itself.
std::string hash_password(const std::string& password);
bool verify_password(const std::string& stored_hash, const std::string& password);

// Makes a user (e-mail normalised to lower case); throws ApiError on invalid input or a taken e-mail.
json create_user(Db& db, const std::string& name, const std::string& email, const std::string& password);
// A new bearer session for the user; answers the token (only its hash is stored).
std::string create_session(Db& db, const std::string& user_id);
json public_user(const json& row);
// The session of the request's bearer token; none without a valid one (an expired one is removed).
std::optional<Session> session_of(Db& db, const Request& req);

// The store a request concerns: the header x-store-id, else the session's active store; the caller must be
// a member. Throws 400 without a store and 403 for a store the caller does not belong to.
struct StoreAccess {
  std::string store_id;
  std::string role;
  json store;       // the stores row
  json membership;  // the memberships row
};
StoreAccess require_store(App& app, Ctx& c);
// The caller's access to a store named by the request itself (its path): 403 when not a member.
StoreAccess store_access(App& app, const Session& s, const std::string& store_id);
std::optional<StoreAccess> optional_store(App& app, Ctx& c);

void install_auth_routes(App& app);

}  // namespace qiro
