// The owner's data backup: the list of the store's tables and one table's export as CSV, each export after the
// caller's own password. No export ever holds a password hash, a session token or a device secret.
#include "settings_backup.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>

#include "auth.h"
#include "log.h"
#include "util.h"

namespace qiro {

// Turns a store's tables into CSV text and serves them to its owner over two routes. A fixed array
// pairs each public key with one SELECT, and that statement supplies both the rows and, through
// its prepared column names, the header. The GET route offers the keys whose tables exist; the
// POST route goes through role, wrong-attempt count, password, key and test failure in that order
// before it reads the table. Wrong attempts and forced failures live in process memory under one
// mutex, so requests share them and a restart forgets them.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char ch : text) {
    // The extra quote goes in ahead of the one copied next, so a"b becomes "a""b" once the outer
    // quotes are on.
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// Strings are taken with get, because dump() would add JSON quotes that csv_field would then
// double. A null and an empty string both end up as an empty field, so the export does not tell
// them apart.
static std::string cell(const json& v) {
  if (v.is_null()) return "";
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  // Fractions land here, and so do arrays and objects, which become compact JSON in one field;
  // csv_field then quotes the commas and quotes they contain.
  return v.dump();
}

// `columns` sets the order, since a JSON object need not keep the order of the SELECT. With
// columns kode and nama, the row {nama: "Teh, manis", kode: "A1"} becomes A1,"Teh, manis". No rows
// still gives the header line.
std::string rows_csv(const json& rows, const std::vector<std::string>& columns) {
  std::string out;
  for (size_t i = 0; i < columns.size(); i++) out += (i ? "," : "") + csv_field(columns[i]);
  out += "\r\n";
  for (const auto& r : rows) {
    for (size_t i = 0; i < columns.size(); i++) {
      if (i) out += ',';
      // The contains test is needed because reading a missing key from a const JSON object is
      // undefined. The missing value becomes an empty field, so later values stay under their own
      // headers.
      out += csv_field(cell(r.contains(columns[i]) ? r[columns[i]] : json(nullptr)));
    }
    out += "\r\n";
  }
  return out;
}

namespace {

// One exportable table. The members point to string literals, so an entry owns nothing and stays
// valid for the whole run.
struct TableExport {
  // The key a client sends back to ask for this table. It need not equal `table`: `users` is
  // looked up as `memberships`.
  const char* kode;
  const char* label;
  const char* table;  // present only when this table exists in the database
  const char* sql;    // one parameter: the store id
};

// Columns are named, never `*`: a later secret column can never slip into a backup.
const TableExport kTables[] = {
    {"products", "Barang", "products",
     "SELECT kode, nama, barcode, kategori, satuan, hargajual, hargabeli, skala_qty, sisa, terjual, units, prices, "
     "updated_at FROM products WHERE store_id = ? AND deleted = 0 ORDER BY kode"},
    {"customers", "Pelanggan", "customers",
     "SELECT kode, nama, kode_tipe_harga, nohp, email, aktif, tgldaftar, alamat, updated_at FROM customers "
     "WHERE store_id = ? AND deleted = 0 ORDER BY kode"},
    {"sales", "Penjualan", "sales",
     "SELECT kind, nota, client_nota, device_id, user_id, total, payload, created_at, recorded_at, deleted_at "
     "FROM sales WHERE store_id = ? ORDER BY id"},
    {"stock_moves", "Mutasi stok", "stock_moves",
     "SELECT arah, nota, user_id, payload, created_at FROM stock_moves WHERE store_id = ? ORDER BY id"},
    {"expenses", "Biaya", "expenses",
     "SELECT kode, nama, tipe, biaya, tanggal, keterangan, user_id, created_at FROM expenses WHERE store_id = ? "
     "ORDER BY id"},
    {"users", "Pengguna", "memberships",
     "SELECT u.username, u.name AS nama, u.email, m.role, m.jabatan, u.nohp, u.alamat, u.created_at FROM memberships m "
     "JOIN users u ON u.id = m.user_id WHERE m.store_id = ? ORDER BY u.created_at, u.id"},
    {"roles", "Jabatan", "roles", "SELECT kode, nama, levels FROM roles WHERE store_id = ? ORDER BY kode"},
    {"asset_categories", "Kategori aset", "asset_categories",
     "SELECT kode, nama, umur_manfaat_bulan FROM asset_categories WHERE store_id = ? ORDER BY kode"},
    {"assets", "Aset", "assets",
     "SELECT kode, nama, kategori_kode, status, tanggal_perolehan, nilai_perolehan, nilai_residu, "
     "umur_manfaat_bulan, lokasi, penanggung_jawab, no_seri, garansi_berakhir, keterangan FROM assets "
     "WHERE store_id = ? ORDER BY kode"},
    {"asset_moves", "Mutasi aset", "asset_moves",
     "SELECT a.kode AS aset, m.tanggal, m.jenis, m.dari, m.ke, m.alasan FROM asset_moves m JOIN assets a ON "
     "a.id = m.asset_id WHERE a.store_id = ? ORDER BY m.id"},
    {"asset_maintenance", "Perawatan aset", "asset_maintenance",
     "SELECT a.kode AS aset, m.jenis, m.jatuh_tempo, m.biaya, m.selesai FROM asset_maintenance m JOIN assets a ON "
     "a.id = m.asset_id WHERE a.store_id = ? ORDER BY m.id"},
    {"expense_types", "Jenis biaya", "expense_types",
     "SELECT kode, nama FROM expense_types WHERE store_id = ? ORDER BY kode"},
    {"suppliers", "Pemasok", "suppliers",
     "SELECT kode, nama, nohp, alamat, tgldaftar FROM suppliers WHERE store_id = ? ORDER BY kode"},
    {"banks", "Rekening bank", "banks", "SELECT kode, nama FROM banks WHERE store_id = ? ORDER BY kode"},
    {"purchases", "Pembelian", "purchases",
     "SELECT nota, nopo, tanggal, supplier_kode, jatuh_tempo, biaya_lain, keterangan, total, sudahbayar, status, "
     "selesai, diterima_user, user_id, created_at FROM purchases WHERE store_id = ? ORDER BY id"},
    {"purchase_lines", "Baris pembelian", "purchase_lines",
     "SELECT p.nota, l.no, l.kode, l.nama, l.harga, l.jumlah, l.terima, l.skala, l.unit_name, l.unit_milli FROM "
     "purchase_lines l JOIN purchases p ON p.id = l.purchase_id WHERE p.store_id = ? ORDER BY l.id"},
    {"purchase_payments", "Pembayaran pembelian", "purchase_payments",
     "SELECT p.nota, b.jenis, b.tgl, b.jumlah, b.metode, b.bank, b.referensi, b.due, b.keterangan, b.created_at FROM "
     "purchase_payments b JOIN purchases p ON p.id = b.purchase_id WHERE p.store_id = ? ORDER BY b.id"},
    {"invoices", "Invoice", "invoices",
     "SELECT nota, tanggal, transaction_type, pelanggan_kode, pelanggan_nama, salesman_id, salesman_nama, jatuh_tempo, "
     "subtotal, diskon_nominal, diskon_persen, pajak_persen, pajak, biaya_lain, biaya_nama, sales_komisi, total, "
     "keterangan, no_resep, kasir, created_at FROM invoices WHERE store_id = ? ORDER BY id"},
    {"invoice_lines", "Baris invoice", "invoice_lines",
     "SELECT i.nota, l.kode, l.nama, l.jumlah, l.skala_qty, l.satuan, l.harga_satuan, l.subtotal FROM invoice_lines l "
     "JOIN invoices i ON i.id = l.invoice_id WHERE i.store_id = ? ORDER BY l.id"},
    {"invoice_payments", "Pembayaran invoice", "invoice_payments",
     "SELECT i.nota, b.tgl, b.jumlah, b.metode, b.keterangan, b.oleh, b.created_at FROM invoice_payments b JOIN "
     "invoices i ON i.id = b.invoice_id WHERE i.store_id = ? ORDER BY b.id"},
    {"surat_jalan", "Surat jalan", "surat_jalan",
     "SELECT s.nosurat, i.nota AS invoice, s.tanggal, s.tujuan, s.alamat, s.nohp, s.notelp, s.driver, s.nopol, s.oleh, "
     "s.created_at FROM surat_jalan s JOIN invoices i ON i.id = s.invoice_id WHERE s.store_id = ? ORDER BY s.id"},
    {"consigned_stock", "Stok titipan salesman", "consigned_stock",
     "SELECT salesman_id, kode, qty, harga FROM consigned_stock WHERE store_id = ? ORDER BY salesman_id, kode"},
    {"commissions", "Komisi", "commissions",
     "SELECT salesman_id, nota, jenis, nominal, created_at FROM commissions WHERE store_id = ? ORDER BY id"},
    {"stock_lots", "Batch stok", "stock_lots",
     "SELECT kode, batch, expired, qty, supplier, note, nota, created_at FROM stock_lots WHERE store_id = ? ORDER BY id"},
    {"price_history", "Riwayat harga", "price_history",
     "SELECT kode, field, old_value, new_value, source, ref_nota, changed_by, note, created_at FROM price_history "
     "WHERE store_id = ? ORDER BY id"},
    {"variant_parents", "Induk variasi", "variant_parents",
     "SELECT kode, nama, kategori, atribut, created_at FROM variant_parents WHERE store_id = ? ORDER BY kode"},
    {"option_groups", "Grup opsi menu", "option_groups",
     "SELECT id, nama, tipe, wajib, maks, aktif, pos FROM option_groups WHERE store_id = ? ORDER BY pos, id"},
    {"option_items", "Pilihan opsi menu", "option_items",
     "SELECT group_id, id, nama, kode_barang, aktif, pos FROM option_items WHERE store_id = ? ORDER BY group_id, pos, id"},
    {"shopping_items", "Daftar belanja", "shopping_items",
     "SELECT nama, qty, source, kode, catatan, status, created_at FROM shopping_items WHERE store_id = ? ORDER BY id"},
    {"shifts", "Shift", "shifts",
     "SELECT id, name, start_time, end_time, created_at FROM shifts WHERE store_id = ? ORDER BY id"},
    {"shift_schedules", "Jadwal shift", "shift_schedules",
     "SELECT user_id, shift_id, date FROM shift_schedules WHERE store_id = ? ORDER BY date, id"},
    {"attendance", "Absensi", "attendance",
     "SELECT user_id, check_in_ms, check_out_ms, source, terminal_id, latitude, longitude, distance_m, auto_closed "
     "FROM attendance WHERE store_id = ? ORDER BY id"},
};

// The name can be a bound parameter because here it is a value compared with a catalogue column,
// not an identifier. A view or an index of that name does not count.
bool table_exists(Db& db, const char* name) {
  return !db.one("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).is_null();
}

// Names come from the prepared statement rather than from the first row, so an empty table still
// gets its header, and aliases such as `nama` for `u.name` appear as written in the SELECT. The
// statement is never stepped, so its store id can stay unbound.
std::vector<std::string> columns_of(Db& db, const std::string& sql) {
  std::vector<std::string> out;
  // The raw handle is used below, so the connection's mutex is taken by hand. It also covers
  // sqlite3_errmsg, whose text another call on the same connection could replace.
  std::lock_guard<std::recursive_mutex> lk(db.mutex());
  sqlite3_stmt* st = nullptr;
  // SQLite leaves `st` null when preparing fails, so the throw has no statement to finalize.
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw DbError(sqlite3_errmsg(db.handle()));
  // The names belong to the statement, so they are copied into strings before it is finalized.
  for (int i = 0; i < sqlite3_column_count(st); i++) out.emplace_back(sqlite3_column_name(st, i));
  sqlite3_finalize(st);
  return out;
}

// Goes by the role alone: no module level opens the backup to anyone else. Both routes call it
// straight after require_store, which supplies the role.
void require_owner(const StoreAccess& a) {
  if (a.role != "OWNER") throw ApiError(403, "Anda tidak punya izin membuat backup data.", "FORBIDDEN", "Forbidden");
}

// Wrong passwords per user, so that the export cannot be used to guess one.
constexpr int kMaxWrong = 5;
// A sliding window, not a fixed lockout. Wrong passwords at minutes 0, 1, 2, 3 and 4 block the
// user through minute 15; just after that the first one expires, four remain and one more try is
// possible.
constexpr auto kWrongWindow = std::chrono::minutes(15);
// Guards both maps below. It is held for short map work only, not while a password is verified or
// a table is read.
std::mutex g_mu;
// Keyed by user id, so the count follows the user across sessions and stores. The steady clock
// keeps a change of the system time from shortening or stretching the wait.
std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> g_wrong;
// Test control: a table that fails with a given status and message.
std::map<std::string, std::pair<int, std::string>> g_fail;

}  // namespace

// The handlers keep references to `app` and its database, so both must outlive the routes.
void install_backup_routes(App& app) {
  Db& db = app.db();

  app.on("GET", "/api/mobile/settings/backup", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a);
    json tables = json::array();
    // A table this database lacks is left out instead of failing the list. The POST route makes
    // the same test, so list and export agree on which keys are usable.
    for (const auto& t : kTables)
      if (table_exists(db, t.table)) tables.push_back({{"kode", t.kode}, {"label", t.label}});
    c.send({{"tables", tables}});
  });

