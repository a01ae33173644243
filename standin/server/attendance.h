#pragma once
#include "app.h"
#include "auth.h"

namespace qiro {

// Attendance: work shifts, the schedule, the store's geofence and switch (the manager's settings), staff PINs
// for the kiosk (only an Argon2id hash is kept), punches from a terminal and a member's own check-in.
void ensure_attendance_tables(Db& db);
void install_attendance_routes(App& app);

// Whether attendance is on for the store: the manager's explicit choice, else whether it has any shift,
// schedule or attendance record.
bool attendance_active(Db& db, const json& store_row);

// {pinAktif, terkunciSampai} of a member's kiosk PIN.
json pin_state(Db& db, const std::string& store_id, const std::string& user_id);
// Sets a member's PIN (refused with 400 and the rule as message) and unlocks it; removes it.
void set_pin(Db& db, const std::string& store_id, const json& user_row, const std::string& pin);
void remove_pin(Db& db, const std::string& store_id, const std::string& user_id);
bool geofence_configured(Db& db, const std::string& store_id);

// The kiosk's own routes on a terminal's token (identify, punch); `terminal_of_request` answers the terminal row
// or throws the dead-terminal error.
void install_kiosk_punch_routes(App& app, std::function<json(Ctx&)> terminal_of_request);

}  // namespace qiro
