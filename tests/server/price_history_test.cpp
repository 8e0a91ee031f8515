// The price history: what an import carries over, the demo's half year, and
// taobao/item_prices.php over a catalog with a history.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Catalog.h"
#include "CatalogSeeder.h"
#include "ItemPricesScript.h"
#include "PriceHistory.h"
#include "QueryString.h"
#include "ServerFixture.h"

namespace {

// Seconds in one day, used both to step timestamps back and to check that a timestamp falls on a
// Beijing midnight.
constexpr std::int64_t kDay = 24 * 3600;
// 2025-12-11 12:00 Beijing time.
constexpr std::int64_t kNow = 1765425600;

// Builds an item row with only the id and price set, the two fields the cases vary.
TItemRow Item(std::int64_t id, std::int64_t price)
{
    TItemRow r;
    r.num_iid = id;
    r.price = price;
    return r;
}

} // namespace

// gtest uses this to print each row as {id, time, price} when a comparison of row vectors fails.
void PrintTo(const TPriceRow& r, std::ostream* os)
{
    *os << "{" << r.num_iid << ", " << r.time << ", " << r.price << "}";
}

// Each case gives the stored history, the imported items and the history expected at kNow, ordered
// by id and then by time. For example, "changed price appended" keeps {1, t, 100} and adds {1,
// kNow, 90} because the imported price differs from the last stored one.
TEST(PriceHistory, AnImportCarriesTheOldHistoryAndAddsOnlyChanges)
{
    // Ten days back, well inside the one-year window.
    const std::int64_t t = kNow - 10 * kDay;
    // The window is read from the library constant, so the "older than a year" case follows it. In
    // that case the 200 row, set nine days before the 300 row's successor, is the one in effect at
    // kNow - year, so it stays and the 300 row goes.
    const std::int64_t year = kPriceHistorySeconds;
    struct TCase {
        const char* what;
        std::vector<TPriceRow> old;
        std::vector<TItemRow> items;
        std::vector<TPriceRow> want;
    } cases[] = {
        {"first import: one row each, by id", {}, {Item(2, 500), Item(1, 100)},
         {{1, kNow, 100}, {2, kNow, 500}}},
        {"same price: nothing added", {{1, t, 100}}, {Item(1, 100)}, {{1, t, 100}}},
        {"changed price appended", {{1, t, 100}}, {Item(1, 90)}, {{1, t, 100}, {1, kNow, 90}}},
        {"an item that is gone loses its history", {{1, t, 100}, {3, t, 7}}, {Item(1, 100)}, {{1, t, 100}}},
        {"two imports in one second: the later price holds", {{1, t, 100}, {1, kNow, 90}}, {Item(1, 80)},
         {{1, t, 100}, {1, kNow, 80}}},
        {"back to the price of the day before", {{1, t, 100}, {1, kNow, 90}}, {Item(1, 100)},
         {{1, t, 100}, {1, kNow, 100}}},
        {"rows from a clock ahead are dropped", {{1, t, 100}, {1, kNow + 5, 1}}, {Item(1, 100)},
         {{1, t, 100}}},
        {"older than a year: only the price in effect a year ago stays",
         {{1, kNow - year - 9 * kDay, 300}, {1, kNow - year - 2 * kDay, 200}, {1, t, 100}},
         {Item(1, 100)}, {{1, kNow - year - 2 * kDay, 200}, {1, t, 100}}},
        {"a repeated id gets one history", {}, {Item(4, 10), Item(4, 10)}, {{4, kNow, 10}}},
    };
    // The case name goes into the failure message so a failing case can be told from the others.
    for (const auto& c : cases)
        EXPECT_EQ(CarriedPriceHistory(c.old, c.items, kNow), c.want) << c.what;
}

TEST(PriceHistory, TheDemoHasHalfAYearEndingAtEachItemsPrice)
{
    const auto rows = TCatalogSeeder().Generate();
    const auto history = DemoPriceHistory(rows.items, kNow);
    // Two runs over the same items and clock must give equal histories.
    EXPECT_EQ(history, DemoPriceHistory(rows.items, kNow)) << "deterministic";
    // The catalog is built from a copy of the seeded rows with the demo history as its prices,
    // inside a lambda that runs at once so the catalog can stay const.
    const TCatalog catalog([&] {
        auto r = rows;
        r.prices = history;
        return r;
    }());
    std::size_t changed = 0;
    for (std::uint32_t i = 0; i < catalog.Items().size(); ++i) {
        const auto p = catalog.Prices(i);
        ASSERT_FALSE(p.empty());
        const auto& item = catalog.Items()[i];
        // The first row at a Beijing midnight 180 days back, the last today's price.
        EXPECT_EQ((p.front().time + 8 * 3600) % kDay, 0);
        EXPECT_GT(p.front().time, kNow - 181 * kDay);
        EXPECT_LE(p.front().time, kNow - 180 * kDay);
        EXPECT_EQ(p.back().price, item.row.price) << item.row.num_iid;
        EXPECT_LE(p.back().time, kNow);
        // Times strictly rise and no row repeats the price of the row before it, so each row is a
        // real change.
        for (std::size_t k = 1; k < p.size(); ++k) {
            EXPECT_LT(p[k - 1].time, p[k].time);
            EXPECT_NE(p[k - 1].price, p[k].price);
        }
        // More than two rows means the price moved at least twice after the first row.
        changed += p.size() > 2;
    }
    // More than a quarter of the items must change this often, so the demo is not mostly flat.
    EXPECT_GT(changed, catalog.Items().size() / 4);
}

