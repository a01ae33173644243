// Store displays: a device paired by a one-time six-digit code polls its store's slides with an entity tag.
// Codes and tokens are kept only as hashes. The back office that issues codes and edits slides lies outside;
// test control stands in for it.
#include "signage.h"

#include <png.h>
#include <sodium.h>

#include <algorithm>
#include <cmath>

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "log.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// Trades a valid pairing code for a random token, then serves slides to whoever presents that
// token. Playlist and exit requests both go through display_of, which accepts only a display that
// is still ACTIVE. Each poll rebuilds the payload from the store, its slides and its products, and
// hashes it into a tag that decides between a full answer and a 304. Pictures are sent as links to
// a resizing route, while background templates are drawn here with libpng. Tables are created
// before the routes are registered, and the test routes exist only when test control is on.
static constexpr int64_t kCodeMs = 15LL * 60 * 1000;
// Widths in pixels for full-screen pictures, product pictures and list thumbnails. The width is
// part of the image key, so one picture used at two sizes gets two links.
static constexpr int kLebarPoster = 1600, kLebarProduk = 960, kLebarDaftar = 128;

// Runs at each start and leaves existing tables alone, so a column added here does not reach a
// database that already has the table. The slide key includes the store, which lets two stores
// both have a slide "s1".
static void ensure_tables(Db& db) {
  db.exec(R"SQL(
-- status ACTIVE (paired) or REVOKED (the hidden exit or the back office took it back).
CREATE TABLE IF NOT EXISTS signage_displays (
  id           TEXT PRIMARY KEY,
  store_id     TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  token_hash   TEXT NOT NULL UNIQUE,
  device_label TEXT NOT NULL DEFAULT '',
  status       TEXT NOT NULL,
  last_seen_ms INTEGER,
  created_at   TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS signage_codes (
  code_hash  TEXT PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  expires_ms INTEGER NOT NULL,
  used       INTEGER NOT NULL DEFAULT 0
);
-- fields: the kind's texts and image sources (JSON); product_kodes: the featured or listed products (JSON list).
CREATE TABLE IF NOT EXISTS signage_slides (
  id            TEXT NOT NULL,
  store_id      TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  urutan        INTEGER NOT NULL,
  jenis         TEXT NOT NULL,
  durasi_detik  INTEGER NOT NULL DEFAULT 10,
  fields        TEXT NOT NULL DEFAULT '{}',
  mulai_tayang  TEXT,
  akhir_tayang  TEXT,
  product_kodes TEXT NOT NULL DEFAULT '[]',
  PRIMARY KEY (store_id, id)
);
)SQL");
}

// Built as text so that leading zeros survive, as in "004217". sodium_init returns 1 when the
// library is already set up, so repeated calls pass and only a negative result is an error.
static std::string six_digits() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  std::string s;
  for (int i = 0; i < 6; ++i) s += static_cast<char>('0' + randombytes_uniform(10));
  return s;
}

// The display a request comes from; unknown and revoked tokens alike end display mode on the device.
static json display_of(Db& db, Ctx& c) {
  std::string token = trim(c.header("x-signage-token"));
  json d = token.empty() ? json(nullptr) : db.one("SELECT * FROM signage_displays WHERE token_hash = ?", {sha256_hex(token)});
  // The null test must come first, since there is no status to read without a row. A missing
  // header ends here too, without a query.
  if (d.is_null() || d["status"] != "ACTIVE")
    throw ApiError(401, "Layar tidak dikenal atau sudah dicabut.", "INVALID_TOKEN", "Unauthorized");
  return d;
}

// Gives null for a code that is not text and for a missing or deleted product, so callers must
// handle null. The price is sent as a decimal string, 15000 as "15000", and avatar is always a
// string, which lets callers read it without a type check.
static json product_of(Db& db, const std::string& store_id, const json& kode, bool with_code) {
  if (!kode.is_string()) return nullptr;
  json p = db.one("SELECT kode, nama, hargajual, avatar FROM products WHERE store_id = ? AND kode = ? AND deleted = 0",
                  {store_id, kode});
  if (p.is_null()) return nullptr;
  json out = json::object();
  if (with_code) out["kode"] = p["kode"];
  out["nama"] = p["nama"];
  out["harga"] = std::to_string(p["hargajual"].get<int64_t>());
  out["avatar"] = p["avatar"].is_string() ? p["avatar"] : json("");
  return out;
}

