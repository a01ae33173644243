// The store's general settings: identity (name, tagline, address, phone), VAT, receipt closings, whether the
// customer's name is printed, weekly opening hours, and the business type.
#include "settings_general.h"

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "images.h"
#include "onboarding.h"
#include "rights.h"
#include "settings_roles.h"
#include "stores.h"
#include "util.h"

namespace qiro {

namespace {

// Serves and changes a store's general settings, which live in two places: the name and business
// type are columns of the `stores` row, the rest are keys in its `settings` JSON. GET, PUT and
// POST all answer with the same snapshot, read again after a write so that the client sees what
// was stored. PUT checks its fields first and then merges them into freshly read JSON inside a
// transaction, which keeps unrelated keys. POST changes just the business type and asks for the
// owner role and the typed store name.
constexpr Need kRead{.module = "SETTINGS", .level = 1, .what = "melihat pengaturan toko"};
constexpr Need kEdit{.module = "SETTINGS", .level = 3, .what = "mengubah pengaturan toko"};

// Draws on the same list as known_type, so a type offered to the client is also accepted back.
json type_options() {
  json out = json::array();
  for (const auto& t : onboarding_store_types()) out.push_back({{"value", t["value"]}, {"label", t["label"]}});
  return out;
}

bool known_type(const std::string& v) {
  for (const auto& t : onboarding_store_types())
    if (t["value"] == v) return true;
  return false;
}

// Missing, empty and non-text values all become null, which gives the client a single form of "not
// set".
json text_or_null(const json& st, const char* key) {
  auto it = st.find(key);
  if (it == st.end() || !it->is_string() || it->get<std::string>().empty()) return nullptr;
  return *it;
}

// The `can` flags repeat the conditions of the handlers, level 3 as in kEdit and the owner role as
// in POST, so they must change together. Customer printing counts as on unless the stored value is
// exactly false.
json general_of(Db& db, const StoreAccess& a) {
  json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
  json st = store_settings(row);
  Rights r = rights_of(a);
  json logo = st.value("logo", json(nullptr));
  json ppn = st.value("pajakppn", json(0));
  return {{"nama", row["name"]},
          {"tagline", text_or_null(st, "tagline")},
          {"alamat", text_or_null(st, "alamat")},
          {"notelp", text_or_null(st, "notelp")},
          {"pajakppn", ppn.is_number() ? ppn : json(0)},
          {"strukPenutup", text_or_null(st, "struk_penutup")},
          {"strukPenutupJasa", text_or_null(st, "struk_penutup_jasa")},
          {"strukPelanggan", st.value("struk_pelanggan", json(true)) != false},
          {"jamBuka", st.contains("jamBuka") ? st["jamBuka"] : json(nullptr)},
          {"storeType", row["store_type"]},
          {"storeTypes", type_options()},
          {"logoUrl", logo.is_string() ? json(image_url(logo)) : json(nullptr)},
          {"can", {{"edit", r.level("SETTINGS") >= 3}, {"changeType", a.role == "OWNER"}}}};
}

// Opening hours as the onboarding reads them, and each open day opening before it closes.
json opening_hours(const json& v) {
  // The check below compares text, which orders times correctly when they are zero-padded: "08:00"
  // to "17:00" passes, while equal times or a span past midnight such as "18:00" to "02:00" are
  // refused.
  json h = onboarding_opening_hours(v);
  if (h.is_object())
    for (auto& [day, span] : h.items())
      if (span.is_array() && !(span[0].get<std::string>() < span[1].get<std::string>()))
        throw ApiError(400, "Jam buka harus sebelum jam tutup.", "VALIDATION");
  return h;
}

// Null is what `put` in the PUT handler takes as "remove this key", so clearing a text deletes it
// from the settings.
json optional_text(const json& body, const char* key, TextRule rule) {
  std::string t = text_member(body, key, rule);
  return t.empty() ? json(nullptr) : json(t);
}

}  // namespace

void install_general_settings_routes(App& app) {
  Db& db = app.db();
  const std::string path = "/api/mobile/settings/general";

  app.on("GET", path, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kRead);
    c.send(general_of(db, a));
  });

  app.on("PUT", path, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kEdit);
    if (!c.body.is_object()) throw ApiError(400, "Isi permintaan harus berupa objek.", "VALIDATION");
    only_members(c.body, {"nama", "tagline", "alamat", "notelp", "pajakppn", "jamBuka", "strukPenutup", "strukPenutupJasa",
                          "strukPelanggan"});
    std::string nama = text_member(c.body, "nama", {.max = 120}, true);
    json tagline = optional_text(c.body, "tagline", {.max = 120});
    json alamat = optional_text(c.body, "alamat", {.max = 500, .multiline = true});
    json notelp = optional_text(c.body, "notelp", {.max = 30});
    json ppn = c.arg("pajakppn", 0);
    // The type test comes first because get<double> would throw on a string. Both ends are allowed
    // and so are fractions: 0, 11.5 and 100 pass.
    if (!ppn.is_number() || ppn.get<double>() < 0 || ppn.get<double>() > 100)
      throw ApiError(400, "PPN harus angka 0-100.", "VALIDATION");
    json hours = opening_hours(c.arg("jamBuka"));
    json penutup = optional_text(c.body, "strukPenutup", {.max = 500, .multiline = true});
    json penutup_jasa = optional_text(c.body, "strukPenutupJasa", {.max = 500, .multiline = true});
    bool pelanggan = bool_member(c.body, "strukPelanggan", true);
    db.tx([&] {
      // Read inside the transaction because the whole JSON text is written back; an earlier copy
      // could undo another request's change to a different key.
      json row = db.one("SELECT * FROM stores WHERE id = ?", {a.store_id});
      json st = store_settings(row);
      auto put = [&](const char* k, const json& v) {
        if (v.is_null())
          st.erase(k);
        else
          st[k] = v;
      };
      put("tagline", tagline);
      put("alamat", alamat);
      put("notelp", notelp);
      st["pajakppn"] = ppn;
      put("jamBuka", hours);
      put("struk_penutup", penutup);
      put("struk_penutup_jasa", penutup_jasa);
      st["struk_pelanggan"] = pelanggan;
      db.run("UPDATE stores SET name = ?, settings = ? WHERE id = ?", {nama, st.dump(), a.store_id});
      next_rev(db);
    });
    c.send(general_of(db, a));
  });

  app.on("POST", path, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    std::string intent = c.str("intent");
    if (intent != "change_type") throw ApiError(400, "intent tidak dikenal: " + intent, "UNKNOWN_INTENT");
    if (a.role != "OWNER")
      throw ApiError(403, "Anda tidak punya izin mengubah jenis usaha.", "FORBIDDEN", "Forbidden");
    std::string type = c.str("storeType");
    if (!known_type(type)) throw ApiError(400, "Jenis usaha tidak dikenal.", "VALIDATION");
    // Settled before the transaction, so that get<bool> below cannot meet another type.
    json apply = c.arg("applyMenu", false);
    if (!apply.is_boolean()) throw ApiError(400, "applyMenu harus true atau false.", "VALIDATION");
    db.tx([&] {
      json row = db.one("SELECT name FROM stores WHERE id = ?", {a.store_id});
      // Case and outer spaces do not matter: " toko maju " confirms "Toko Maju". The name is read
      // in the same transaction as the update, and a mismatch throws before anything is written.
      if (to_lower(trim(c.str("confirm"))) != to_lower(trim(row["name"].get<std::string>())))
        throw ApiError(400, "Nama toko yang diketik tidak sama.", "CONFIRM_MISMATCH");
      db.run("UPDATE stores SET store_type = ? WHERE id = ?", {type, a.store_id});
      // Without `applyMenu` the type alone changes and the role levels stay as they are.
      if (apply.get<bool>()) apply_owner_template(db, a.store_id, type);
      next_rev(db);
    });
    c.send(general_of(db, a));
  });
}

}  // namespace qiro
