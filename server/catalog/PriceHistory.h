#pragma once
// The price history of a catalog: what an import carries over from the
// catalog it replaces, and the demo catalog's made-up half year.

#include <cstdint>
#include <vector>

#include "CatalogRows.h"

// A day is kept this long; older changes are dropped, all but the one in
// effect when the kept span begins.
inline constexpr std::int64_t kPriceHistorySeconds = 366LL * 24 * 3600;

// The history of the items of `items` at `now`: `old` (of the replaced
// catalog) for the items still there, plus the price of each one whose price
// differs from the last it had, or that had none. Sorted by num_iid, then
// time; times of one item strictly increase.
std::vector<TPriceRow> CarriedPriceHistory(const std::vector<TPriceRow>& old,
                                           const std::vector<TItemRow>& items, std::int64_t now);

// A deterministic history of 180 days up to `now` for every item: a few
// changes at Beijing midnights, ending at the item's own price.
std::vector<TPriceRow> DemoPriceHistory(const std::vector<TItemRow>& items, std::int64_t now);