// Accepts null as well as objects, which matters because a slide's barang is null when its product
// is gone.
static std::string text_of(const json& obj, const char* key) {
  return obj.is_object() && obj.contains(key) && obj[key].is_string() ? obj[key].get<std::string>() : "";
}

static json build_payload(Db& db, const std::string& store_id) {
  json store = db.one("SELECT * FROM stores WHERE id = ?", {store_id});
  json st = store_settings(store);
  json opsi = st.value("layarToko", json::object());
  // A stored value of another type would make the value() calls below throw, so it is replaced by
  // an empty object and the defaults apply.
  if (!opsi.is_object()) opsi = json::object();
  json slides = json::array();
  json gambar = json::object();
  // Keyed by source and width, so slides that share a picture add one entry. The source is encoded
  // because an & inside it would otherwise start a new query parameter.
  auto need = [&](const std::string& src, int width) {
    if (src.empty()) return;
    gambar[src + "|" + std::to_string(width)] = "/resources/image?src=" + url_encode(src) + "&w=" + std::to_string(width);
  };
  for (const auto& r : db.query("SELECT * FROM signage_slides WHERE store_id = ? ORDER BY urutan", {store_id})) {
    // With exceptions off, broken JSON gives a discarded value that is not an object, so the slide
    // is still sent with its column values instead of failing the whole playlist.
    json f = json::parse(r["fields"].get<std::string>(), nullptr, false);
    if (!f.is_object()) f = json::object();
    json kodes = json::parse(r["product_kodes"].get<std::string>(), nullptr, false);
    if (!kodes.is_array()) kodes = json::array();
    std::string jenis = r["jenis"];
    json s = {{"id", r["id"]},
              {"jenis", jenis},
              {"durasiDetik", r["durasi_detik"]},
              {"mulaiTayang", r["mulai_tayang"]},
              {"akhirTayang", r["akhir_tayang"]}};
    // Runs after the column values and before barang is set: a stored field named durasiDetik
    // replaces the column's value, while a stored barang is overwritten for the kinds that compute
    // one.
    for (auto& [k, v] : f.items()) s[k] = v;
    if (jenis == "HARGA") {
      json list = json::array();
      for (const auto& k : kodes) {
        json p = product_of(db, store_id, k, true);
        // Deleted products drop out of the price list without leaving a gap.
        if (!p.is_null()) list.push_back(p);
      }
      s["barang"] = list;
      if (f.value("tampilGambar", false) == true)
        for (const auto& p : list) need(p["avatar"].get<std::string>(), kLebarDaftar);
    } else if (jenis == "PRODUK" || jenis == "POSTER") {
      // Only the first code counts here, and the product is sent without its code. No code or a
      // vanished product gives null.
      s["barang"] = kodes.empty() ? json(nullptr) : product_of(db, store_id, kodes[0], false);
      std::string avatar = text_of(s["barang"], "avatar");
      if (jenis == "PRODUK") {
        need(avatar, kLebarProduk);
      } else {
        std::string g = text_of(f, "gambar");
        // A poster's own picture wins over the product's avatar; the background is requested
        // separately at full width.
        need(g.empty() ? avatar : g, kLebarProduk);
        need(text_of(f, "latarGambar"), kLebarPoster);
      }
    } else if (jenis == "GAMBAR") {
      need(text_of(f, "gambar"), kLebarPoster);
    }
    slides.push_back(s);
  }
  // Defaults are wrapped as JSON so that value() returns a stored setting in whatever type it has.
  // Without settings a device is told to poll every 60000 ms, once a minute.
  json payload = {{"intervalPollMs", opsi.value("intervalPollMs", json(60000))},
                  {"playlist", {{"transisi", opsi.value("transisi", json("FADE"))}}},
                  {"layar", {{"jamTayang", opsi.value("jamTayang", json("SELALU"))}}},
                  {"toko", {{"nama", store["name"]}, {"jamBuka", st.value("jamBuka", json(nullptr))}}},
                  {"slides", slides},
                  {"gambar", gambar}};
  // The tag covers everything the display shows, so any change of slides, products or hours is a new version.
  json out = {{"etag", sha256_hex(payload.dump()).substr(0, 24)}};
  // The payload was hashed before the tag joined it, so the tag never covers itself. Its 24 hex
  // digits keep 96 bits of the hash.
  for (auto& [k, v] : payload.items()) out[k] = v;
  return out;
}

// ---- PNG: background templates and test images, written with libpng ----

