#pragma once
// One pricing round of the favourites through the signed conversion script:
// the ids go out 40 to a request (each bounded in time like every request);
// an id a request answered gets its price, an id it left out is one the
// server no longer knows. Ids of a request that failed are not seen at all
// (they keep what they had). Runs on any thread, with its own client.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TTaobaoke_Items_Convert;

inline constexpr std::size_t kPriceRoundIds = 40;

struct TPriceRoundOutcome {
    // By id: the price seen, or nothing for an item the server no longer knows.
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> seen;
    int requests = 0;
    int failed = 0; // requests that failed; their ids are not in `seen`
};

// `stop` is asked before each request; true ends the round there.
TPriceRoundOutcome PriceRound(TTaobaoke_Items_Convert& client, const std::string& baseUrl, const std::string& pid,
                              const std::vector<std::string>& ids, const std::function<bool()>& stop = {});
