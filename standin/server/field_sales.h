#pragma once
#include "app.h"

namespace qiro {

// The salesman's own field-sales surface under /api/mobile/sales/ (dashboard, consigned stock, catalogue, his
// sales with detail, print data and returns, his road expenses and reports), and the test control that loads
// consigned stock onto a salesman.
void install_field_sales_routes(App& app);

// Books a field sale against the seller's consigned stock, inside the checkout's transaction and before the
// sale row is written: refuses a price below the deposit price (422), a product without one (422), more than he
// carries (409) and a first payment above the total (422); deducts his stock and accrues his LAPANGAN commission.
// `items` are the sale's lines as stored ({kode, nama, harga, jumlah}).
void book_field_sale(Db& db, const std::string& store_id, const std::string& user_id, const std::string& nota,
                     const json& sale, int64_t total);

// The store's open field business: product lines of consigned stock still out and the salesmen holding them,
// and field-sale notes not yet paid in full: {stokTitipan, salesmanBerstok, notaBelumLunas}.
json field_sales_summary(Db& db, const std::string& store_id);

}  // namespace qiro