TEST(PriceHistory, TheScriptAnswersSignedBoundedQueriesWithTheSpansPrices)
{
    TCatalogRows rows = TCatalogSeeder().Generate();
    const std::int64_t id = rows.items[0].num_iid;
    // Twelve hours before kNow.
    const std::int64_t midnight = kNow - 12 * 3600; // 2025-12-11 00:00 Beijing time
    // Rows at 2025-11-01, 11-21 and 12-06, plus one a day in the future that no reply may show.
    rows.prices = {{id, midnight - 40 * kDay, 1500}, {id, midnight - 20 * kDay, 1250},
                   {id, midnight - 5 * kDay, 1199}, {id, kNow + kDay, 1}};
    // The current price equals the last row that is not in the future.
    rows.items[0].price = 1199;
    const TCatalog catalog(rows);
    // The clock lambda pins the script's "now" to kNow.
    const TItemPricesScript script(catalog, [] { return kNow; });
    // The signature input is num_iid followed by days. With sign false, everything from "&sign="
    // onward is cut off, leaving an unsigned query.
    auto reply = [&](const std::string& num_iid, const std::string& days, bool sign = true) {
        TQueryString q;
        std::string query = SignedQuery({{"num_iid", num_iid}, {"days", days}}, num_iid + days);
        if (!sign)
            query = query.substr(0, query.find("&sign="));
        q.Parse(query);
        return script.Reply(q);
    };
    const std::string id_ = std::to_string(id);
    const std::string p = "<price><date>";
    // Thirty days back from 2025-12-11 is 11-11. The price in effect then (1500 fen, set 11-01) is
    // listed under the span's first date, then each change follows in yuan with two decimals. The
    // closing tag right after 11.99 shows the future row is left out.
    EXPECT_NE(reply(id_, "30").find("<num_iid>" + id_ + "</num_iid><prices>" + p +
                                    "2025-11-11</date><value>15.00</value></price>" + p +
                                    "2025-11-21</date><value>12.50</value></price>" + p +
                                    "2025-12-06</date><value>11.99</value></price></prices>"),
              std::string::npos)
        << reply(id_, "30");
    // A one-day span starts at 12-10, where 11.99 (set 12-06) is in effect, so it is the only row.
    EXPECT_NE(reply(id_, "1").find("<prices>" + p + "2025-12-10</date><value>11.99</value></price></prices>"),
              std::string::npos)
        << reply(id_, "1");
    // With 365 days the span starts before the first row, so the list starts at that row's own
    // date, not at the span's start.
    EXPECT_NE(reply(id_, "365").find("<prices>" + p + "2025-11-01</date>"), std::string::npos)
        << "the history begins inside the span: " << reply(id_, "365");
    // The prices were replaced wholesale with rows for the first item only, so the second item has
    // no history.
    EXPECT_NE(reply(std::to_string(rows.items[1].num_iid), "30").find("<prices></prices>"), std::string::npos)
        << "an item without a history";

    // An unsigned query gets code 24. A days value outside 1..365, not a number or too large to
    // hold gets 41, as do a negative id and the large id. An empty parameter gets 40.
    const struct {
        std::string num_iid, days;
        bool sign;
        const char* error;
    } refused[] = {
        {id_, "30", false, "<code>24</code>"},  {id_, "0", true, "<code>41</code>"},
        {id_, "366", true, "<code>41</code>"},   {id_, "3x", true, "<code>41</code>"},
        {id_, "", true, "<code>40</code>"},      {"", "30", true, "<code>40</code>"},
        {"-1", "30", true, "<code>41</code>"},   {"999999999", "30", true, "<code>41</code>"},
        {id_, "99999999999999999999", true, "<code>41</code>"},
    };
    for (const auto& r : refused)
        EXPECT_NE(reply(r.num_iid, r.days, r.sign).find(r.error), std::string::npos)
            << r.num_iid << " " << r.days << ": " << reply(r.num_iid, r.days, r.sign);
}
