// Stock-in notes written outside the stock-move route: the opening stock of a new or imported product.
#include "stock.h"

#include "catalog.h"
#include "util.h"
#include "writes.h"

namespace qiro {

// Books received goods as one numbered note: it draws the note number, raises the stock and adds a
// lot for each line, and last stores the lines together as one MASUK movement under that number.
// The products must already be in the store, because the scale is read from the product row.
std::string record_opening_stock(Db& db, const std::string& store_id, const std::string& user_id,
                                 const std::vector<StockInLine>& lines, const std::string& supplier) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "SM%s%05lld", local_time("%y%m").c_str(),
                static_cast<long long>(store_counter_next(db, store_id, "STOK-MASUK")));
  const std::string nota = buf;
  json cart = json::array();
  for (const auto& l : lines) {
    json row = db.one("SELECT sisa, skala_qty FROM products WHERE store_id = ? AND kode = ?", {store_id, l.kode});
    const int64_t scale = row["skala_qty"].get<int64_t>();
    db.run("UPDATE products SET sisa = sisa + ?, dipakai = 1, rev = ?, updated_at = ? WHERE store_id = ? AND kode = ?",
           {l.qty, next_rev(db), iso_now(), store_id, l.kode});
    // A line without a batch is named after the note and product: note SM250100007 and code A1
    // give SM250100007-A1. An empty expiry becomes NULL, which the expiring-lots list leaves out.
    db.run("INSERT INTO stock_lots(store_id, kode, batch, expired, qty, supplier, note, nota, created_at) VALUES (?,?,?,?,?,?,?,?,?)",
           {store_id, l.kode, l.batch.empty() ? nota + "-" + l.kode : l.batch, l.expired.empty() ? json(nullptr) : json(l.expired),
            l.qty, supplier.empty() ? json(nullptr) : json(supplier), "Stok awal", nota, iso_now()});
    // The lot keeps the scaled integer; the note keeps the quantity in wire form, so it reads
    // without the scale.
    cart.push_back({{"kode", l.kode}, {"nama", l.nama}, {"jumlah", qty_to_wire(l.qty, scale)}});
  }
  json payload = {{"supplier", supplier.empty() ? json(nullptr) : json(supplier)}, {"cart", cart}, {"description", "Stok awal"}};
  db.run("INSERT INTO stock_moves(store_id, arah, nota, idempotency_key, user_id, payload, created_at) VALUES (?,?,?,?,?,?,?)",
         {store_id, "MASUK", nota, nullptr, user_id, payload.dump(), iso_now()});
  return nota;
}

}  // namespace qiro