  app.on("POST", "/api/mobile/settings/backup", [&app, &db](Ctx& c) {
    StoreAccess a = require_store(app, c);
    require_owner(a);
    Session& s = app.auth(c);
    const std::string kode = c.str("kode"), password = c.str("password");
    const auto now = std::chrono::steady_clock::now();
    {
      std::lock_guard<std::mutex> lk(g_mu);
      auto& w = g_wrong[s.user_id];
      while (!w.empty() && now - w.front() > kWrongWindow) w.pop_front();
      // This comes before the password check, so at the limit even the right password gets 429.
      // The refused call is not recorded and so does not prolong the wait.
      if (static_cast<int>(w.size()) >= kMaxWrong)
        throw ApiError(429, "Terlalu banyak percobaan password salah. Coba lagi dalam 15 menit.", "TOO_MANY_ATTEMPTS");
    }
    json u = db.one("SELECT password_hash FROM users WHERE id = ?", {s.user_id});
    // A missing user, an empty password and a mismatch get the same answer and each count as one
    // wrong attempt. The null test must come first, because the hash is read from `u`.
    if (u.is_null() || password.empty() || !verify_password(u["password_hash"].get<std::string>(), password)) {
      std::lock_guard<std::mutex> lk(g_mu);
      g_wrong[s.user_id].push_back(now);
      // 403, not 401: a wrong password here must not read as an ended session and sign the owner out.
      throw ApiError(403, "Password salah.", "WRONG_PASSWORD");
    }
    // The key is resolved after the password, so an unknown table is reported only to a caller who
    // has proved it. `t` points into the static array and stays valid after the loop.
    const TableExport* t = nullptr;
    for (const auto& x : kTables)
      if (kode == x.kode && table_exists(db, x.table)) t = &x;
    if (!t) throw ApiError(404, "Tabel tidak dikenal.", "NOT_FOUND");
    {
      std::lock_guard<std::mutex> lk(g_mu);
      // Checked after the lookup, so an unknown key still answers 404 even if a failure was set
      // for it.
      auto f = g_fail.find(kode);
      if (f != g_fail.end()) throw ApiError(f->second.first, f->second.second, "EXPORT_FAILED");
    }
    // A large table reads on a connection of its own, so the other requests meanwhile are not held up.
    auto reader = db.reader();
    // Without a separate reader the shared connection serves. `src` refers into `reader`, which
    // must therefore live until the column names have been read.
    Db& src = reader ? *reader : db;
    json rows = src.query(t->sql, {a.store_id});
    std::string csv = rows_csv(rows, columns_of(src, t->sql));
    // Written once the CSV is complete, so an export that threw leaves no such line. It names the
    // table and the store, not the rows.
    log_write("backup: table " + kode + " exported for store " + a.store_id);
    // The row count is sent separately because line breaks do not give it: the header adds one,
    // and a quoted field may contain its own.
    c.send({{"kode", kode}, {"csv", csv}, {"rowCount", rows.size()}});
  });

  // The route below is the one writer of g_fail, so without test control that map stays empty and
  // the failure check in the export passes.
  if (app.settings().test_control) {
    // {kode, message, status?}: that table's export fails; {kode} without a message clears it.
    app.on("POST", "/api/_test/backup-fail", [](Ctx& c) {
      std::string kode = c.str("kode"), message = c.str("message");
      std::lock_guard<std::mutex> lk(g_mu);
      if (message.empty())
        g_fail.erase(kode);
      else
        g_fail[kode] = {static_cast<int>(c.arg("status", 500).get<int64_t>()), message};
      c.send({{"ok", true}});
    });
  }
  // Registered with or without test control; it also forgets wrong passwords, so a blocked user
  // can try again after a reset.
  app.reset_hooks.push_back([] {
    std::lock_guard<std::mutex> lk(g_mu);
    g_fail.clear();
    g_wrong.clear();
  });
}

}  // namespace qiro
