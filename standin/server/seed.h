#pragma once
#include "app.h"

namespace qiro {

// QIRO_SEED_DEMO=1: the store "Toko Demo" with some products and its owner. The owner's password is made
// at random when the account is first created and printed once ("[demo] ..."); only its hash is stored.
void seed_demo(Db& db);

// `qiro --demo-password`: gives the demo owner a fresh random password and prints it once, for a user who missed
// the first start's line (creating the demo store first when it does not exist yet).
void renew_demo_password(Db& db);

// Builds users, stores, memberships, products and customers from a fixture (see README.md); answers the
// created ids and a fresh session token per user.
json seed_fixture(Db& db, const json& fixture);

// The /api/_test/seed route and the data part of /api/_test/reset (only with QIRO_TEST_CONTROL=1).
void install_seed_routes(App& app);

}  // namespace qiro
