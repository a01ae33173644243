// Attendance end to end against a running qiro: the manager's settings with their bounds, kiosk PINs (hashed,
// locked after five wrong tries), punches with photo, location and state checks, and the member's own check-in.
#include <gtest/gtest.h>

#include <algorithm>

#include <sqlite3.h>

#include "api.h"

using namespace qiro::test;

namespace {

// One store with an owner and a single KASIR member, budi, who does the punching. Once pair has
// run, token identifies the kiosk terminal, not a person.
struct Absen {
  Api api;
  std::string owner, kasir, store, token;
  httplib::Headers h;

  Absen() {
    // budi's birth date is needed by the PIN test, which expects PINs made from it to be refused.
    auto s = api.seed({{"users", {{{"email", "o@absen.id"}, {"password", "pemilik-123"}, {"name", "Pemilik"}},
                                  {{"email", "budi@absen.id"}, {"password", "kasir-1234"}, {"name", "Budi"},
                                   {"username", "budi"}, {"tgllahir", "1990-03-14"}}}},
                       {"stores", {{{"name", "Toko Absen"}, {"owner", "o@absen.id"},
                                    {"members", {{{"email", "budi@absen.id"}, {"role", "KASIR"}}}}}}}});
    owner = s["users"][0]["token"];
    kasir = s["users"][1]["token"];
    store = s["stores"][0]["id"];
    h = {{"x-store-id", store}};
  }
  Answer terminals(const json& body, const std::string& who = "") const {
    return api.post("/api/mobile/settings/attendance-terminals", body, who.empty() ? owner : who, h);
  }
  Answer shifts(const json& body, const std::string& who = "") const {
    return api.post("/api/mobile/settings/shifts", body, who.empty() ? owner : who, h);
  }
  // Creates and pairs a terminal; keeps its token.
  void pair(const std::string& mode = "OFF") {
    // Pairing takes two steps: the owner creates the terminal and gets a code, then the device
    // trades the code for its token. An ASSERT that fails here leaves only this helper, so the
    // test would go on with an empty token.
    auto made = terminals({{"intent", "terminal-create"}, {"label", "Tablet depan"}, {"locationMode", mode}});
    ASSERT_EQ(made.status, 200) << made.body.dump();
    auto p = api.post("/api/mobile/kiosk/pair", {{"code", made.body["kode"]}, {"deviceId", "dev-1"}, {"deviceLabel", "Tablet"}});
    ASSERT_EQ(p.status, 200) << p.body.dump();
    token = p.body["token"];
  }
  // Returns the raw result, which is empty when the server gave no answer. A caller must test it,
  // or pass it to code_of, before reading from it.
  httplib::Result punch(httplib::MultipartFormDataItems form) const {
    httplib::Client cli("127.0.0.1", api.q.port);
    cli.set_read_timeout(20);
    return cli.Post("/api/mobile/kiosk/punch", {{"x-terminal-token", token}}, form);
  }
  // Leaves an empty argument out of the form altogether, so the server sees a missing field and
  // not a blank one. The user is sent as BUDI, so each punch also relies on the name matching in
  // any case.
  httplib::Result punch(const std::string& pin, const std::string& expected = "", const std::string& photo = "",
                        const std::string& lat = "", const std::string& lon = "") const {
    httplib::MultipartFormDataItems form{{"userId", "BUDI", "", ""}, {"pin", pin, "", ""}};
    if (!expected.empty()) form.push_back({"expectedNext", expected, "", ""});
    // The comma operator keeps both fields under the one condition, so latitude and longitude are
    // sent together or not at all.
    if (!lat.empty()) form.push_back({"latitude", lat, "", ""}), form.push_back({"longitude", lon, "", ""});
    if (!photo.empty()) form.push_back({"photo", photo, "foto.jpg", "image/jpeg"});
    return punch(form);
  }
  void settings(const json& set) const {
    ASSERT_EQ(api.post("/api/_test/store-settings", {{"storeId", store}, {"set", set}}).status, 200);
  }
  json rows() const { return api.get("/api/_test/attendance?storeId=" + store).body; }
};

// Boils a response down to one comparable string: its code if it has one, otherwise the HTTP
// status, so a successful punch reads as "200" in a failure message.
std::string code_of(const httplib::Result& r) {
  if (!r) return "no answer";
  // With exceptions turned off, a body that isn't JSON gives a discarded value. is_object is then
  // false and the status is used instead.
  auto j = json::parse(r->body, nullptr, false);
  return j.is_object() && j.contains("code") ? j["code"].get<std::string>() : std::to_string(r->status);
}

// Starts like a JPEG and is filler after that. The punch route accepts it as a photo, so this is
// enough for these tests, though no viewer could show it.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x');

}  // namespace

