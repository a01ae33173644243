// Categories and brands (product_refs), product photos (product_images) and sample products.
#include "barang.h"

#include "auth.h"
#include "catalog.h"
#include "fields.h"
#include "menu_reads.h"
#include "onboarding.h"
#include "rights.h"
#include "stores.h"
#include "util.h"

namespace qiro {

namespace {

// Checked when a photo is added, and sent to the client as "batas".
constexpr int64_t kMaxPhotos = 6;

// Describes one kind of reference so that the same handlers serve both. column is pasted into SQL
// text, as a column name cannot be a bound parameter, so it must stay a constant from this file
// and never come from a request.
struct RefKind {
  const char* jenis;
  const char* column;  // the products column that holds the name
  Need read, create, edit, del;
};

// The needed level rises with the effect: 2 to add, 3 to rename, 4 to delete. Reading names no
// level and takes the default of Need.
const RefKind kKategori{"kategori", "kategori",
                        {.module = "PRODUCTS", .submenu = "products.categories", .what = "melihat kategori barang"},
                        {.module = "PRODUCTS", .level = 2, .submenu = "products.categories", .what = "menambah kategori"},
                        {.module = "PRODUCTS", .level = 3, .submenu = "products.categories", .what = "mengubah kategori"},
                        {.module = "PRODUCTS", .level = 4, .submenu = "products.categories", .what = "menghapus kategori"}};
const RefKind kMerek{"merek", "brand",
                     {.module = "PRODUCTS", .submenu = "products.brands", .what = "melihat merek barang"},
                     {.module = "PRODUCTS", .level = 2, .submenu = "products.brands", .what = "menambah merek"},
                     {.module = "PRODUCTS", .level = 3, .submenu = "products.brands", .what = "mengubah merek"},
                     {.module = "PRODUCTS", .level = 4, .submenu = "products.brands", .what = "menghapus merek"}};

constexpr Need kProductEditPhotos{.module = "PRODUCTS", .level = 2, .submenu = "products.list",
                                  .action = "products.list:edit", .what = "mengubah foto barang"};
constexpr Need kSamplesFill{.module = "PRODUCTS", .level = 2, .submenu = "products.list",
                            .action = "products.list:create", .what = "menambah barang contoh"};
// Deleting samples asks for the create action, the same as filling them, so whoever may add the
// samples may also clear them away.
constexpr Need kSamplesDelete{.module = "PRODUCTS", .level = 2, .submenu = "products.list",
                              .action = "products.list:create", .what = "menghapus barang contoh"};

// Builds a "contains" pattern in which the user's own wildcards are plain characters: 50%_a
// becomes %50\%\_a%. It works only in a query that says ESCAPE '\'.
std::string like_of(const std::string& text) {
  std::string out = "%";
  for (char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// Rewrites the products that carry a category or brand name; each changed product reaches the pull.
void rewrite_products(Db& db, const std::string& store_id, const RefKind& k, const std::string& from, const std::string& to) {
  // Products hold the name and not the code of a category or brand, so a rename or deletion must
  // be carried over here; an empty `to` clears the field. Each product gets its own rev. Call it
  // in the transaction that changes product_refs, or names and products could disagree.
  for (const auto& r : db.query(std::string("SELECT kode FROM products WHERE store_id = ? AND deleted = 0 AND ") + k.column + " = ?",
                                {store_id, from}))
    db.run(std::string("UPDATE products SET ") + k.column + " = ?, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
           {to, next_rev(db), iso_now(), store_id, r["kode"]});
}

// Primary photo first, then by id. The path is encoded because it travels as a query value inside
// the thumbnail address.
json gallery(Db& db, const std::string& store_id, const std::string& kode) {
  json rows = db.query("SELECT * FROM product_images WHERE store_id = ? AND kode = ? ORDER BY is_primary DESC, id", {store_id, kode});
  json out = json::array();
  for (const auto& r : rows) {
    std::string src = url_encode(r["path"].get<std::string>());
    out.push_back({{"id", r["id"]}, {"path", r["path"]}, {"thumbUrl", "/resources/image?src=" + src + "&w=256&q=70"},
                   {"isPrimary", r["is_primary"].get<int64_t>() != 0}});
  }
  return {{"gambar", out}, {"batas", kMaxPhotos}};
}

// Deleted products count as missing. Some callers ignore the row and use only the 404.
json product_of(Db& db, const std::string& store_id, const std::string& kode) {
  json p = db.one("SELECT * FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {store_id, kode});
  if (p.is_null()) throw ApiError(404, "Barang tidak ditemukan.", "NOT_FOUND");
  return p;
}

// The avatar follows the primary photo; a product whose avatar predates the gallery gets it as its first photo.
void sync_avatar(Db& db, const std::string& store_id, const std::string& kode) {
  // Takes the primary photo or, when that was deleted, the one with the lowest id. With photos 3
  // (primary), 5 and 8, deleting 3 makes 5 primary and the avatar. Call it after each change to a
  // product's photos.
  json first = db.one("SELECT path FROM product_images WHERE store_id = ? AND kode = ? ORDER BY is_primary DESC, id LIMIT 1",
                      {store_id, kode});
  if (!first.is_null()) db.run("UPDATE product_images SET is_primary = (path = ?) WHERE store_id = ? AND kode = ?", {first["path"], store_id, kode});
  // Without photos the avatar becomes null. The rev moves on even when the avatar stays the same,
  // so any gallery change marks the product as changed.
  db.run("UPDATE products SET avatar = ?, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
         {first.is_null() ? json(nullptr) : first["path"], next_rev(db), iso_now(), store_id, kode});
}

// Does nothing without an avatar or once the gallery has a photo, so repeated calls add no
// duplicates. It must run before a first photo is inserted: otherwise sync_avatar would overwrite
// the old avatar and its path would be lost.
void adopt_avatar(Db& db, const std::string& store_id, const json& product) {
  if (!product["avatar"].is_string() || product["avatar"].get<std::string>().empty()) return;
  if (!db.one("SELECT 1 AS x FROM product_images WHERE store_id = ? AND kode = ?", {store_id, product["kode"]}).is_null()) return;
  db.run("INSERT INTO product_images(store_id, kode, path, is_primary, created_at) VALUES (?,?,?,1,?)",
         {store_id, product["kode"], product["avatar"], iso_now()});
}

// Eighteen digits stay below the 64-bit limit of about 9.2 * 10^18, so stoll cannot overflow. The
// digit check is needed because stoll would read "12ab" as 12. Bad text gets the same 404 as an
// unknown photo.
int64_t photo_id(const std::string& text) {
  if (text.empty() || text.size() > 18) throw ApiError(404, "Foto tidak ditemukan.", "NOT_FOUND");
  for (char ch : text)
    if (!std::isdigit(static_cast<unsigned char>(ch))) throw ApiError(404, "Foto tidak ditemukan.", "NOT_FOUND");
  return std::stoll(text);
}

}  // namespace

void install_barang_routes(App& app) {
  Db& db = app.db();

  // ---- categories and brands ----
  for (const RefKind* k : {&kKategori, &kMerek}) {
    // Each handler copies the pointer k, which points at a namespace constant, so it stays valid
    // after the loop ends.
    const std::string path = std::string("/api/mobile/product-refs/") + k->jenis;
    app.on("GET", path, [&app, &db, k](Ctx& c) {
      StoreAccess a = require_store(app, c);
      require(a, k->read);
      std::string search = trim(c.param("search"));
      std::string sql = "SELECT kode, nama FROM product_refs WHERE store_id = ? AND jenis = ?";
      std::vector<json> params{a.store_id, k->jenis};
      if (!search.empty()) {
        sql += " AND (nama LIKE ? ESCAPE '\\' OR kode LIKE ? ESCAPE '\\')";
        params.push_back(like_of(search));
        params.push_back(like_of(search));
      }
      // Loads all matches, newest first, since total is taken from their number; only the
      // requested page is then worked on.
      json rows = db.query(sql + " ORDER BY rowid DESC", params);
      const int64_t page = page_param(c.param("page")), size = 50, total = static_cast<int64_t>(rows.size());
      json items = json::array();
      // Page 2 covers indexes 50 to 99. With 120 rows there are (120 + 49) / 50 = 3 pages, and
      // hasMore is true on page 2 (120 > 100) but false on page 3. The count query runs only for
      // the rows shown, at most 50 times.
      for (int64_t i = (page - 1) * size; i < total && i < page * size; ++i) {
        json n = db.one(std::string("SELECT count(*) AS n FROM products WHERE store_id = ? AND deleted = 0 AND ") + k->column + " = ?",
                        {a.store_id, rows[i]["nama"]});
        items.push_back({{"kode", rows[i]["kode"]}, {"nama", rows[i]["nama"]}, {"jumlahBarang", n["n"]}});
      }
      // Tells the client which actions to offer; the POST handler checks the rights again for
      // itself.
      Rights r = rights_of(a);
      c.send({{"items", items}, {"page", page}, {"total", total}, {"totalPages", std::max<int64_t>(1, (total + size - 1) / size)},
              {"hasMore", total > page * size}, {"nextKode", next_ref_code(db, a.store_id, k->jenis)},
              {"can", {{"create", allows(r, k->create)}, {"edit", allows(r, k->edit)}, {"delete", allows(r, k->del)}}}});
    });
    app.on("POST", path, [&app, &db, k](Ctx& c) {
      StoreAccess a = require_store(app, c);
      std::string intent = c.str("intent");
      std::string kode = text_member(c.body, "kode", {.max = 40});
      std::string nama = text_member(c.body, "nama", {.max = 100});
      json out = {{"ok", true}};
      // Checks and writes share one transaction, so a name or code found free cannot be taken
      // before it is written.
      db.tx([&] {
        auto existing = [&](const std::string& kd) {
          return db.one("SELECT * FROM product_refs WHERE store_id = ? AND jenis = ? AND kode = ?", {a.store_id, k->jenis, kd});
        };
        // `except` leaves out the row being renamed, so saving it under its present name is no
        // conflict. Creation has no such row and passes "".
        auto name_taken = [&](const std::string& nm, const std::string& except) {
          return !db.one("SELECT 1 AS x FROM product_refs WHERE store_id = ? AND jenis = ? AND nama = ? AND kode <> ?",
                         {a.store_id, k->jenis, nm, except})
                      .is_null();
        };
        if (intent == "buat") {
          require(a, k->create);
          if (nama.empty()) throw ApiError(400, "Nama wajib diisi.", "VALIDATION");
          // The client may send the nextKode it was shown. If another device has used it
          // meanwhile, a fresh code is chosen instead of failing, so the client must take the code
          // from the answer.
          if (kode.empty() || !existing(kode).is_null()) kode = next_ref_code(db, a.store_id, k->jenis);
          if (name_taken(nama, "")) throw ApiError(409, "Nama sudah dipakai.", "DUPLICATE");
          db.run("INSERT INTO product_refs(store_id, jenis, kode, nama) VALUES (?,?,?,?)", {a.store_id, k->jenis, kode, nama});
          out["kode"] = kode;
        } else if (intent == "ubah") {
          require(a, k->edit);
          // Read before the update, because rewrite_products needs the old name to find the
          // products.
          json row = existing(kode);
          if (row.is_null()) throw ApiError(404, "Data tidak ditemukan.", "NOT_FOUND");
          if (nama.empty()) throw ApiError(400, "Nama wajib diisi.", "VALIDATION");
          if (name_taken(nama, kode)) throw ApiError(409, "Nama sudah dipakai.", "DUPLICATE");
          db.run("UPDATE product_refs SET nama = ? WHERE store_id = ? AND jenis = ? AND kode = ?", {nama, a.store_id, k->jenis, kode});
          rewrite_products(db, a.store_id, *k, row["nama"].get<std::string>(), nama);
        } else if (intent == "hapus") {
          require(a, k->del);
          json row = existing(kode);
          if (row.is_null()) throw ApiError(404, "Data tidak ditemukan.", "NOT_FOUND");
          db.run("DELETE FROM product_refs WHERE store_id = ? AND jenis = ? AND kode = ?", {a.store_id, k->jenis, kode});
          // Products outlive their category or brand: they lose the name but are not deleted.
          rewrite_products(db, a.store_id, *k, row["nama"].get<std::string>(), "");
        } else {
          throw ApiError(400, "intent harus buat, ubah atau hapus.", "VALIDATION");
        }
      });
      c.send(out);
    });
  }

  // ---- sample products ----
  app.on("GET", "/api/mobile/products/contoh", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadProducts);
    // Each comparison counts as 0 or 1, so the sum is the number of samples neither used nor sold:
    // of 5 samples with 2 used, it is 3. Over no rows sum gives NULL, hence the coalesce.
    json n = db.one("SELECT count(*) AS total, coalesce(sum(dipakai = 0 AND terjual = 0), 0) AS bebas FROM products"
                    " WHERE store_id = ? AND deleted = 0 AND contoh = 1",
                    {a.store_id});
    c.send({{"total", n["total"]}, {"bisaDihapus", n["bebas"]}});
  });
  app.on("POST", "/api/mobile/products/contoh", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    if (c.str("intent") == "isi") {
      require(a, kSamplesFill);
      int64_t added = 0;
      json st = store_settings(a.store);
      // A missing setting or one that is not a boolean counts as false.
      bool pecahan = st.value("jualPecahan", json(false)) == json(true);
      db.tx([&] {
        for (auto p : starter_products(a.store.value("store_type", std::string("RETAIL")), pecahan)) {
          // A live product with this code is left as it is, so filling twice adds only what is
          // missing. A deleted one does not stand in the way.
          if (!db.one("SELECT 1 AS x FROM products WHERE store_id = ? AND kode = ? AND deleted = 0", {a.store_id, p["kode"]}).is_null())
            continue;
          // The mark by which the count above and the deletion below find samples.
          p["contoh"] = true;
          upsert_product(db, a.store_id, p);
          ++added;
        }
      });
      c.send({{"barang", added}, {"layanan", 0}});
      return;
    }
    require(a, kSamplesDelete);
    int64_t gone = 0, kept = 0;
    db.tx([&] {
      for (const auto& r : db.query("SELECT kode, dipakai, terjual FROM products WHERE store_id = ? AND deleted = 0 AND contoh = 1",
                                    {a.store_id})) {
        // A sample that has been used or sold stays, and the answer reports it as skipped.
        if (r["dipakai"].get<int64_t>() || r["terjual"].get<int64_t>()) {
          ++kept;
          continue;
        }
        // The row is kept with deleted = 1 and a new rev, so the pull can pass the deletion on; a
        // removed row would leave nothing to report.
        db.run("UPDATE products SET deleted = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
               {next_rev(db), iso_now(), a.store_id, r["kode"]});
        ++gone;
      }
    });
    c.send({{"dihapus", gone}, {"dilewati", kept}});
  });

