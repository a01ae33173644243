// Reads behind the menu screens, each refused without the right its menu entry shows on.
#include "menu_reads.h"

#include <map>

#include "auth.h"

namespace qiro {

const Need kReadProducts{.module = "PRODUCTS", .submenu = "products.list", .what = "melihat data barang"};
const Need kReadCustomers{.module = "CUSTOMERS", .submenu = "customers.list", .what = "melihat data pelanggan"};
const Need kReadExpenses{.module = "EXPENSES", .submenu = "expenses.data", .what = "melihat data biaya"};
const Need kReadStockIn{.module = "INVENTORY", .submenu = "stock.in", .what = "melihat stok masuk"};
const Need kReadStockOut{.module = "INVENTORY", .submenu = "stock.out", .what = "melihat stok keluar"};

namespace {

json empty_page(const char* key) {
  return {{key, json::array()}, {"page", 1}, {"total", 0}, {"totalPages", 0}, {"hasMore", false}};
}

void require_owner(const StoreAccess& a, const char* what) {
  if (a.role != "OWNER") throw ApiError(403, std::string("Anda tidak punya izin ") + what + ".", "FORBIDDEN", "Forbidden");
}

// Report kinds and what each needs; stock reports belong to the inventory module, the rest to reports.
const std::map<std::string, Need>& report_needs() {
  static const std::map<std::string, Need> m{
      {"mutasi", {.module = "INVENTORY", .submenu = "mutasi_stok", .what = "melihat mutasi stok"}},
      {"valuasi", {.module = "INVENTORY", .submenu = "valuasi", .what = "melihat valuasi stok"}},
      {"surat-jalan", {.module = "INVENTORY", .submenu = "surat_jalan", .what = "melihat surat jalan"}},
      {"retur", {.module = "INVENTORY", .submenu = "stock.return", .what = "melihat barang retur"}},
      {"purchases", {.module = "REPORTS", .submenu = "reports.purchases", .what = "melihat laporan pembelian"}},
      {"debts", {.module = "REPORTS", .submenu = "reports.debts", .what = "melihat laporan hutang"}},
      {"pos", {.module = "REPORTS", .submenu = "reports.pos", .what = "melihat laporan kasir"}},
      {"sales-invoice", {.module = "REPORTS", .submenu = "reports.sales_invoice", .what = "melihat laporan sales invoice"}},
      {"receivables", {.module = "REPORTS", .submenu = "reports.receivables", .what = "melihat laporan piutang"}},
      {"operational", {.module = "REPORTS", .submenu = "reports.operational", .what = "melihat laporan operasional"}},
      {"attendance", {.module = "REPORTS", .submenu = "reports.attendance", .what = "melihat laporan kehadiran"}},
      {"layanan", {.module = "REPORTS", .submenu = "reports.layanan", .what = "melihat laporan layanan"}},
      {"sesi-talent", {.module = "REPORTS", .submenu = "reports.layanan", .what = "melihat laporan sesi talent"}},
      {"performa-talent", {.module = "REPORTS", .submenu = "reports.layanan", .what = "melihat laporan performa talent"}},
      {"fee-talent", {.module = "REPORTS", .submenu = "reports.layanan", .what = "melihat laporan fee talent"}},
      {"meja", {.module = "REPORTS", .submenu = "reports.meja", .what = "melihat laporan meja"}},
  };
  return m;
}

struct Read {
  const char* path;
  Need need;
  json answer;
  bool owner_only = false;
};

}  // namespace

void install_menu_read_routes(App& app) {
  static const Read reads[] = {
      {"/api/mobile/loyalitas", {.module = "CUSTOMERS", .submenu = "customers.list", .what = "melihat biaya loyalitas"}, {{"items", json::array()}}},
      {"/api/mobile/purchases", {.module = "PURCHASES", .submenu = "purchases.list", .what = "melihat data pembelian"}, empty_page("items")},
      {"/api/mobile/purchases/__baru__", {.module = "PURCHASES", .submenu = "purchases.create", .what = "membuat pembelian"}, {{"suppliers", json::array()}}},
      {"/api/mobile/purchases/debts", {.module = "PURCHASES", .submenu = "purchases.debts", .what = "melihat hutang pemasok"}, empty_page("items")},
      {"/api/mobile/suppliers", {.module = "PURCHASES", .submenu = "purchases.suppliers", .what = "melihat data supplier"}, empty_page("items")},
      {"/api/mobile/admin/reports", {.module = "REPORTS", .submenu = "reports.profit_loss", .action = "reports.profit_loss:view", .what = "melihat laba rugi"}, json::object()},
      {"/api/mobile/invoices/list", {.module = "SALES", .submenu = "sales.list", .what = "melihat data invoice"}, empty_page("items")},
      {"/api/mobile/invoices", {.module = "SALES", .submenu = "sales.create", .what = "membuat invoice"}, {{"customers", json::array()}}},
      {"/api/mobile/komisi", {.module = "SALES", .submenu = "sales_force", .what = "melihat komisi sales"}, {{"items", json::array()}}},
      {"/api/mobile/analysis", {.module = "TOOLS", .submenu = "tools.store_analysis", .what = "melihat analisis toko"}, json::object(), true},
  };
  for (const Read& r : reads) {
    app.on("GET", r.path, [&app, &r](Ctx& c) {
      StoreAccess a = require_store(app, c);
      if (r.owner_only) require_owner(a, r.need.what);
      require(a, r.need);
      c.send(r.answer);
    });
  }

  app.on("GET", R"(/api/mobile/reports/([a-z-]+))", [&app](Ctx& c) {
    StoreAccess a = require_store(app, c);
    auto it = report_needs().find(c.req.matches[1].str());
    if (it == report_needs().end()) throw ApiError(404, "Jenis laporan tidak dikenal.", "NOT_FOUND");
    require(a, it->second);
    c.send({{"rows", json::array()}, {"page", 1}, {"totalPages", 0}, {"hasMore", false}});
  });
}

}  // namespace qiro