static void png_to_string(png_structp png, png_bytep data, png_size_t n) {
  // libpng hands over the file in pieces; the I/O pointer is the string that gradient_png
  // registered.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Must be passed although it does nothing: given null, libpng falls back to its own flush, which
// treats the I/O pointer as a FILE.
static void png_flush_none(png_structp) {}

// A vertical gradient from `a` to `b` (0xRRGGBB) with a soft diagonal band, so a template is not flat.
static std::string gradient_png(int w, int h, uint32_t a, uint32_t b) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) throw std::runtime_error("libpng");
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  // libpng reports write errors by jumping back to this point. The output string and the row
  // buffer are created above it so that they are still destroyed normally when the exception
  // leaves the function.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng write");
  }
  png_set_write_fn(png, &out, png_to_string, png_flush_none);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  auto ch = [](uint32_t c, int shift) { return static_cast<double>((c >> shift) & 0xFF); };
  for (int y = 0; y < h; ++y) {
    // Runs from 0 in the top row to 1 in the bottom row; a picture one pixel high would otherwise
    // divide by zero.
    double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0;
    for (int x = 0; x < w; ++x) {
      // Using x + y makes the band diagonal. It changes brightness by up to 12 percent and repeats
      // every 1.2 widths, which is 1920 pixels at width 1600.
      double band = 0.12 * std::sin((x + y) * 3.14159 / (w * 0.6));
      for (int k = 0; k < 3; ++k) {
        int shift = 16 - 8 * k;
        // The clamp is needed because the band can push a channel past a byte: 255 * 1.12 is
        // 285.6.
        double v = std::clamp((ch(a, shift) * (1 - t) + ch(b, shift) * t) * (1 + band), 0.0, 255.0);
        row[static_cast<size_t>(x) * 3 + k] = static_cast<png_byte>(v);
      }
    }
    // The same buffer is refilled for each row, so only one row of raw pixels is held at a time.
    png_write_row(png, row.data());
  }
  // Writes the closing chunk; without it the string would be a truncated PNG.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Takes "#10b981" and "10b981" alike, while "#fff" gives the fallback. Checking the digits first
