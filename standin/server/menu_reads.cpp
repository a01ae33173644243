// The rights behind the menu screens' reads, shared by the route groups that serve them.
#include "menu_reads.h"

#include <map>

#include "auth.h"

namespace qiro {

// Each constant and table entry pairs a module and submenu with the Indonesian wording of the
// action, so that a route can hand a single value to its rights check. The constants stand at
// namespace scope, while the table is built inside its accessor on the first call and shared by
// later calls. The header's extern declarations give these const objects external linkage; without
// that include they would be private to this source file.
const Need kReadProducts{.module = "PRODUCTS", .submenu = "products.list", .what = "melihat data barang"};
const Need kReadCustomers{.module = "CUSTOMERS", .submenu = "customers.list", .what = "melihat data pelanggan"};
const Need kReadExpenses{.module = "EXPENSES", .submenu = "expenses.data", .what = "melihat data biaya"};
const Need kReadStockIn{.module = "INVENTORY", .submenu = "stock.in", .what = "melihat stok masuk"};
const Need kReadStockOut{.module = "INVENTORY", .submenu = "stock.out", .what = "melihat stok keluar"};

// Report kinds and what each needs; stock reports belong to the inventory module, the rest to reports.
const std::map<std::string, Need>& report_needs() {
  // Kinds can share a right: layanan, sesi-talent, performa-talent and fee-talent all need
  // reports.layanan, so granting that submenu opens all four and just the wording differs. Keys
  // match exactly, hyphens included: surat-jalan is the kind, surat_jalan its submenu.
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
  // The static map lives until the program ends, so a reference or pointer to an entry stays
  // usable after the call.
  return m;
}

}  // namespace qiro
