#pragma once
#include <functional>
#include <set>

#include "app.h"
#include "auth.h"

namespace qiro {

// A counter sale may use a price other than the line's general price (`harga` differs from `harga_asli`)
// only with "pos.new:price_override", and any discount (line or bill) only with "pos.new:discount": the
// pages hide those controls, the server refuses them with 403 when they come anyway.
void require_sale_rights(const StoreAccess& a, const json& sale);

// A line's discount in rupiah: its percent of the gross (halves upwards), else its rupiah amount per unit
// times the quantity (`per_unit_total`).
int64_t line_discount(const json& item, int64_t gross, const std::function<int64_t(int64_t)>& per_unit_total);

// A sale that names a prescription (`noResep`) redeems it: the prescribed items it sold are taken off what
// remains; an unknown or fully redeemed prescription refuses the sale (400).
void redeem_prescription(Db& db, const StoreAccess& a, const json& sale);

// The products that the store's menu options link to (their `kodeBarang`).
std::set<std::string> option_products(const json& store_row);

// Sales history (goods and services), the loyalty offer and the open prescriptions.
void install_selling_routes(App& app);

}  // namespace qiro
