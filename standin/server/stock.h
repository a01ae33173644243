#pragma once
#include <string>
#include <vector>

#include "app.h"

namespace qiro {

// One line of a stock-in note: product code and name, quantity stored at the product's scale, and its lot.
struct StockInLine {
  std::string kode;
  std::string nama;
  int64_t qty = 0;
  std::string batch = "";    // empty: the server makes one
  std::string expired = "";  // yyyy-MM-dd or empty
};

// Records a stock-in note (SM<yymm><n>) of the lines inside the caller's transaction: moves the stock,
// writes the lots and the note; answers the note number.
std::string record_opening_stock(Db& db, const std::string& store_id, const std::string& user_id,
                                 const std::vector<StockInLine>& lines, const std::string& supplier = "");

}  // namespace qiro