TEST(Attendance, PinRulesRefuseGuessablePinsAndStoreOnlyAHash) {
  Absen a;
  // The refused PINs are, in order, too short, too long, not all digits, one digit repeated,
  // rising, falling, and the birth date 1990-03-14 written as DDMMYY and as YYMMDD. Only 120845
  // passes.
  struct Case {
    const char* pin;
    int status;
  } cases[] = {{"12345", 400},  {"1234567", 400}, {"12a456", 400}, {"777777", 400}, {"123456", 400},
               {"987654", 400}, {"140390", 400},  {"900314", 400}, {"120845", 200}};
  for (const auto& c : cases) {
    auto r = a.terminals({{"intent", "pin-set"}, {"userId", "budi"}, {"pin", c.pin}});
    EXPECT_EQ(r.status, c.status) << c.pin << " " << r.body.dump();
    if (c.status == 400) EXPECT_NE(r.body["message"].get<std::string>().find("tidak berulang/berurutan/tanggal lahir"), std::string::npos);
  }
  auto list = a.api.get("/api/mobile/settings/attendance-terminals", a.owner, a.h).body;
  // Stays false when budi isn't listed at all, so a missing entry fails the test just as an
  // inactive or locked PIN does.
  bool found = false;
  for (const auto& k : list["karyawan"])
    if (k["userId"] == "budi") found = k["pinAktif"] == true && k["terkunciSampai"].is_null();
  EXPECT_TRUE(found) << list.dump();
  // The PIN never lies in the database in the clear.
  sqlite3* db = nullptr;
  // Reads the running server's own database file, because what is stored for a PIN can't be seen
  // through the settings route used above.
  ASSERT_EQ(sqlite3_open((a.api.q.data_dir() / "qiro.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT pin_hash FROM attendance_pins", -1, &st, nullptr), SQLITE_OK);
  // Only one PIN was accepted above, so the first row is the one for 120845.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  EXPECT_EQ(hash.find("120845"), std::string::npos);
  // An encoded Argon2 hash begins with the name of its variant, so the prefix shows which
  // algorithm was used.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  // The statement has to be finalized first: sqlite3_close refuses to close a connection that
  // still has one open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  // A cashier may not set PINs.
  EXPECT_EQ(a.terminals({{"intent", "pin-set"}, {"userId", "budi"}, {"pin", "120845"}}, a.kasir).status, 403);
}

TEST(Attendance, FiveWrongPinsLockAndSettingThePinUnlocks) {
  Absen a;
  a.pair();
  ASSERT_EQ(a.terminals({{"intent", "pin-set"}, {"userId", "budi"}, {"pin", "120845"}}).status, 200);
  // Four wrong tries are still answered as wrong. The fifth, below, is the one that locks and
  // already reports it.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(code_of(a.punch("000001")), "PIN_WRONG");
  EXPECT_EQ(code_of(a.punch("000001")), "PIN_LOCKED");
  EXPECT_EQ(code_of(a.punch("120845")), "PIN_LOCKED");  // the right PIN too, while locked
  auto list = a.api.get("/api/mobile/settings/attendance-terminals", a.owner, a.h).body;
  for (const auto& k : list["karyawan"])
    if (k["userId"] == "budi") EXPECT_TRUE(k["terkunciSampai"].is_string());
  // Setting the same PIN again is enough to lift the lock; the manager needn't choose a new one.
  ASSERT_EQ(a.terminals({{"intent", "pin-set"}, {"userId", "budi"}, {"pin", "120845"}}).status, 200);
  auto ok = a.punch("120845", "IN");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200) << ok->body;
  EXPECT_EQ(json::parse(ok->body)["arah"], "IN");
}

