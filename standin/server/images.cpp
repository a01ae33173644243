// Uploaded images: product photos and the store logo, served back through /resources/image.
#include "images.h"

#include "auth.h"
#include "catalog.h"
#include "rights.h"
#include "stores.h"
#include "util.h"

namespace qiro {

static constexpr size_t kImageLimit = 5 * 1024 * 1024;

static constexpr Need kPhotoForNew{.module = "PRODUCTS", .level = 2, .submenu = "products.list",
                                   .action = "products.list:create", .what = "mengunggah foto barang"};
static constexpr Need kPhotoForEdit{.module = "PRODUCTS", .level = 2, .submenu = "products.list",
                                    .action = "products.list:edit", .what = "mengunggah foto barang"};
// The upload helpers of the pages show an error answer's `error` field, so it carries the message too.
static void require_upload(const Rights& r, const Need& n) {
  try {
    require(r, n);
  } catch (const ApiError& e) {
    throw ApiError(e.status, e.what(), e.code, e.what());
  }
}

static constexpr Need kStoreLogo{.module = "SETTINGS", .level = 3, .what = "mengubah pengaturan umum toko"};

// The type by the file's own first bytes; the declared type and the name are not trusted.
static std::string sniff(const std::string& b) {
  auto starts = [&](const char* sig, size_t n, size_t at = 0) { return b.size() >= at + n && b.compare(at, n, sig, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "image/png";
  if (starts("\xFF\xD8\xFF", 3)) return "image/jpeg";
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "image/webp";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "image/gif";
  return "";
}

static std::string store_image(Db& db, const std::string& store_id, const Request& req) {
  if (!req.has_file("image")) throw ApiError(400, "Berkas gambar (field \"image\") wajib dikirim.", "VALIDATION", "Berkas gambar wajib dikirim.");
  auto file = req.get_file_value("image");
  if (file.content.empty()) throw ApiError(400, "Berkas gambar kosong.", "VALIDATION", "Berkas gambar kosong.");
  if (file.content.size() > kImageLimit)
    throw ApiError(413, "Gambar terlalu besar (maksimal 5 MB).", "TOO_LARGE", "Gambar terlalu besar (maksimal 5 MB).");
  std::string mime = sniff(file.content);
  if (mime.empty())
    throw ApiError(415, "Berkas bukan gambar PNG, JPEG, WebP atau GIF.", "UNSUPPORTED_IMAGE",
                   "Berkas bukan gambar PNG, JPEG, WebP atau GIF.");
  std::string id = random_hex(16);
  std::string ext = mime.substr(mime.find('/') + 1);
  db.run("INSERT INTO images(id, store_id, mime, data, created_at) VALUES (?,?,?,?,?)",
         {id, store_id, mime, json::binary(std::vector<uint8_t>(file.content.begin(), file.content.end())), iso_now()});
  return "/uploads/" + id + "." + (ext == "jpeg" ? "jpg" : ext);
}

static std::string image_id_of(const std::string& path) {
  const std::string prefix = "/uploads/";
  if (path.rfind(prefix, 0) != 0) return "";
  std::string rest = path.substr(prefix.size());
  auto dot = rest.find('.');
  rest = rest.substr(0, dot);
  if (rest.size() != 32) return "";
  for (char ch : rest)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return "";
  return rest;
}

static void update_settings(Db& db, const std::string& store_id, const std::function<void(json&)>& change) {
  db.tx([&] {
    json row = db.one("SELECT * FROM stores WHERE id = ?", {store_id});
    json st = store_settings(row);
    change(st);
    db.run("UPDATE stores SET settings = ? WHERE id = ?", {st.dump(), store_id});
    // Products carry no store data, but the catalogue's store record changed: let delta pulls notice.
    next_rev(db);
  });
}

void install_image_routes(App& app) {
  Db& db = app.db();

  app.on("POST", "/api/mobile/products/upload", {.max_body = kUploadBodyLimit}, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    // A photo is only ever attached by a product form, new or existing.
    Rights r = rights_of(a);
    if (!allows(r, kPhotoForNew)) require_upload(r, kPhotoForEdit);
    std::string path = store_image(db, a.store_id, c.req);
    c.send({{"ok", true}, {"path", path}, {"url", image_url(path)}});
  });

  app.on("POST", "/api/mobile/settings/logo", {.max_body = kUploadBodyLimit}, [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_upload(rights_of(a), kStoreLogo);
    std::string path = store_image(db, a.store_id, c.req);
    update_settings(db, a.store_id, [&](json& st) { st["logo"] = path; });
    c.send({{"ok", true}, {"path", path}, {"avatarUrl", image_url(path)}});
  });

  app.on("DELETE", "/api/mobile/settings/logo", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kStoreLogo);
    update_settings(db, a.store_id, [&](json& st) { st.erase("logo"); });
    c.send({{"ok", true}});
  });

  // Served without a session: the receipt logo is fetched by plain URL. Ids are 128-bit random.
  // The stand-in does not resize; `w` and `q` are accepted and ignored.
  app.on("GET", "/resources/image", {.open = true}, [&db](Ctx& c) {
    std::string id = image_id_of(c.param("src"));
    if (id.empty()) throw ApiError(404, "Gambar tidak ditemukan.", "NOT_FOUND");
    json row = db.one("SELECT mime, data FROM images WHERE id = ?", {id});
    if (row.is_null()) throw ApiError(404, "Gambar tidak ditemukan.", "NOT_FOUND");
    const auto& bin = row["data"].get_binary();
    c.res.status = 200;
    c.res.set_content(std::string(bin.begin(), bin.end()), row["mime"].get<std::string>());
    c.res.set_header("Cache-Control", "public, max-age=86400");
  });
}

}  // namespace qiro
