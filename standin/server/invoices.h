#pragma once
#include <string>

#include "app.h"

namespace qiro {

// True when a retail invoice of the customer still has something left to pay (a customer with receivables
// cannot be deleted).
bool customer_has_receivable(Db& db, const std::string& store_id, const std::string& kode);

// The demo store's open invoice: Warung Sejahtera owes the rest of ten packs of instant noodles.
void seed_demo_invoice(Db& db, const std::string& store_id, const std::string& owner_id);

// Credit sales: the invoice form's data (GET /api/mobile/invoices), issuing (POST, stock deducted; a salesman
// load moves the stock into his consigned stock), the list and its instalments, one delivery note per invoice,
// and the loyalty cost report (GET /api/mobile/loyalitas).
void install_invoice_routes(App& app);

}  // namespace qiro
