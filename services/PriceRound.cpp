/*
 * Prices the ids in batches of kPriceRoundIds through one client, one comma-joined request per
 * batch. The reply's rows are matched back to that batch's ids by num_iid. A failed request only
 * counts in `failed`. An id absent from the reply is recorded with no price, and an id whose row
 * price does not parse is left out of `seen`.
 */
#include "PriceRound.h"

#include <map>

#include "Price.h"
#include "Taobaoke_Items_Convert.h"

TPriceRoundOutcome PriceRound(TTaobaoke_Items_Convert& client, const std::string& baseUrl, const std::string& pid,
                              const std::vector<std::string>& ids, const std::function<bool()>& stop)
{
    TPriceRoundOutcome out;
    for (std::size_t first = 0; first < ids.size(); first += kPriceRoundIds) {
        if (stop && stop())
            break;
        const std::size_t end = std::min(ids.size(), first + kPriceRoundIds);
        Tbk_Items_Convert_Cond cond;
        cond.pid = pid;
        cond.url = baseUrl + "taobao/tbk_items_convert.php";
        for (std::size_t i = first; i < end; ++i)
            cond.num_iids += ids[i] + ",";
        const ATbk_Items_Convert_Info* rows = nullptr;
        ++out.requests;
        if (!client.Fetch(cond, Tbk_Items_Convert_Info{}, rows) || !rows) {
            ++out.failed;
            continue;
        }
        std::map<std::string, std::optional<std::int64_t>> answered;
        for (const Tbk_Items_Convert_Info& row : *rows)
            if (!row.num_iid.empty())
                answered[row.num_iid] = PriceFen(row.price);
        for (std::size_t i = first; i < end; ++i) {
            const auto it = answered.find(ids[i]);
            if (it == answered.end())
                out.seen.emplace_back(ids[i], std::nullopt);
            else if (it->second) // a row without a readable price tells nothing
                out.seen.emplace_back(ids[i], it->second);
        }
    }
    return out;
}