TEST(Attendance, PunchRefusalsByCode) {
  Absen a;
  // ENFORCE makes the terminal insist on a location. The calls below then satisfy one check after
  // another, so each refusal shows the next check in line.
  a.pair("ENFORCE");
  ASSERT_EQ(a.terminals({{"intent", "pin-set"}, {"userId", "budi"}, {"pin", "120845"}}).status, 200);
  ASSERT_EQ(a.shifts({{"intent", "save_geofence"}, {"latitude", -6.2}, {"longitude", 106.8}, {"radiusM", 100}}).status, 200);
  EXPECT_EQ(code_of(a.punch("120845", "IN")), "LOCATION_REQUIRED");
  EXPECT_EQ(code_of(a.punch("120845", "IN", "", "-6.21", "106.8")), "OUTSIDE_GEOFENCE");  // about 1.1 km away
  a.settings({{"fotoWajibAbsen", true}});
  // The location is now the centre of the geofence, so the missing photo is all that is left to
  // refuse.
  EXPECT_EQ(code_of(a.punch("120845", "IN", "", "-6.2", "106.8")), "PHOTO_REQUIRED");
  EXPECT_EQ(code_of(a.punch("120845", "IN", "GIF89a-not-a-jpeg", "-6.2", "106.8")), "PHOTO_INVALID");
  // Still begins like a JPEG but is 2 MiB (2,097,152 bytes) longer than the accepted photo, so it
  // passes the format check and fails on size.
  EXPECT_EQ(code_of(a.punch("120845", "IN", kJpeg + std::string(2u << 20, 'x'), "-6.2", "106.8")), "PHOTO_TOO_LARGE");
  // budi has no open session, so the next punch would be IN. The client expected OUT, which means
  // its screen is out of date.
  EXPECT_EQ(code_of(a.punch("120845", "OUT", kJpeg, "-6.2", "106.8")), "STATE_CHANGED");
  // 0.0005 degrees of latitude is about 56 m, within the 100 m radius.
  auto ok = a.punch("120845", "IN", kJpeg, "-6.2005", "106.8");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->status, 200) << ok->body;
  // A retry of the same punch is refused rather than recorded twice.
  EXPECT_EQ(code_of(a.punch("120845", "IN", kJpeg, "-6.2", "106.8")), "DOUBLE_PUNCH");
  // One row in all: neither the refusals before the good punch nor the repeat after it left
  // anything behind.
  json rows = a.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["photo_file_jpeg"], true);
  // One degree of latitude is about 111.2 km, so 0.0005 degrees gives 55.6 m. The 1 m margin
  // allows for a slightly different earth radius.
  EXPECT_NEAR(rows[0]["distance_m"].get<double>(), 55.6, 1.0);
  a.settings({{"ujiTerminalDijeda", true}});
  // This punch sends neither location nor photo, yet the pause is what gets reported, so it is
  // checked before both.
  EXPECT_EQ(code_of(a.punch("120845", "OUT")), "TERMINAL_PAUSED");
  // The pause is lifted in the same call, so that the store lock alone explains the next refusal.
  a.settings({{"ujiTerminalDijeda", false}, {"ujiTokoTerkunci", "Langganan toko berakhir."}});
  EXPECT_EQ(code_of(a.punch("120845", "OUT")), "STORE_LOCKED");
  // The status route still answers while the store is locked, so the kiosk can show the reason.
  auto st = a.api.get("/api/mobile/kiosk/status", "", {{"x-terminal-token", a.token}});
  EXPECT_EQ(st.body["storeLockedMessage"], "Langganan toko berakhir.");
}

