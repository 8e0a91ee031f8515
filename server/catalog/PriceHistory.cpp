/*
 * Builds price-history rows, sorted by num_iid and then time. CarriedPriceHistory merges a
 * replaced catalog's rows, grouped by item, with the new items' prices, dropping future,
 * out-of-order and too-old rows. DemoPriceHistory draws a few past prices per item from a
 * generator seeded by its id, so repeated runs give the same rows.
 */
#include "PriceHistory.h"

#include <algorithm>
#include <unordered_map>

#include "Random.h"

namespace {

constexpr std::int64_t kDay = 24 * 3600;
constexpr std::int64_t kBeijing = 8 * 3600;

std::int64_t MidnightBefore(std::int64_t t)
{
    const std::int64_t local = t + kBeijing;
    // This is floor division, so times before the epoch round down too: t = -30000 gives local
    // -1200 and day -1, which puts the midnight at -115200.
    const std::int64_t day = local >= 0 ? local / kDay : (local - kDay + 1) / kDay;
    return day * kDay - kBeijing;
}

} // namespace

std::vector<TPriceRow> CarriedPriceHistory(const std::vector<TPriceRow>& old,
                                           const std::vector<TItemRow>& items, std::int64_t now)
{
    // Where each item's old rows begin and end.
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> spans;
    // Each run of equal num_iid in old becomes one span [i, j). A later run of the same id
    // replaces the earlier span.
    for (std::size_t i = 0; i < old.size();) {
        std::size_t j = i;
        while (j < old.size() && old[j].num_iid == old[i].num_iid)
            ++j;
        spans[old[i].num_iid] = {i, j};
        i = j;
    }
    std::vector<const TItemRow*> sorted;
    sorted.reserve(items.size());
    for (const auto& item : items)
        sorted.push_back(&item);
    // Sorting pointers leaves the items untouched and makes the output come out grouped by
    // increasing num_iid.
    std::sort(sorted.begin(), sorted.end(),
              [](const TItemRow* a, const TItemRow* b) { return a->num_iid < b->num_iid; });

    const std::int64_t keepFrom = now - kPriceHistorySeconds;
    std::vector<TPriceRow> out;
    out.reserve(old.size() + items.size());
    for (std::size_t n = 0; n < sorted.size(); ++n) {
        const TItemRow* item = sorted[n];
        if (n > 0 && sorted[n - 1]->num_iid == item->num_iid)
            continue; // a repeated id has one history
        const std::size_t first = out.size();
        if (const auto span = spans.find(item->num_iid); span != spans.end()) {
            for (std::size_t k = span->second.first; k < span->second.second; ++k) {
                const TPriceRow& row = old[k];
                // Rows from a clock that ran ahead, or out of order, are not kept.
                if (row.time > now || (out.size() > first && row.time <= out.back().time))
                    continue;
                // The span kept begins with the price in effect then.
                if (out.size() > first && out.back().time < keepFrom && row.time <= keepFrom)
                    out.pop_back();
                // At most one row older than keepFrom survives: rows at keepFrom-10, keepFrom-5
                // and keepFrom+3 leave keepFrom-5 and keepFrom+3.
                out.push_back(row);
            }
        }
        // An unchanged price adds no row, so a re-import with the same prices keeps the history as
        // it was.
        if (out.size() > first && out.back().price == item->price)
            continue;
        // A second import within the same second updates the row at now instead of adding one, so
        // an item's times stay strictly increasing.
        if (out.size() > first && out.back().time == now)
            out.back().price = item->price;
        else
            out.push_back({item->num_iid, now, item->price});
    }
    return out;
}

std::vector<TPriceRow> DemoPriceHistory(const std::vector<TItemRow>& items, std::int64_t now)
{
    std::vector<TPriceRow> out;
    out.reserve(items.size() * 4);
    const std::int64_t today = MidnightBefore(now);
    std::vector<std::int64_t> days;
    for (const auto& item : items) {
        TRandom r(static_cast<std::uint64_t>(item.num_iid) * 0x9e3779b97f4a7c15ULL + 180);
        // Distinct days back from today, the first 180 days ago.
        days.assign(1, 180);
        // Up to five more days are drawn and repeated days are dropped, so each item has one to
        // six days.
        const std::int64_t changes = r.Between(0, 5);
        for (std::int64_t c = 0; c < changes; ++c) {
            const std::int64_t back = r.Between(1, 179);
            if (std::find(days.begin(), days.end(), back) == days.end())
                days.push_back(back);
        }
        // The largest day comes first, so the rows run from 180 days ago toward today.
        std::sort(days.begin(), days.end(), std::greater<>());
        std::int64_t last = -1;
        for (std::size_t d = 0; d < days.size(); ++d) {
            // Between 20 % below and 30 % above today's price, today's at the end.
            const std::int64_t price = d + 1 < days.size()
                                           ? item.price + item.price * r.Between(-20, 30) / 100
                                           : item.price;
            if (price == last)
                continue;
            out.push_back({item.num_iid, today - days[d] * kDay, price});
            last = price;
        }
    }
    std::sort(out.begin(), out.end(), [](const TPriceRow& a, const TPriceRow& b) {
        return a.num_iid != b.num_iid ? a.num_iid < b.num_iid : a.time < b.time;
    });
    return out;
}
