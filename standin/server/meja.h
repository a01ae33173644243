#pragma once
#include "app.h"

namespace qiro {

// Table service: open bills per table or take-away order, rounds to the kitchen, station tickets for the
// print hub, pre-bill figures and charges. Every route lives under /api/mobile/pos/meja.
void install_meja_routes(App& app);

// A change to the store's tables or areas made elsewhere: the board's version moves, so every device reads it anew.
void meja_papan_berubah(Db& db, const std::string& store_id);

// The store's table layout from a fixture: {area: [{id?, nama}], meja: [{id?, kode, area}], stasiun: [{id?, nama,
// bawaan?}], peta: {kategori: stasiun nama}}. Areas and stations are named by `nama`; ids are made when missing.
void seed_meja(Db& db, const std::string& store_id, const json& layout);

// The restaurant demo ("Demo Resto", table mode on, two areas, twelve tables, stations Dapur and Bar, a menu
// with options) and a second restaurant without stations, both owned by resto@kovra.local (made with
// `password` when missing), a KASIR waiter added. Answers whether the owner was made now.
bool seed_demo_resto(Db& db, const std::string& password);
inline constexpr const char* kDemoRestoEmail = "resto@kovra.local";

}  // namespace qiro