TEST(Attendance, IdentifyByUsernameOrEmailAnyCaseAndCheckOutAfterAMinute) {
  Absen a;
  a.pair();
  ASSERT_EQ(a.terminals({{"intent", "pin-set"}, {"userId", "budi"}, {"pin", "120845"}}).status, 200);
  for (const char* code : {"Budi", "BUDI@absen.id"}) {
    auto r = a.api.post("/api/mobile/kiosk/identify", {{"userId", code}}, "", {{"x-terminal-token", a.token}});
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["userId"], "budi");
    EXPECT_EQ(r.body["pinAktif"], true);
    EXPECT_EQ(r.body["next"], "IN");
  }
  // One letter longer than the owner's real address: the whole address has to match, not just its
  // beginning.
  EXPECT_EQ(a.api.post("/api/mobile/kiosk/identify", {{"userId", "o@absen.idx"}}, "", {{"x-terminal-token", a.token}}).status, 404);
  ASSERT_EQ(a.punch("120845", "IN")->status, 200);
  // Moves the recorded punch 61 seconds into the past, beyond the minute in which a second punch
  // counts as a double, so the test needn't wait.
  ASSERT_EQ(a.api.post("/api/_test/attendance-age", {{"storeId", a.store}, {"ms", 61'000}}).status, 200);
  auto who = a.api.post("/api/mobile/kiosk/identify", {{"userId", "budi"}}, "", {{"x-terminal-token", a.token}});
  EXPECT_EQ(who.body["next"], "OUT");
  EXPECT_TRUE(who.body["sejak"].is_string());
  auto out = a.punch("120845", "OUT");
  ASSERT_EQ(out->status, 200) << out->body;
  json j = json::parse(out->body);
  EXPECT_EQ(j["arah"], "OUT");
  EXPECT_TRUE(j["masuk"].is_string());
}

TEST(Attendance, ShiftBoundsAndTheSwitchDriveTheMenus) {
  Absen a;
  // Hours and minutes are checked for range as well as form. A shift from 22:00 to 06:00 is valid
  // although it ends before it starts, since it runs past midnight.
  struct Case {
    const char* start;
    const char* end;
    int status;
  } cases[] = {{"25:00", "16:00", 400}, {"8", "16:00", 400}, {"08:60", "16:00", 400}, {"08:00", "16:00", 200}, {"22:00", "06:00", 200}};
  for (const auto& c : cases)
    EXPECT_EQ(a.shifts({{"intent", "create_shift"}, {"name", "Pagi"}, {"startTime", c.start}, {"endTime", c.end}}).status, c.status)
        << c.start;
  auto bad = a.shifts({{"intent", "save_geofence"}, {"latitude", -6.2}, {"longitude", 106.8}, {"radiusM", 9}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body["message"], "Radius minimal 10 m.");
  EXPECT_EQ(a.api.get("/api/mobile/settings/shifts", a.kasir, a.h).status, 403);
  auto got = a.api.get("/api/mobile/settings/shifts", a.owner, a.h).body;
  // On while eksplisit is null: attendance is enabled by default until someone sets the switch.
  EXPECT_EQ(got["absensi"], json({{"aktif", true}, {"eksplisit", nullptr}}));
  // Of the five attempts above only the last two were valid, and the shared name Pagi didn't stop
  // the second.
  ASSERT_EQ(got["shifts"].size(), 2u);
  // Switched off: the member's menus hide it and their own attendance is refused.
  ASSERT_EQ(a.shifts({{"intent", "set_absensi"}, {"aktif", false}}).status, 200);
  EXPECT_EQ(a.api.get("/api/mobile/admin/meta", a.kasir, a.h).body["submenus"]["reports.attendance"], false);
  EXPECT_EQ(a.api.get("/api/mobile/attendance", a.kasir, a.h).status, 403);
  ASSERT_EQ(a.shifts({{"intent", "set_absensi"}, {"aktif", true}}).status, 200);
  // When attendance is on the key is missing, not true: the menu list mentions this entry only to
  // hide it.
  EXPECT_FALSE(a.api.get("/api/mobile/admin/meta", a.kasir, a.h).body["submenus"].contains("reports.attendance"));
  // Deleting a shift leaves its schedule rows without a shift.
  std::string sid = got["shifts"][0]["id"];
  // The shift has to be assigned before it is deleted, so that there is a schedule row to outlive
  // it.
  ASSERT_EQ(a.shifts({{"intent", "assign_shift"}, {"userId", "budi"}, {"shiftId", sid}, {"date", "2026-12-20"}}).status, 200);
  ASSERT_EQ(a.shifts({{"intent", "delete_shift"}, {"id", sid}}).status, 200);
  auto after = a.api.get("/api/mobile/settings/shifts", a.owner, a.h).body;
  ASSERT_EQ(after["schedules"].size(), 1u);
  EXPECT_TRUE(after["schedules"][0]["shiftId"].is_null());
  EXPECT_EQ(after["schedules"][0]["userNama"], "Budi");
}

TEST(Attendance, OwnCheckInWithAndWithoutGeofenceAndAForgottenSession) {
  Absen a;
  ASSERT_EQ(a.shifts({{"intent", "set_absensi"}, {"aktif", true}}).status, 200);
  auto st = a.api.get("/api/mobile/attendance", a.kasir, a.h);
  ASSERT_EQ(st.status, 200);
  // Compares the whole body, so a fresh member has no session, nothing forgotten and a geofence
  // that is not configured.
  EXPECT_EQ(st.body, json({{"active", nullptr}, {"lupaPulang", false}, {"geofence", {{"configured", false}, {"radiusM", nullptr}}}}));
  ASSERT_EQ(a.api.post("/api/mobile/attendance", {{"action", "check-in"}}, a.kasir, a.h).status, 200);
  EXPECT_EQ(a.api.post("/api/mobile/attendance", {{"action", "check-in"}}, a.kasir, a.h).status, 409);
  // Left open from two days ago: forgotten, closed at 23:59 WIB of that day by the next check-in.
  ASSERT_EQ(a.api.post("/api/_test/attendance-age", {{"storeId", a.store}, {"ms", 2 * 86'400'000LL}}).status, 200);
  // After two days the session no longer counts as active but is reported as forgotten, and that
  // is what lets the member check in again.
  st = a.api.get("/api/mobile/attendance", a.kasir, a.h);
  EXPECT_TRUE(st.body["active"].is_null());
  EXPECT_EQ(st.body["lupaPulang"], true);
  ASSERT_EQ(a.shifts({{"intent", "save_geofence"}, {"latitude", -6.2}, {"longitude", 106.8}, {"radiusM", 50}}).status, 200);
  EXPECT_EQ(a.api.post("/api/mobile/attendance", {{"action", "check-in"}}, a.kasir, a.h).body["code"], "LOCATION_REQUIRED");
  // 0.001 degrees of latitude is about 111 m, outside the 50 m radius. The 0.0001 degrees used
  // below is about 11 m and inside it.
  EXPECT_EQ(a.api.post("/api/mobile/attendance", {{"action", "check-in"}, {"latitude", -6.201}, {"longitude", 106.8}}, a.kasir, a.h)
                .body["code"],
            "OUTSIDE_GEOFENCE");
  auto in = a.api.post("/api/mobile/attendance", {{"action", "check-in"}, {"latitude", -6.2001}, {"longitude", 106.8}}, a.kasir, a.h);
  ASSERT_EQ(in.status, 200) << in.body.dump();
  EXPECT_EQ(in.body["sesiLupaDitutup"], true);
  json rows = a.rows();
  // The older, forgotten session comes first and the new check-in second.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["auto_closed"], 1);
  // WIB is seven hours ahead of UTC. Adding 7 * 3600'000 ms before taking the remainder by one day
  // gives the time of day there; 23:59 is 1439 minutes, or 86,340,000 ms.
  int64_t in_ms = rows[0]["check_in_ms"], out_ms = rows[0]["check_out_ms"];
  // 23:59 WIB, or the check-in itself when the test ran in the last minute before midnight WIB.
  EXPECT_EQ((out_ms + 7 * 3600'000LL) % 86'400'000LL, std::max((23 * 60 + 59) * 60'000LL, (in_ms + 7 * 3600'000LL) % 86'400'000LL));
  // Dividing the shifted times by the length of a day gives the WIB day number, so the session
  // must be closed on the day it began, not on the day of the new check-in.
  EXPECT_EQ((in_ms + 7 * 3600'000LL) / 86'400'000LL, (out_ms + 7 * 3600'000LL) / 86'400'000LL);
  auto out = a.api.post("/api/mobile/attendance", {{"action", "check-out"}}, a.kasir, a.h);
  EXPECT_EQ(out.status, 200);
  // The duration is that of the new session, a moment long; the forgotten one adds nothing to it.
  EXPECT_EQ(out.body["message"], "Check-out berhasil. Durasi kerja 0j 0m.");
}

TEST(Attendance, KioskExitRefusesAfterFiveWrongCredentials) {
  Absen a;
  a.pair();
  // The exit call is identified by the terminal's token. The owner proves who they are with the
  // username and password in the body, without a login token.
  httplib::Headers t{{"x-terminal-token", a.token}};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(a.api.post("/api/mobile/kiosk/exit", {{"username", "o@absen.id"}, {"password", "salah"}}, "", t).status, 401);
  // The password is right this time. The 429 instead of a success shows that the count of failures
  // is checked first and blocks even valid credentials.
  EXPECT_EQ(a.api.post("/api/mobile/kiosk/exit", {{"username", "o@absen.id"}, {"password", "pemilik-123"}}, "", t).status, 429);
}