  // ---- photo gallery ----
  app.on("GET", R"(/api/mobile/products/([^/]+)/gambar)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kReadProducts);
    std::string kode = c.req.matches[1].str();
    json out;
    // A read that may write: adopt_avatar can insert the old avatar as the first photo, so both
    // steps run in one transaction.
    db.tx([&] {
      adopt_avatar(db, a.store_id, product_of(db, a.store_id, kode));
      out = gallery(db, a.store_id, kode);
    });
    c.send(out);
  });
  app.on("POST", R"(/api/mobile/products/([^/]+)/gambar)", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kProductEditPhotos);
    std::string kode = c.req.matches[1].str();
    std::string path = text_member(c.body, "path", {.max = 300, .id = true});
    // rfind from position 0 is a prefix test. The path is stored as given and may become the
    // product's avatar.
    if (path.rfind("/uploads/", 0) != 0 || path.find("..") != std::string::npos)
      throw ApiError(400, "Path foto tidak valid.", "VALIDATION");
    json out;
    db.tx([&] {
      json p = product_of(db, a.store_id, kode);
      // Adopted before counting, so an old avatar takes one of the six places and stays primary:
      // the count is then 1 and the new photo is added as not primary. Only the first photo of an
      // empty gallery starts as primary.
      adopt_avatar(db, a.store_id, p);
      json n = db.one("SELECT count(*) AS n FROM product_images WHERE store_id = ? AND kode = ?", {a.store_id, kode});
      if (n["n"].get<int64_t>() >= kMaxPhotos)
        throw ApiError(422, "Batas " + std::to_string(kMaxPhotos) + " foto tercapai.", "LIMIT");
      db.run("INSERT INTO product_images(store_id, kode, path, is_primary, created_at) VALUES (?,?,?,?,?)",
             {a.store_id, kode, path, n["n"].get<int64_t>() == 0 ? 1 : 0, iso_now()});
      sync_avatar(db, a.store_id, kode);
      out = gallery(db, a.store_id, kode);
    });
    c.send(out);
  });
  app.on("POST", R"(/api/mobile/products/([^/]+)/gambar/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kProductEditPhotos);
    std::string kode = c.req.matches[1].str();
    int64_t id = photo_id(c.req.matches[2].str());
    json out;
    db.tx([&] {
      product_of(db, a.store_id, kode);
      // Must come before the update, which touches every photo of the product: with an unknown id
      // it would clear is_primary on all of them.
      if (db.one("SELECT 1 AS x FROM product_images WHERE store_id = ? AND kode = ? AND id = ?", {a.store_id, kode, id}).is_null())
        throw ApiError(404, "Foto tidak ditemukan.", "NOT_FOUND");
      // One statement sets the chosen photo to 1 and the others to 0; sync_avatar then copies its
      // path into the product.
      db.run("UPDATE product_images SET is_primary = (id = ?) WHERE store_id = ? AND kode = ?", {id, a.store_id, kode});
      sync_avatar(db, a.store_id, kode);
      out = gallery(db, a.store_id, kode);
    });
    c.send(out);
  });
  app.on("DELETE", R"(/api/mobile/products/([^/]+)/gambar/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require(a, kProductEditPhotos);
    std::string kode = c.req.matches[1].str();
    int64_t id = photo_id(c.req.matches[2].str());
    json out;
    db.tx([&] {
      product_of(db, a.store_id, kode);
      // run answers the number of rows removed, so 0 means that this product has no such photo.
      // Only the table row goes; the image file is not touched here.
      if (db.run("DELETE FROM product_images WHERE store_id = ? AND kode = ? AND id = ?", {a.store_id, kode, id}) == 0)
        throw ApiError(404, "Foto tidak ditemukan.", "NOT_FOUND");
      // Picks a new primary if the deleted photo was it, or clears the avatar if it was the last.
      sync_avatar(db, a.store_id, kode);
      out = gallery(db, a.store_id, kode);
    });
    c.send(out);
  });
}

}  // namespace qiro
