// WhatsApp customer service: the store's gateway registration and its liveness, the WhatsApp session it
// drives, the webhook through which the gateway hands in customer messages, the conversations staff answer,
// their attachments, the bot settings and the reply templates. The gateway's token and secret are shown once,
// in the answer of `daftar`; only their hashes are kept.
#include "cs.h"

#include <condition_variable>
#include <map>
#include <mutex>

#include "auth.h"
#include "fields.h"
#include "rights.h"
#include "stores.h"
#include "util.h"

namespace qiro {

// A heartbeat counts for 10 s with the last millisecond included: a beat stored at 100000 keeps
// the gateway alive at 110000 but no longer at 110001.
static constexpr int64_t kAliveMs = 10'000;
// Age at which session_view replaces a QR text. The check there is ">=", so a code made at 50000
// is still handed out at 69999 and is replaced by a read at 70000.
static constexpr int64_t kQrMs = 20'000;
// The pages allow 10 MiB files; the multipart framing around them gets its own room.
static constexpr size_t kAttachmentLimit = 10u * 1024 * 1024;
// 10,485,760 bytes for the file plus 65,536 for the framing, 10,551,296 together. Because of that
// room, a file just over 10 MiB can still reach the upload handler, whose own size check then
// answers it with the 413 message.
static constexpr size_t kAttachmentBody = kAttachmentLimit + 64 * 1024;

// Runs on each start before the routes are installed. IF NOT EXISTS makes that repeatable, but it
// also means that an existing table is left as it is: a column added to this text does not reach a
// database that already has the table.
static void ensure_tables(Db& db) {
  db.exec(R"SQL(
-- One registered gateway per store; beat_ms is the last heartbeat that carried the registered secret.
CREATE TABLE IF NOT EXISTS cs_gateway (
  store_id    TEXT PRIMARY KEY REFERENCES stores(id) ON DELETE CASCADE,
  token_hash  TEXT NOT NULL,
  secret_hash TEXT NOT NULL UNIQUE,
  beat_ms     INTEGER,
  created_at  TEXT NOT NULL
);
-- The WhatsApp session of the store's gateway: DISCONNECTED, QR_PENDING (qr set, renewed) or CONNECTED.
CREATE TABLE IF NOT EXISTS cs_session (
  store_id      TEXT PRIMARY KEY REFERENCES stores(id) ON DELETE CASCADE,
  status        TEXT NOT NULL,
  qr            TEXT,
  qr_ms         INTEGER,
  linked_number TEXT
);
-- status HANDOFF (staff answers), BOT or CLOSED; channel WHATSAPP or WEB.
CREATE TABLE IF NOT EXISTS cs_conversations (
  id              TEXT PRIMARY KEY,
  store_id        TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  channel         TEXT NOT NULL DEFAULT 'WHATSAPP',
  customer_jid    TEXT NOT NULL,
  guest_name      TEXT,
  customer_kode   TEXT,
  status          TEXT NOT NULL,
  unread_count    INTEGER NOT NULL DEFAULT 0,
  last_message_at TEXT NOT NULL,
  UNIQUE (store_id, channel, customer_jid)
);
CREATE TABLE IF NOT EXISTS cs_messages (
  id              INTEGER PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES cs_conversations(id) ON DELETE CASCADE,
  direction       TEXT NOT NULL,
  body            TEXT,
  media_url       TEXT,
  media_type      TEXT,
  media_name      TEXT,
  created_at      TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS cs_messages_conv ON cs_messages(conversation_id, id);
-- Attachments, served under their unguessable id.
CREATE TABLE IF NOT EXISTS cs_media (
  id         TEXT PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  mime       TEXT NOT NULL,
  name       TEXT NOT NULL,
  data       BLOB NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cs_config (
  store_id     TEXT PRIMARY KEY REFERENCES stores(id) ON DELETE CASCADE,
  config       TEXT NOT NULL,
  menu_enabled INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS cs_templates (
  id         TEXT PRIMARY KEY,
  store_id   TEXT NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  title      TEXT NOT NULL,
  body       TEXT NOT NULL,
  shortcut   TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  active     INTEGER NOT NULL DEFAULT 1
);
)SQL");
}

// ---- change feed for the event stream ----

struct Feed {
  // Guards both events and seq. Streams wait on cv with this mutex, so hold it just long enough to
  // copy what is needed.
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, std::deque<std::pair<int64_t, std::string>>> events;  // per store: (seq, conversation)
  // One counter for all stores, raised under mu, so each queue is in ascending order although its
  // numbers may have gaps. A stream remembers the last number it has seen and takes what is
  // higher.
  int64_t seq = 0;
};
// Lives in process memory and starts empty after a restart. The conversations themselves are in
// the database, so an event is a hint to load again, not the data.
static Feed g_feed;

// Test control over the stand-in's outside parts: heartbeats ignored, stream silent or refused, uploads without
// an address.
struct CsTest {
  // Guards the three switches below. Handlers copy the value they need under this lock and do
  // their database work after releasing it.
  std::mutex mu;
  std::map<std::string, bool> silenced;  // per store
  // Read once when a stream opens, so a change affects streams opened later and not those already
  // running.
  std::string stream_mode;               // "", "silent" or "401"
  bool upload_without_url = false;
};
static CsTest g_test;

// Tells the store's open event streams that a conversation changed. Call it after the transaction
// has finished, since a client that hears the event loads the conversation at once and must find
// the new row. The queue keeps the last 256 events per store; a stream that falls further behind
// misses the oldest ones.
static void notify(const std::string& store_id, const std::string& conversation_id) {
  {
    // The block ends the lock before notify_all, so that woken streams do not run straight into a
    // mutex still held here.
    std::lock_guard lk(g_feed.mu);
    auto& q = g_feed.events[store_id];
    q.emplace_back(++g_feed.seq, conversation_id);
    while (q.size() > 256) q.pop_front();
  }
  g_feed.cv.notify_all();
}

// ---- rights ----

static StoreAccess store_of_path(App& app, Ctx& c) {
  Session& s = app.auth(c);
  return store_access(app, s, c.req.matches[1].str());
}

static constexpr Need kSettingsRead{.module = "SETTINGS", .level = 1, .what = "melihat pengaturan"};
static constexpr Need kSettingsWrite{.module = "SETTINGS", .level = 3, .what = "mengubah pengaturan"};

// Owners pass outright. Other roles need both the CUSTOMERS module at level 1 or higher and the
// separate inbox action; one of the two is not enough.
static bool may_open_inbox(const Rights& r) {
  return r.role == "OWNER" || (r.level("CUSTOMERS") >= 1 && r.action("customers.cs_inbox:open"));
}

// The common entry of the inbox routes: resolves session and store, then refuses with 403 before
// the handler reads or writes any conversation.
static StoreAccess inbox_access(App& app, Ctx& c) {
  StoreAccess a = store_of_path(app, c);
  if (!may_open_inbox(rights_of(a)))
    throw ApiError(403, "Anda tidak punya izin membuka Inbox CS.", "FORBIDDEN", "Forbidden");
  return a;
}

// ---- gateway and session ----

static json gateway_of(Db& db, const std::string& store_id) {
  return db.one("SELECT * FROM cs_gateway WHERE store_id = ?", {store_id});
}

// False for a store without a gateway, for one that has not sent a heartbeat since it was
// registered (beat_ms is NULL), and for one whose last beat is older than kAliveMs.
static bool alive(Db& db, const std::string& store_id) {
  json g = gateway_of(db, store_id);
  return !g.is_null() && g["beat_ms"].is_number() && now_ms() - g["beat_ms"].get<int64_t>() <= kAliveMs;
}

// Builds the session answer and renews the QR on the way, so even a status read can write to the
// database. A store without a row counts as DISCONNECTED, which is why logout and revoking simply
// delete the row.
static json session_view(Db& db, const std::string& store_id) {
  json s = db.one("SELECT * FROM cs_session WHERE store_id = ?", {store_id});
  if (s.is_null()) return {{"status", "DISCONNECTED"}};
  std::string status = s["status"].get<std::string>();
  // The connect route stores a pending session with no qr_ms, so the first view after it falls in
  // here and makes the first code.
  if (status == "QR_PENDING" && (!s["qr_ms"].is_number() || now_ms() - s["qr_ms"].get<int64_t>() >= kQrMs)) {
    s["qr"] = "2@" + random_hex(24) + "," + random_hex(16);
    // The new code is stored with its time, so further reads within the next 20 s get the same
    // text and do not change the code while someone is scanning it.
    db.run("UPDATE cs_session SET qr = ?, qr_ms = ? WHERE store_id = ?", {s["qr"], now_ms(), store_id});
  }
  json out = {{"status", status}};
  if (status == "QR_PENDING") out["qr"] = s["qr"];
  if (status == "CONNECTED") out["linkedNumber"] = s["linked_number"];
  return out;
}

static void require_alive(Db& db, const std::string& store_id) {
  if (!alive(db, store_id)) throw ApiError(502, "PC toko tidak aktif", "GATEWAY_OFFLINE", "Bad Gateway");
}

// ---- conversations ----

static std::string jid_digits(const std::string& jid) {
  std::string d;
  for (char ch : jid.substr(0, jid.find_first_of(":@"))) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) return "";
    d += ch;
  }
  return d;
}

// The conversation stores the customer's code and not a copy of the record, so name changes show
// at once. A customer marked deleted gives null, and the conversation then looks unlinked although
// its customer_kode is still set.
static json customer_of(Db& db, const json& conv) {
  if (!conv["customer_kode"].is_string()) return nullptr;
  return db.one("SELECT * FROM customers WHERE store_id = ? AND kode = ? AND deleted = 0", {conv["store_id"], conv["customer_kode"]});
}

// Builds one line of the inbox list with the newest message and the linked customer looked up
// separately, so listing 100 conversations costs up to 200 further queries.
static json conversation_row(Db& db, const json& conv) {
  json last = db.one("SELECT * FROM cs_messages WHERE conversation_id = ? ORDER BY id DESC LIMIT 1", {conv["id"]});
  json cust = customer_of(db, conv);
  json preview = nullptr;
  if (!last.is_null()) {
    // A text wins over its attachment in the preview. A picture with a caption shows the caption;
    // without one it shows "Gambar", and a PDF stored as "document" shows "Dokumen".
    if (last["body"].is_string() && !last["body"].get<std::string>().empty()) preview = last["body"];
    else if (last["media_url"].is_string()) preview = last["media_type"] == "document" ? "Dokumen" : "Gambar";
  }
  return {{"id", conv["id"]},
          {"customerJid", conv["customer_jid"]},
          {"guestName", conv["guest_name"]},
          {"customerName", cust.is_null() ? json(nullptr) : cust["nama"]},
          {"status", conv["status"]},
          {"unreadCount", conv["unread_count"]},
          {"pratinjau", preview},
          {"arahTerakhir", last.is_null() ? json(nullptr) : last["direction"]},
          {"lastMessageAt", conv["last_message_at"]}};
}

// The id is the second capture of the pattern and is looked up together with the store, so an id
// belonging to another store gets the same 404 as one that does not exist.
static json conversation_in(Db& db, const StoreAccess& a, Ctx& c) {
  json conv = db.one("SELECT * FROM cs_conversations WHERE id = ? AND store_id = ?", {c.req.matches[2].str(), a.store_id});
  if (conv.is_null()) throw ApiError(404, "Percakapan tidak ditemukan.", "NOT_FOUND");
  return conv;
}

static json message_view(const json& m) {
  return {{"id", m["id"]},          {"direction", m["direction"]},   {"createdAt", m["created_at"]}, {"body", m["body"]},
          {"mediaUrl", m["media_url"]}, {"mediaType", m["media_type"]}, {"mediaName", m["media_name"]}};
}

// Writes the message and moves the conversation to the same timestamp, which is what the inbox
// list sorts by. It reads nothing but conv["id"], so a conv loaded before other updates will do.
// Run it inside the caller's transaction to keep both writes together, and call notify afterwards.
static void add_message(Db& db, const json& conv, const std::string& direction, const json& body, const json& url,
                        const json& type, const json& name) {
  std::string at = iso_now();
  db.run("INSERT INTO cs_messages(conversation_id, direction, body, media_url, media_type, media_name, created_at) "
         "VALUES (?,?,?,?,?,?,?)",
         {conv["id"], direction, body, url, type, name, at});
  db.run("UPDATE cs_conversations SET last_message_at = ? WHERE id = ?", {at, conv["id"]});
}

// Money of the customer panel as a decimal text with two places, the server's own money format.
static std::string money_text(int64_t v) {
  return std::to_string(v) + ".00";
}

// ---- uploads ----

static std::string sniff(const std::string& b) {
  // Lengths are passed explicitly and compared with the size first, so a file shorter than its
  // signature simply does not match.
  auto starts = [&](const char* sig, size_t n, size_t at = 0) { return b.size() >= at + n && b.compare(at, n, sig, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "image/png";
  if (starts("\xFF\xD8\xFF", 3)) return "image/jpeg";
  // A WebP file has "RIFF" at offset 0 and "WEBP" at offset 8, with a four-byte size between them
  // that is not looked at. Both are needed, because other formats such as WAV begin with "RIFF"
  // too.
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "image/webp";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "image/gif";
  if (starts("%PDF-", 5)) return "application/pdf";
  return "";
}

// The address under which the client reached the server, taken from its Host header, or the
// loopback address and local port without one. Upload builds the media URL from it and reply
// checks against it, so both requests must use the same host name for an attachment to be
// accepted.
static std::string origin_of(const Request& req) {
  std::string host = req.get_header_value("host");
  if (host.empty()) host = "127.0.0.1:" + std::to_string(req.local_port);
  return "http://" + host;
}

// ---- settings ----

static json config_of(Db& db, const std::string& store_id) {
  json row = db.one("SELECT * FROM cs_config WHERE store_id = ?", {store_id});
  json cfg = row.is_null() ? json::object() : json::parse(row["config"].get<std::string>(), nullptr, false);
  if (!cfg.is_object()) cfg = json::object();
  cfg["menuEnabled"] = !row.is_null() && row["menu_enabled"].get<int64_t>() != 0;
  return cfg;
}

static json template_view(const json& t) {
  return {{"id", t["id"]},         {"title", t["title"]},         {"body", t["body"]},
          {"shortcut", t["shortcut"]}, {"sortOrder", t["sort_order"]}, {"active", t["active"].get<int64_t>() != 0}};
}

// The inbox asks for active templates, the settings page for all of them. Title and id settle
// equal sort_order values, so the order stays the same between calls.
static json templates_of(Db& db, const std::string& store_id, bool active_only) {
  json out = json::array();
  for (const auto& t : db.query(std::string("SELECT * FROM cs_templates WHERE store_id = ?") + (active_only ? " AND active = 1" : "") +
                                    " ORDER BY sort_order, title, id",
                                {store_id}))
    out.push_back(template_view(t));
  return out;
}

// A value that is not a string matches nothing, so a number or null is refused like an unknown
// word instead of raising a type error.
static bool one_of(const json& v, std::initializer_list<const char*> options) {
  if (!v.is_string()) return false;
  for (const char* o : options)
    if (v == o) return true;
  return false;
}

// Builds a fresh object from the known keys, so unknown ones sent by the page are dropped. Missing
// booleans and texts take their defaults, and so do null ones. The body must be a JSON object,
// because value() throws on other types.
static json validated_config(const json& b) {
  auto boolean = [&](const char* k, bool def) {
    if (!b.contains(k) || b[k].is_null()) return def;
    if (!b[k].is_boolean()) throw ApiError(400, std::string(k) + " harus benar/salah.", "VALIDATION");
    return b[k].get<bool>();
  };
  auto text = [&](const char* k) {
    if (!b.contains(k) || b[k].is_null()) return std::string();
    if (!b[k].is_string()) throw ApiError(400, std::string(k) + " harus teks.", "VALIDATION");
    // Trimmed before measuring, so surrounding blanks do not count towards the limit. The 2000 are
    // bytes, and a letter outside ASCII takes more than one.
    std::string s = trim(b[k].get<std::string>());
    if (s.size() > 2000) throw ApiError(400, std::string(k) + " terlalu panjang.", "VALIDATION");
    return s;
  };
  // The default applies to a missing key. An explicit null is passed on as null and refused,
  // unlike null in the booleans and texts.
  if (!one_of(b.value("botMode", json("GREETER")), {"GREETER", "ASSIST", "FULL"}))
    throw ApiError(400, "botMode tidak dikenal.", "VALIDATION");
  if (!one_of(b.value("tone", json("FORMAL")), {"FORMAL", "RAMAH", "SANTAI"})) throw ApiError(400, "tone tidak dikenal.", "VALIDATION");
  // Read first because the two automatic handoff options depend on it. With handoffEnabled false
  // both are stored as false whatever was sent, and the "&&" then skips their type check as well.
  bool handoff = boolean("handoffEnabled", true);
  return {{"botMode", b.value("botMode", json("GREETER"))},
          {"tone", b.value("tone", json("FORMAL"))},
          {"greeting", text("greeting")},
          {"useEmoji", boolean("useEmoji", false)},
          {"persona", text("persona")},
          {"autoReply", boolean("autoReply", false)},
          {"handoffEnabled", handoff},
          {"autoHandoffRepeat", handoff && boolean("autoHandoffRepeat", false)},
          {"autoHandoffNotFound", handoff && boolean("autoHandoffNotFound", false)},
          {"autoCreateContact", boolean("autoCreateContact", false)},
          {"maxCatalogImages", int_member(b, "maxCatalogImages", 1, 0, 5)},
          {"msgRetentionDays", int_member(b, "msgRetentionDays", 7, 1, 365)}};
}

// Creates the tables, then registers the routes. The handlers hold references to app and its
// database, so both must outlive them. The store id is the first capture in S, SES, CONV and ONE,
// and ONE adds the conversation id as the second, as store_of_path and conversation_in expect.
void install_cs_routes(App& app) {
  Db& db = app.db();
  ensure_tables(db);
  const std::string S = R"(/api/cs/gateway-jauh/([^/]+))";
  const std::string SES = R"(/api/cs/session/([^/]+))";
  const std::string CONV = R"(/api/cs/conversations/([^/]+))";
  const std::string ONE = CONV + R"(/([^/]+))";

  // ---- gateway ----
  app.on("GET", S + "/keadaan", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    Rights r = rights_of(a);
    // Two groups may ask for the gateway's state: staff with the inbox, who need to know whether a
    // reply can go out, and those who may read the settings.
    if (!may_open_inbox(r)) require(r, kSettingsRead);
    c.send({{"terdaftar", !gateway_of(db, a.store_id).is_null()}, {"hidup", alive(db, a.store_id)}});
  });
  app.on("POST", S + "/daftar", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    require(a, kSettingsWrite);
    std::string token = random_hex(32), secret = random_hex(32);
    // Registering again replaces the previous gateway. In one transaction the old secret stops
    // matching, beat_ms starts as NULL so the store counts as offline until the first heartbeat,
    // and the WhatsApp session is dropped and has to be connected anew.
    db.tx([&] {
      db.run("DELETE FROM cs_gateway WHERE store_id = ?", {a.store_id});
      db.run("INSERT INTO cs_gateway(store_id, token_hash, secret_hash, beat_ms, created_at) VALUES (?,?,?,NULL,?)",
             {a.store_id, sha256_hex(token), sha256_hex(secret), iso_now()});
      db.run("DELETE FROM cs_session WHERE store_id = ?", {a.store_id});
    });
    c.send({{"storeId", a.store_id}, {"token", token}, {"webhookSecret", secret}});
  });
  app.on("POST", S + "/cabut", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    require(a, kSettingsWrite);
    // Removing the row makes the old secret unknown to the webhook, which then answers 401.
    // Conversations, messages and templates stay.
    db.tx([&] {
      db.run("DELETE FROM cs_gateway WHERE store_id = ?", {a.store_id});
      db.run("DELETE FROM cs_session WHERE store_id = ?", {a.store_id});
    });
    c.send({{"ok", true}});
  });

  // ---- session ----
  app.on("GET", SES + "/status", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    require(a, kSettingsRead);
    c.send(session_view(db, a.store_id));
  });
  app.on("POST", SES + "/connect", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    require(a, kSettingsWrite);
    // Linking goes through the gateway, so without a recent heartbeat the route stops here with
    // 502 and leaves the session row as it was.
    require_alive(db, a.store_id);
    json s = db.one("SELECT status FROM cs_session WHERE store_id = ?", {a.store_id});
    // A connected session is left alone, so pressing connect twice does not unlink the phone. In
    // other states the row is replaced with an empty QR, and session_view below makes a new code
    // at once, even if the old one had time left.
    if (s.is_null() || s["status"] != "CONNECTED")
      db.run("INSERT OR REPLACE INTO cs_session(store_id, status, qr, qr_ms, linked_number) VALUES (?, 'QR_PENDING', NULL, NULL, NULL)",
             {a.store_id});
    c.send(session_view(db, a.store_id));
  });
  app.on("POST", SES + "/logout", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    require(a, kSettingsWrite);
    db.run("DELETE FROM cs_session WHERE store_id = ?", {a.store_id});
    c.send({{"ok", true}});
  });

  // ---- the gateway's webhook: {type:"detak"} or {type:"pesan", jid, name?, text?, media?{url,type,name}} ----
  app.on("POST", "/api/cs/webhook", {.open = true}, [&db](Ctx& c) {
    std::string secret = c.header("x-webhook-secret");
    // The route is open, so the secret in the header is what identifies the caller. It is hashed
    // and looked up in a UNIQUE column, which gives at most one store, and the store id comes from
    // that row and not from the body. A missing header ends in the same 401 as a wrong one.
    json g = secret.empty() ? json(nullptr) : db.one("SELECT * FROM cs_gateway WHERE secret_hash = ?", {sha256_hex(secret)});
    if (g.is_null()) throw ApiError(401, "Webhook tidak dikenal.", "UNAUTHORIZED", "Unauthorized");
    std::string store_id = g["store_id"].get<std::string>();
    std::string type = c.str("type");
    if (type == "detak") {
      bool silenced;
      {
        std::lock_guard lk(g_test.mu);
        // Indexing the map adds a false entry for a store not seen before, so heartbeats count
        // unless a test has switched them off.
        silenced = g_test.silenced[store_id];
      }
      if (!silenced) db.run("UPDATE cs_gateway SET beat_ms = ? WHERE store_id = ?", {now_ms(), store_id});
      c.send({{"ok", true}});
      return;
    }
    if (type != "pesan") throw ApiError(400, "type harus detak atau pesan.", "VALIDATION");
    std::string jid = trim(c.str("jid"));
    if (jid.empty() || jid.size() > 200) throw ApiError(400, "jid wajib diisi.", "VALIDATION");
    json media = c.arg("media");
    json url = media.is_object() ? media.value("url", json(nullptr)) : json(nullptr);
    std::string text = c.str("text");
    // A message needs a text or a media URL. An attachment without caption passes and is stored
    // with a NULL body.
    if (text.empty() && !url.is_string()) throw ApiError(400, "Pesan kosong.", "VALIDATION");
    std::string id;
    // Finding or creating the conversation, counting it as unread and storing the message succeed
    // or fail together. The id is declared outside because notify and the answer need it after the
    // transaction.
    db.tx([&] {
      json conv = db.one("SELECT * FROM cs_conversations WHERE store_id = ? AND channel = 'WHATSAPP' AND customer_jid = ?", {store_id, jid});
      if (conv.is_null()) {
        id = uuid4();
        // A new conversation goes to staff (HANDOFF) and starts with 0 unread. The shared update
        // below raises that to 1, as it does for an existing conversation.
        db.run("INSERT INTO cs_conversations(id, store_id, channel, customer_jid, guest_name, status, unread_count, last_message_at) "
               "VALUES (?,?,'WHATSAPP',?,?,'HANDOFF',0,?)",
               {id, store_id, jid, c.arg("name"), iso_now()});
        conv = db.one("SELECT * FROM cs_conversations WHERE id = ?", {id});
      } else {
        id = conv["id"].get<std::string>();
        // A newer name replaces the stored one, while a message without a name keeps it.
        if (c.arg("name").is_string()) db.run("UPDATE cs_conversations SET guest_name = ? WHERE id = ?", {c.arg("name"), id});
        // A customer who writes again reopens a closed conversation for staff. One in BOT stays in
        // BOT.
        if (conv["status"] == "CLOSED") db.run("UPDATE cs_conversations SET status = 'HANDOFF' WHERE id = ?", {id});
      }
      db.run("UPDATE cs_conversations SET unread_count = unread_count + 1 WHERE id = ?", {id});
      add_message(db, conv, "IN", text.empty() ? json(nullptr) : json(text), url,
                  media.is_object() ? media.value("type", json(nullptr)) : json(nullptr),
                  media.is_object() ? media.value("name", json(nullptr)) : json(nullptr));
    });
    notify(store_id, id);
    c.send({{"ok", true}, {"conversationId", id}});
  });

  // ---- conversations ----
  app.on("GET", CONV, [&app, &db](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    json out = json::array();
    for (const auto& conv : db.query("SELECT * FROM cs_conversations WHERE store_id = ? ORDER BY last_message_at DESC, id", {a.store_id}))
      out.push_back(conversation_row(db, conv));
    c.send({{"conversations", out}});
  });

  // The event stream: one {"conversationId"} event per change of the store's conversations, ": ping" every
  // 25 s; it stays open until the client goes or the server stops.
  app.on("GET", CONV + "/stream", [&app](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    std::string mode;
    {
      std::lock_guard lk(g_test.mu);
      mode = g_test.stream_mode;
    }
    // Thrown before the stream is set up, while a normal error answer is still possible.
    if (mode == "401") throw ApiError(401, "Sesi berakhir.", "UNAUTHORIZED", "Unauthorized");
    std::string store_id = a.store_id;
    int64_t from;
    {
      std::lock_guard lk(g_feed.mu);
      // The starting point is the newest event at this moment. Changes from here on are delivered,
      // earlier ones are not, so the client has to load the list itself.
      from = g_feed.seq;
    }
    c.res.status = 200;
    c.res.set_header("Content-Type", "text/event-stream");
    c.res.set_header("Cache-Control", "no-store");
    bool silent = mode == "silent";
    // The function runs after this handler has returned, so it holds copies and no references to
    // locals. It is mutable because from moves forward with each event sent.
    c.res.stream = [store_id, from, silent](const std::function<bool(const std::string&)>& write) mutable {
      if (!silent && !write(": ping\n\n")) return;
      auto last_ping = std::chrono::steady_clock::now();
      while (!App::stopping()) {
        std::vector<std::string> out;
        {
          std::unique_lock lk(g_feed.mu);
          // Waits without a condition, since the scan that follows decides what is new. An event
          // that arrives while this stream is writing is not lost: it stays queued and is found
          // after 500 ms at the latest. The same limit lets the loop notice that the server is
          // stopping.
          g_feed.cv.wait_for(lk, std::chrono::milliseconds(500));
          for (const auto& [seq, conv] : g_feed.events[store_id])
            if (seq > from) {
              // Collected under the lock and written after it is released, so a slow client does
              // not hold up notify or the other streams.
              out.push_back(conv);
              from = seq;
            }
        }
        if (silent) continue;
        for (const auto& conv : out)
          if (!write("data: " + json({{"conversationId", conv}}).dump() + "\n\n")) return;
        // Counted from the last ping, not from the last event, and checked once per round. With
        // rounds of up to 500 ms, an idle stream pings about every 25 to 25.5 s.
        if (std::chrono::steady_clock::now() - last_ping >= std::chrono::seconds(25)) {
          if (!write(": ping\n\n")) return;
          last_ping = std::chrono::steady_clock::now();
        }
      }
    };
  });

  // Stores the file and returns mediaUrl, mediaType and mediaName, which the page sends back with
  // its reply. No message is created here, so there is nothing to notify.
  app.on("POST", CONV + "/upload", {.max_body = kAttachmentBody}, [&app, &db](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    if (!c.req.has_file("file")) throw ApiError(400, "Berkas (field \"file\") wajib dikirim.", "VALIDATION", "Berkas wajib dikirim.");
    MultipartFile f = c.req.get_file_value("file");
    if (f.content.empty()) throw ApiError(400, "Berkas kosong.", "VALIDATION", "Berkas kosong.");
    if (f.content.size() > kAttachmentLimit)
      throw ApiError(413, "Ukuran berkas maksimal 10 MB.", "TOO_LARGE", "Ukuran berkas maksimal 10 MB.");
    std::string mime = sniff(f.content);
    if (mime.empty()) throw ApiError(415, "Jenis berkas tidak didukung.", "UNSUPPORTED_MEDIA", "Jenis berkas tidak didukung.");
    // Gives 48 hex digits, exactly the length the media route's pattern accepts. Change the two
    // together, or stored files can no longer be fetched.
    std::string id = random_hex(24);
    std::string name = f.filename.empty() ? "lampiran" : f.filename.substr(0, 200);
    db.run("INSERT INTO cs_media(id, store_id, mime, name, data, created_at) VALUES (?,?,?,?,?,?)",
           {id, a.store_id, mime, name, json::binary(std::vector<uint8_t>(f.content.begin(), f.content.end())), iso_now()});
    bool without_url;
    {
      std::lock_guard lk(g_test.mu);
      without_url = g_test.upload_without_url;
    }
    // The words "document" and "image" end up in media_type when the page returns them with a
    // reply, and conversation_row picks its preview label by "document".
    json out = {{"mediaType", mime == "application/pdf" ? "document" : "image"}, {"mediaName", name}};
    if (!without_url) out["mediaUrl"] = origin_of(c.req) + "/api/cs/media/" + id;
    c.send(out);
  });

  app.on("GET", R"(/api/cs/media/([0-9a-f]{48}))", {.open = true}, [&db](Ctx& c) {
    json m = db.one("SELECT * FROM cs_media WHERE id = ?", {c.req.matches[1].str()});
    if (m.is_null()) throw ApiError(404, "Berkas tidak ditemukan.", "NOT_FOUND");
    const auto& bin = m["data"].get_binary();
    c.res.status = 200;
    c.res.set_content(std::string(bin.begin(), bin.end()), m["mime"].get<std::string>());
    // The content type was worked out from the bytes at upload. This header tells the browser to
    // keep to it and not to guess another.
    c.res.set_header("X-Content-Type-Options", "nosniff");
    // Rows of cs_media are inserted here and not changed afterwards, so a browser may keep its
    // copy for a day (86,400 s). "private" keeps shared caches from storing it.
    c.res.set_header("Cache-Control", "private, max-age=86400");
  });

  app.on("GET", ONE + "/messages", [&app, &db](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    json conv = conversation_in(db, a, c);
    // Opening the conversation is what marks it as read, so this GET also writes. Calling it for
    // another purpose would clear the staff's unread count.
    db.run("UPDATE cs_conversations SET unread_count = 0 WHERE id = ?", {conv["id"]});
    json msgs = json::array();
    for (const auto& m : db.query("SELECT * FROM cs_messages WHERE conversation_id = ? ORDER BY id", {conv["id"]}))
      msgs.push_back(message_view(m));
    json cust = customer_of(db, conv);
    c.send({{"conversation",
             {{"id", conv["id"]},
              {"status", conv["status"]},
              {"channel", conv["channel"]},
              {"customerJid", conv["customer_jid"]},
              {"guestName", conv["guest_name"]},
              {"customerName", cust.is_null() ? json(nullptr) : cust["nama"]}}},
            {"messages", msgs}});
  });

  app.on("POST", ONE + "/reply", [&app, &db](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    json conv = conversation_in(db, a, c);
    if (conv["channel"] != "WHATSAPP") throw ApiError(400, "Percakapan ini hanya bisa dibaca.", "READ_ONLY");
    std::string text = trim(c.str("text"));
    json url = c.arg("mediaUrl");
    if (text.empty() && !url.is_string()) throw ApiError(400, "Balasan kosong.", "VALIDATION");
    if (text.size() > 4096) throw ApiError(400, "Balasan terlalu panjang.", "VALIDATION");
    // rfind with position 0 tests for a prefix: an attachment must lie under this server's own
    // media path, as the upload route returns it. Links to other places are refused.
    if (url.is_string() && url.get<std::string>().rfind(origin_of(c.req) + "/api/cs/media/", 0) != 0)
      throw ApiError(400, "Lampiran tidak dikenal.", "VALIDATION");
    // Comes after the input checks, so a faulty reply gets its own 400 even while the gateway is
    // offline, and before the transaction, so a refused reply leaves no message behind.
    require_alive(db, a.store_id);
    db.tx([&] {
      add_message(db, conv, "OUT", text.empty() ? json(nullptr) : json(text), url, url.is_string() ? c.arg("mediaType") : json(nullptr),
                  url.is_string() ? c.arg("mediaName") : json(nullptr));
      // Answering a closed conversation reopens it for staff. One in BOT keeps its status.
      if (conv["status"] == "CLOSED") db.run("UPDATE cs_conversations SET status = 'HANDOFF' WHERE id = ?", {conv["id"]});
    });
    notify(a.store_id, conv["id"].get<std::string>());
    c.send({{"ok", true}});
  });

  for (auto [path, status] : {std::pair{"/close", "CLOSED"}, std::pair{"/resume-bot", "BOT"}}) {
    // Copied into a string that the handler captures by value, because it is used long after the
    // loop has ended. Neither route touches last_message_at, so the conversation keeps its place
    // in the list.
    std::string next = status;
    app.on("POST", ONE + path, [&app, &db, next](Ctx& c) {
      StoreAccess a = inbox_access(app, c);
      json conv = conversation_in(db, a, c);
      db.run("UPDATE cs_conversations SET status = ? WHERE id = ?", {next, conv["id"]});
      notify(a.store_id, conv["id"].get<std::string>());
      c.send({{"ok", true}, {"status", next}});
    });
  }

  // Links the conversation's number to the customer with that phone, or makes a new customer for it.
  app.on("POST", ONE + "/link-customer", [&app, &db](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    json conv = conversation_in(db, a, c);
    if (conv["channel"] != "WHATSAPP") throw ApiError(400, "Hanya percakapan WhatsApp yang bisa ditautkan.", "VALIDATION");
    std::string digits = jid_digits(conv["customer_jid"].get<std::string>());
    // Also catches the empty text that jid_digits returns for an address that is not a plain
    // number.
    if (digits.size() < 6) throw ApiError(400, "Nomor pelanggan tidak terbaca.", "VALIDATION");
    std::string kode;
    db.tx([&] {
      // The phone is compared as exact text with the digits of the address. A customer saved as
      // "0812345" is not found for "62812345".
      json found = db.one("SELECT kode FROM customers WHERE store_id = ? AND deleted = 0 AND nohp = ?", {a.store_id, digits});
      if (!found.is_null()) {
        kode = found["kode"].get<std::string>();
      } else {
        kode = "WA" + digits;
        // Uses the name WhatsApp sent unless it is missing or blank, and otherwise the number
        // itself, such as "+6281234567".
        std::string nama = conv["guest_name"].is_string() && !trim(conv["guest_name"].get<std::string>()).empty()
                               ? trim(conv["guest_name"].get<std::string>())
                               : "+" + digits;
        json rev = db.one("SELECT COALESCE(MAX(rev), 0) + 1 AS r FROM customers WHERE store_id = ?", {a.store_id});
        db.run("INSERT OR REPLACE INTO customers(store_id, kode, nama, nohp, tgldaftar, rev, updated_at) VALUES (?,?,?,?,?,?,?)",
               {a.store_id, kode, nama, digits, iso_now().substr(0, 10), rev["r"], iso_now()});
      }
      // Both branches meet here. Being in the same transaction as the insert, a new customer is
      // not kept without its link.
      db.run("UPDATE cs_conversations SET customer_kode = ? WHERE id = ?", {kode, conv["id"]});
    });
    c.send({{"ok", true}, {"kode", kode}});
  });

  app.on("GET", ONE + "/crm", [&app, &db](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    json conv = conversation_in(db, a, c);
    json cust = customer_of(db, conv);
    // An unlinked conversation is a normal case, answered with two nulls and not with an error.
    if (cust.is_null()) {
      c.send({{"customer", nullptr}, {"crm", nullptr}});
      return;
    }
    // The customer's sales: the counter payloads name the customer by its code.
    int64_t count = 0, revenue = 0, unpaid = 0;
    json recent = json::array();
    // The customer's code is inside the payload text, so the store's sales are all read and
    // parsed, and the cost grows with the store's history. Newest first matters: the first five
    // matches become the recent sales.
    for (const auto& s : db.query("SELECT nota, total, payload, created_at FROM sales WHERE store_id = ? ORDER BY id DESC", {a.store_id})) {
      json p = json::parse(s["payload"].get<std::string>(), nullptr, false);
      if (!p.is_object() || p.value("kodeCustomer", json("")) != cust["kode"]) continue;
      ++count;
      revenue += s["total"].get<int64_t>();
      // A sale is unpaid when lunas is explicitly false; without the field it counts as paid.
      // Unpaid sales are part of the revenue too: 10000 paid and 20000 unpaid give "30000.00"
      // revenue and "20000.00" unpaid.
      if (p.value("lunas", json(true)) == false) unpaid += s["total"].get<int64_t>();
      if (recent.size() < 5) recent.push_back({{"nota", s["nota"]}, {"tglsale", s["created_at"]}, {"total", money_text(s["total"].get<int64_t>())}});
    }
    c.send({{"customer", {{"kode", cust["kode"]}, {"nama", cust["nama"]}}},
            {"crm",
             {{"profile", {{"nama", cust["nama"]}, {"nohp", cust["nohp"]}, {"alamat", cust["alamat"]}}},
              {"stats", {{"txCount", count}, {"totalRevenue", money_text(revenue)}, {"totalUnpaid", money_text(unpaid)}}},
              {"recentSales", recent}}}});
  });

  app.on("GET", R"(/api/cs/templates/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = inbox_access(app, c);
    c.send({{"templates", templates_of(db, a.store_id, true)}, {"storeName", a.store["name"]}});
  });

  // ---- settings ----
  app.on("GET", R"(/api/cs/pengaturan/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    require(a, kSettingsRead);
    json hours = store_settings(a.store).value("jamBuka", json(nullptr));
    // An empty object for the opening hours counts as not set, the same as a missing one.
    c.send({{"config", config_of(db, a.store_id)},
            {"templates", templates_of(db, a.store_id, false)},
            {"jamBukaDiatur", hours.is_object() && !hours.empty()}});
  });
  // One route for the whole settings page, with intent choosing the action. Template mistakes a
  // user can correct come back as success false with a message, while malformed values and unknown
  // intents raise an ApiError.
  app.on("POST", R"(/api/cs/pengaturan/([^/]+))", [&app, &db](Ctx& c) {
    StoreAccess a = store_of_path(app, c);
    require(a, kSettingsWrite);
    std::string intent = c.str("intent");
    auto answer = [&](bool ok, const std::string& message) { c.send({{"success", ok}, {"message", message}}); };
    if (intent == "save-config") {
      json cfg = validated_config(c.body.is_object() ? c.body : json::object());
      // On conflict just the config column is replaced, so saving the settings does not move the
      // menu switch. The 0 applies to a store's first save.
      db.run("INSERT INTO cs_config(store_id, config, menu_enabled) VALUES (?,?,0) "
             "ON CONFLICT(store_id) DO UPDATE SET config = excluded.config",
             {a.store_id, cfg.dump()});
      return answer(true, "Pengaturan CS tersimpan");
    }
    if (intent == "toggle-cs") {
      if (!c.arg("menuEnabled").is_boolean()) throw ApiError(400, "menuEnabled harus benar/salah.", "VALIDATION");
      bool on = c.arg("menuEnabled").get<bool>();
      // The counterpart of save-config: an existing row keeps its config, and a store without a
      // row gets an empty one, which config_of reads as no settings.
      db.run("INSERT INTO cs_config(store_id, config, menu_enabled) VALUES (?,'{}',?) "
             "ON CONFLICT(store_id) DO UPDATE SET menu_enabled = excluded.menu_enabled",
             {a.store_id, on ? 1 : 0});
      return answer(true, on ? "CS WhatsApp diaktifkan" : "CS WhatsApp dinonaktifkan");
    }
    // Create and update share these checks, and an update writes all the fields. A shortcut left
    // out becomes NULL, so the page must send the complete template.
    if (intent == "template-create" || intent == "template-update") {
      std::string title = trim(c.str("title")), body = trim(c.str("body")), shortcut = trim(c.str("shortcut"));
      if (title.empty()) return answer(false, "Judul template wajib diisi.");
      if (body.empty()) return answer(false, "Isi pesan wajib diisi.");
      if (title.size() > 200 || body.size() > 4096 || shortcut.size() > 60) return answer(false, "Template terlalu panjang.");
      int64_t order = int_member(c.body, "sortOrder", 0, 0, 9999);
      // Off needs an explicit false. An update that leaves the field out switches the template on.
      bool active = !c.arg("active").is_boolean() || c.arg("active").get<bool>();
      json sc = shortcut.empty() ? json(nullptr) : json(shortcut);
      if (intent == "template-create") {
        db.run("INSERT INTO cs_templates(id, store_id, title, body, shortcut, sort_order, active) VALUES (?,?,?,?,?,?,?)",
               {uuid4(), a.store_id, title, body, sc, order, active ? 1 : 0});
        return answer(true, "Template ditambahkan");
      }
      // The store is part of the condition, so a template id of another store changes no row and
      // is reported as not found.
      if (db.run("UPDATE cs_templates SET title = ?, body = ?, shortcut = ?, sort_order = ?, active = ? WHERE id = ? AND store_id = ?",
                 {title, body, sc, order, active ? 1 : 0, c.str("id"), a.store_id}) == 0)
        return answer(false, "Template tidak ditemukan.");
      return answer(true, "Template diperbarui");
    }
    if (intent == "template-delete") {
      if (db.run("DELETE FROM cs_templates WHERE id = ? AND store_id = ?", {c.str("id"), a.store_id}) == 0)
        return answer(false, "Template tidak ditemukan.");
      return answer(true, "Template dihapus");
    }
    throw ApiError(400, "intent tidak dikenal.", "VALIDATION");
  });

  // What follows, the reset hook included, is registered just when test control is on; otherwise
  // these paths do not exist.
  if (!app.settings().test_control) return;

  // The phone scanning the QR: {storeId, number?}.
  app.on("POST", "/api/_test/cs/scan", [&db](Ctx& c) {
    std::string store_id = c.str("storeId");
    json s = db.one("SELECT status FROM cs_session WHERE store_id = ?", {store_id});
    // A scan is possible after connect and before the session is linked; a second scan gets the
    // 409.
    if (s.is_null() || s["status"] != "QR_PENDING") throw ApiError(409, "Tidak ada kode QR yang menunggu.", "NOT_PENDING");
    db.run("UPDATE cs_session SET status = 'CONNECTED', qr = NULL, linked_number = ? WHERE store_id = ?",
           {c.str("number", "6281234567890"), store_id});
    c.send(session_view(db, store_id));
  });
  // {storeId, diam}: the store's heartbeats are ignored (the gateway seems dead), and its liveness goes at once.
  app.on("POST", "/api/_test/cs/gateway", [&db](Ctx& c) {
    std::string store_id = c.str("storeId");
    bool diam = c.arg("diam").is_boolean() && c.arg("diam").get<bool>();
    {
      std::lock_guard lk(g_test.mu);
      g_test.silenced[store_id] = diam;
    }
    // Clearing the beat makes alive() false at once instead of after 10 s. Once diam is false
    // again, the next heartbeat brings the gateway back.
    if (diam) db.run("UPDATE cs_gateway SET beat_ms = NULL WHERE store_id = ?", {store_id});
    c.send({{"ok", true}});
  });
  // {stream?: ""|"silent"|"401", uploadTanpaUrl?}
  app.on("POST", "/api/_test/cs/kontrol", [](Ctx& c) {
    // Fields that are missing or of another type leave their switch as it was, so one can be set
    // without resetting the other.
    std::lock_guard lk(g_test.mu);
    if (c.arg("stream").is_string()) g_test.stream_mode = c.str("stream");
    if (c.arg("uploadTanpaUrl").is_boolean()) g_test.upload_without_url = c.arg("uploadTanpaUrl").get<bool>();
    c.send({{"ok", true}});
  });
  // A conversation of another channel, for the read-only old web chats: {storeId, channel, jid, name?, text}.
  app.on("POST", "/api/_test/cs/percakapan", [&db](Ctx& c) {
    std::string id = uuid4();
    // With the default channel WEB, the conversation can be read and closed, but reply and
    // link-customer refuse it. It starts with 0 unread, and no event is sent to open streams.
    db.run("INSERT INTO cs_conversations(id, store_id, channel, customer_jid, guest_name, status, unread_count, last_message_at) "
           "VALUES (?,?,?,?,?,?,0,?)",
           {id, c.str("storeId"), c.str("channel", "WEB"), c.str("jid"), c.arg("name"), c.str("status", "HANDOFF"), iso_now()});
    json conv = db.one("SELECT * FROM cs_conversations WHERE id = ?", {id});
    add_message(db, conv, "IN", c.str("text", "Halo"), nullptr, nullptr, nullptr);
    c.send({{"id", id}});
  });
  // Puts the switches back to normal between tests. It leaves the tables alone, so a gateway whose
  // beat was cleared stays offline until its next heartbeat.
  app.reset_hooks.push_back([] {
    std::lock_guard lk(g_test.mu);
    g_test.silenced.clear();
    g_test.stream_mode.clear();
    g_test.upload_without_url = false;
  });
}

}  // namespace qiro
