#pragma once
#include <map>
#include <optional>
#include <string>

#include "app.h"
#include "auth.h"

namespace qiro {

// Quantities are kept as integers scaled by the product's quantity scale (1, 10, 100 or 1000). On the wire a
// scale-1 quantity is a JSON integer and a finer one decimal text with a point and no trailing zeros.
bool valid_scale(int64_t scale);
// Throws ApiError(400) for text that is not a number or has more decimals than the scale allows.
int64_t qty_from_wire(const json& value, int64_t scale, const std::string& field = "qty");
json qty_to_wire(int64_t scaled, int64_t scale);

// The next value of the store-wide change counter that orders catalogue changes (the delta cursor).
int64_t next_rev(Db& db);

// Inserts or replaces a product / customer of a store from its wire fields; marks it changed.
void upsert_product(Db& db, const std::string& store_id, const json& fields);
void upsert_customer(Db& db, const std::string& store_id, const json& fields);
json product_json(const json& row);
// Writes product rows (SELECT * FROM products) as JSON text straight from the statement, byte for byte what
// product_json(row).dump() writes: a large store's catalogue pull built and freed a tree of 50,000 objects.
class ProductWriter {
 public:
  explicit ProductWriter(sqlite3_stmt* st);
  void append(std::string& out, sqlite3_stmt* st) const;

 private:
  int col(const char* name) const;
  std::map<std::string, int, std::less<>> col_;
};
// A product as the online lists and the detail answer it: `sisa` and `stokmin` stored at its scale.
json product_row_json(const json& row);
// NARKOTIKA and PSIKOTROPIKA are received only with a lot and an expiry.
bool drug_class_needs_batch(const std::string& golongan);
// Categories and brands ("kategori", "merek"): the next free code, and a row for a name not yet listed.
std::string next_ref_code(Db& db, const std::string& store_id, const std::string& jenis);
void ensure_product_ref(Db& db, const std::string& store_id, const std::string& jenis, const std::string& nama);
// The catalogue's customer {kode, nama, kode_tipe_harga, aktif}, and the back office's fuller row.
json customer_json(const json& row);
json customer_row_json(const json& row);

// "/resources/image?src=<path>" for a stored image path; "" for none.
std::string image_url(const json& path);
// The store record of the catalogue answer (the pages' receipt profile).
json receipt_profile(const json& store_row);
// The sale-number prefix of a seat for the current local month ("T2612", "K32612").
std::string nota_prefix(std::optional<int64_t> seat);

// The create routes of products and customers, with their rights and checks, for every caller that
// records one (the routes themselves and confirmed assistant proposals). Answer the route's answer.
json create_product(Db& db, const StoreAccess& a, const std::string& user_id, const json& fields);
json create_customer(Db& db, const StoreAccess& a, const json& fields);

void install_catalog_routes(App& app);

}  // namespace qiro