// means stoul cannot throw.
static uint32_t colour_of(const std::string& hex, uint32_t fallback) {
  std::string h = hex.rfind('#', 0) == 0 ? hex.substr(1) : hex;
  if (h.size() != 6 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return fallback;
  return static_cast<uint32_t>(std::stoul(h, nullptr, 16));
}

void install_signage_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);

  // Open because a new device has no login yet; the code itself is the proof.
  app.on("POST", "/api/signage/pair", {.open = true}, [&db](Ctx& c) {
    std::string kode = trim(c.str("kode"));
    std::string label = trim(c.str("deviceLabel"));
    check_text(kode, "kode", {.max = 16, .id = true});
    check_text(label, "deviceLabel", {.max = 500});
    if (label.size() > 80) {
      // Cuts at 80 bytes without splitting a UTF-8 character. Bytes of the form 10xxxxxx continue
      // a character, so if byte 80 is the second half of a two-byte letter, the cut moves back to
      // 79 and drops the letter whole.
      size_t cut = 80;
      while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
      label.resize(cut);
    }
    json out;
    db.tx([&] {
      // Lookup and marking share one transaction, so a code pays for one display. A code of the
      // wrong length skips the query and gets the same answer as a used or expired one.
      json code = kode.size() == 6 ? db.one("SELECT * FROM signage_codes WHERE code_hash = ? AND used = 0 AND expires_ms > ?",
                                            {sha256_hex(kode), now_ms()})
                                   : json(nullptr);
      if (code.is_null())
        throw ApiError(400, "Kode pemasangan salah, sudah dipakai, atau kedaluwarsa. Minta kode baru ke pemilik/admin toko.",
                       "PAIR_CODE_INVALID");
      db.run("UPDATE signage_codes SET used = 1 WHERE code_hash = ?", {code["code_hash"]});
      // The plain token appears only in this response and the table keeps its hash, so a device
      // that loses it has to be paired again.
      std::string token = random_hex(32);
      db.run("INSERT INTO signage_displays(id, store_id, token_hash, device_label, status, last_seen_ms, created_at) "
             "VALUES (?,?,?,?, 'ACTIVE', ?, ?)",
             {uuid4(), code["store_id"], sha256_hex(token), label, now_ms(), iso_now()});
      out = {{"token", token}};
      log_write("signage: display paired for store " + code["store_id"].get<std::string>());
    });
    c.send(out);
  });

  app.on("GET", "/api/signage/playlist", {.open = true}, [&db](Ctx& c) {
    json d = display_of(db, c);
    // Done before the tag comparison, so a device that keeps getting 304 still counts as recently
    // seen.
    db.run("UPDATE signage_displays SET last_seen_ms = ? WHERE id = ?", {now_ms(), d["id"]});
    json payload = build_payload(db, d["store_id"].get<std::string>());
    std::string tag = payload["etag"];
    std::string asked = trim(c.header("if-none-match"));
    // Reduces W/"abc" and "abc" to abc. A list of tags is not taken apart; it simply fails to
    // match and gets the full payload.
    if (asked.rfind("W/", 0) == 0) asked = asked.substr(2);
    if (asked.size() >= 2 && asked.front() == '"' && asked.back() == '"') asked = asked.substr(1, asked.size() - 2);
    c.res.set_header("ETag", "\"" + tag + "\"");
    c.res.set_header("Cache-Control", "no-store");
    if (asked == tag) {
      c.res.status = 304;
      c.res.body.clear();
      return;
    }
    c.send(payload);
  });

  // Leaving display mode on the device: an owner or admin of the display's store signs with their credentials.
  app.on("POST", "/api/signage/exit", {.open = true}, [&db](Ctx& c) {
    json d = display_of(db, c);
    std::string who = to_lower(trim(c.str("username")));
    json user = who.empty() ? json(nullptr)
                            : db.one("SELECT * FROM users WHERE email = ? OR (username <> '' AND lower(username) = ?)", {who, who});
    // An unknown user and a wrong password give the same answer, and the null test keeps
    // verify_password from running without a hash.
    if (user.is_null() || !verify_password(user["password_hash"], c.str("password")))
      throw ApiError(401, "Email/username atau password salah.", "INVALID_CREDENTIALS", "Unauthorized");
    // Membership is looked up in the display's own store, so the owner of another store gets 403
    // here.
    json m = db.one("SELECT role FROM memberships WHERE store_id = ? AND user_id = ?", {d["store_id"], user["id"]});
    if (m.is_null() || (m["role"] != "OWNER" && m["role"] != "ADMIN"))
      throw ApiError(403, "Hanya pemilik atau admin toko yang bisa mengeluarkan layar dari mode Layar Toko.", "FORBIDDEN",
                     "Forbidden");
    // The row stays but display_of no longer accepts it, so the next poll with this token gets
    // 401.
    db.run("UPDATE signage_displays SET status = 'REVOKED' WHERE id = ?", {d["id"]});
    c.send({{"ok", true}});
  });

  // Background templates: gradients named by id, drawn at the asked width in 16:9.
  app.on("GET", "/resources/bg-template", {.open = true}, [](Ctx& c) {
    std::string id = c.param("id");
    if (id.empty() || id.size() > 60) throw ApiError(404, "Template tidak ditemukan.", "NOT_FOUND");
    std::string size_text = c.param("size");
    int w = 1600;
    // At most five digits keeps stoi in range. "5000" becomes 1920 and "4" becomes 16, while text
    // that is not a number leaves the default of 1600.
    if (!size_text.empty() && size_text.size() <= 5 && size_text.find_first_not_of("0123456789") == std::string::npos)
      w = std::clamp(std::stoi(size_text), 16, 1920);
    // Colours come from a hash of the id, so any id has a picture and the same id always gives the
    // same one. The masks cap the channels at 127 for the top and 63 for the bottom before the
    // band is applied, which keeps the gradient dark.
    std::string h = sha256_hex("tpl:" + id);
    uint32_t a = static_cast<uint32_t>(std::stoul(h.substr(0, 6), nullptr, 16)) & 0x7F7F7F;
    uint32_t b = static_cast<uint32_t>(std::stoul(h.substr(6, 6), nullptr, 16)) & 0x3F3F3F;
    c.res.status = 200;
    c.res.set_content(gradient_png(w, w * 9 / 16, a, b), "image/png");
    // May be cached for a day because the picture depends only on the id and the width.
    c.res.set_header("Cache-Control", "public, max-age=86400");
  });

  // Routes registered below this line do not exist in normal operation, so a route that must
  // always work belongs above it.
  if (!app.settings().test_control) return;

  // Issues a pairing code as the back office's "Pasang Layar" does; `umurMs` below 0 makes an expired one.
  app.on("POST", "/api/_test/signage/code", [&db](Ctx& c) {
    std::string store = c.str("storeId");
    if (db.one("SELECT id FROM stores WHERE id = ?", {store}).is_null()) throw ApiError(404, "Toko tidak ditemukan.", "NOT_FOUND");
    std::string code;
    // Draws again while the hash is in the table, used and expired codes included, because
    // code_hash is the primary key and a repeat would fail the insert.
    do code = six_digits();
    while (!db.one("SELECT 1 AS x FROM signage_codes WHERE code_hash = ?", {sha256_hex(code)}).is_null());
    // A code lasts 900000 ms plus umurMs. With 0 it lasts 15 minutes, with -60000 it lasts 14, and
    // from -900000 down it is already expired, since pairing needs an expiry later than now.
    int64_t expires = now_ms() + kCodeMs + int_member(c.body, "umurMs", 0, -kCodeMs * 2, 0);
    db.run("INSERT INTO signage_codes(code_hash, store_id, expires_ms) VALUES (?,?,?)", {sha256_hex(code), store, expires});
    c.send({{"kode", code}, {"berlakuSampai", iso_from_ms(expires)}});
  });

  // Replaces the store's slides: [{id?, jenis, durasiDetik, mulaiTayang, akhirTayang, produk: [kode…], …fields}].
  app.on("POST", "/api/_test/signage/slides", {.max_body = kFixtureBodyLimit}, [&db](Ctx& c) {
    std::string store = c.str("storeId");
    json slides = c.arg("slides", json::array());
    if (!slides.is_array()) throw ApiError(400, "slides harus daftar.", "VALIDATION");
    // Old slides go and new ones arrive in one transaction, so a slide that cannot be stored
    // leaves the previous playlist in place.
    db.tx([&] {
      db.run("DELETE FROM signage_slides WHERE store_id = ?", {store});
      int urutan = 0;
      for (const auto& s : slides) {
        json f = s;
        // Keys with their own column are removed and whatever remains is kept as the slide's free
        // fields, which build_payload later copies back onto the slide.
        for (const char* k : {"id", "jenis", "durasiDetik", "mulaiTayang", "akhirTayang", "produk"}) f.erase(k);
        // The position in the list becomes urutan, and a slide without an id is named after it:
        // the first is "s1".
        db.run("INSERT INTO signage_slides(id, store_id, urutan, jenis, durasi_detik, fields, mulai_tayang, akhir_tayang, "
               "product_kodes) VALUES (?,?,?,?,?,?,?,?,?)",
               {s.value("id", "s" + std::to_string(urutan + 1)), store, urutan, s.value("jenis", "TEKS"),
                s.value("durasiDetik", json(10)), f.dump(), s.value("mulaiTayang", json(nullptr)),
                s.value("akhirTayang", json(nullptr)), s.value("produk", json::array()).dump()});
        ++urutan;
      }
    });
    c.send({{"ok", true}, {"jumlah", slides.size()}});
  });

  // A real PNG stored as an upload of the store, for slide and product images.
  app.on("POST", "/api/_test/signage/image", [&db](Ctx& c) {
    std::string store = c.str("storeId");
    int w = static_cast<int>(int_member(c.body, "lebar", 320, 1, 4000));
    int h = static_cast<int>(int_member(c.body, "tinggi", 240, 1, 4000));
    std::string png = gradient_png(w, h, colour_of(c.str("warna"), 0x10b981), colour_of(c.str("warna2"), 0x064e3b));
    std::string id = random_hex(16);
    // PNG bytes are not valid UTF-8 text, so they are passed as JSON binary and not as a string.
    db.run("INSERT INTO images(id, store_id, mime, data, created_at) VALUES (?,?,?,?,?)",
           {id, store, "image/png", json::binary(std::vector<uint8_t>(png.begin(), png.end())), iso_now()});
    c.send({{"path", "/uploads/" + id + ".png"}, {"bytes", png.size()}});
  });

  app.on("GET", "/api/_test/signage/displays", [&db](Ctx& c) {
    json out = json::array();
    for (const auto& d : db.query("SELECT device_label, status, last_seen_ms FROM signage_displays WHERE store_id = ? "
                                  "ORDER BY created_at",
                                  {c.param("storeId")}))
      out.push_back({{"deviceLabel", d["device_label"]}, {"status", d["status"]}, {"lastSeenMs", d["last_seen_ms"]}});
    c.send({{"displays", out}});
  });

  // The back office's "cabut layar".
  app.on("POST", "/api/_test/signage/revoke", [&db](Ctx& c) {
    // Revokes all displays of the store at once, whereas the exit route ends only the one that
    // asks.
    db.run("UPDATE signage_displays SET status = 'REVOKED' WHERE store_id = ?", {c.str("storeId")});
    c.send({{"ok", true}});
  });
}

}  // namespace qiro
