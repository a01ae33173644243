// Wire quantities: integers at scale 1, decimal text at finer scales, exact in both directions.
#include <gtest/gtest.h>

#include "app.h"
#include "catalog.h"

using qiro::json;

// Tables of wire values run through qty_from_wire, which yields an integer count of 1/scale units
// or throws ApiError, and the results of qty_to_wire are checked directly and then read back. For
// example "25.5" at scale 1000 becomes 25500.
TEST(Quantity, ReadsWireFormsExactly) {
  struct Case {
    json wire;
    int64_t scale;
    int64_t scaled;
  };
  const Case ok[] = {
      {3, 1, 3},         {"3", 1, 3},          {"1.5", 10, 15},     {"1,5", 10, 15},  {"0.25", 100, 25},
      {"25.5", 1000, 25500}, {"0.001", 1000, 1}, {"2.50", 10, 25},    {"-1.5", 10, -15}, {".5", 10, 5},
      {2, 1000, 2000},   {1.5, 10, 15},        {"10.000", 1, 10},
  };
  for (const auto& c : ok) EXPECT_EQ(qiro::qty_from_wire(c.wire, c.scale), c.scaled) << c.wire.dump() << " @" << c.scale;

  // Refusal covers digits finer than the scale, such as 1.55 at scale 10, and also size:
  // 9999999999999 fits an int64_t but is still rejected.
  const Case refused[] = {
      {"1.5", 1, 0}, {"0.0001", 1000, 0}, {"abc", 10, 0}, {"", 10, 0},        {"1.2.3", 100, 0},
      {nullptr, 1, 0}, {true, 1, 0},      {1.55, 10, 0},  {"1e3", 1000, 0}, {"9999999999999", 1, 0},
  };
  for (const auto& c : refused)
    EXPECT_THROW(qiro::qty_from_wire(c.wire, c.scale), qiro::ApiError) << c.wire.dump() << " @" << c.scale;
}

TEST(Quantity, WritesWireForms) {
  EXPECT_EQ(qiro::qty_to_wire(7, 1), json(7));
  EXPECT_EQ(qiro::qty_to_wire(15, 10), json("1.5"));
  EXPECT_EQ(qiro::qty_to_wire(20, 10), json("2"));
  EXPECT_EQ(qiro::qty_to_wire(25500, 1000), json("25.5"));
  EXPECT_EQ(qiro::qty_to_wire(1, 1000), json("0.001"));
  EXPECT_EQ(qiro::qty_to_wire(-15, 10), json("-1.5"));
  // At scale 100, -42 is -0.42, so the sign must survive a whole part of zero.
  for (int64_t scale : {10, 100, 1000})
    for (int64_t v : {0LL, 1LL, 9LL, 10LL, 1234567LL, -42LL})
      EXPECT_EQ(qiro::qty_from_wire(qiro::qty_to_wire(v, scale), scale), v) << v << " @" << scale;
}
