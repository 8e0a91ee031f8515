#pragma once
// taobao/item_prices.php?num_iid=&days=: an item's price over the last
// `days` days (1 to 365), signed over num_iid and days: the price in effect
// when the span begins, then every change in it, each with its Beijing date
// ("2026-12-01") and the price in yuan ("12.50").

#include <cstdint>
#include <functional>
#include <string>

#include "Catalog.h"
#include "QueryString.h"

class TItemPricesScript {
public:
    static constexpr std::int64_t kMaxDays = 365;
    using TClock = std::function<std::int64_t()>;

    // `clock` gives the time the span ends (Unix seconds); the system's when
    // not given.
    explicit TItemPricesScript(const TCatalog& catalog, TClock clock = {});
    std::string Reply(const TQueryString& query) const;

private:
    const TCatalog& catalog_;
    TClock clock_;
};
