// Pricing the favourites again through the conversion script: requests of
// at most 40 ids, prices by id, items left out as gone, failed requests
// leaving their ids unseen.

#include <gtest/gtest.h>

#include <set>

#include "PriceRound.h"
#include "Replies.h"
#include "Taobaoke_Items_Convert.h"
#include "TestServer.h"

namespace {

// The path every request here is sent to and answered on.
constexpr const char* kPath = "/taobao/tbk_items_convert.php";

// Collects only pieces that end in a comma; the lists sent end with one, so every id is kept. Any
// text after the last comma is dropped.
std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> ids;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
        ids.push_back(list.substr(start, comma - start));
    return ids;
}

} // namespace

TEST(PriceRound, AThousandIdsGoOutFortyToARequestAndComeBackByIdWithTheGoneOnesAsSuch)
{
    TTestServer server;
    // Left out of the reply, so these must come back as having no price.
    std::set<std::string> gone{"1007", "1500", "1999"};
    std::string failing = "1300"; // the request holding it fails
    // Its price is sent as text that is not a number, so its id must be missing from the outcome.
    std::string unreadable = "1042";
    server.SetHandler(kPath, [&](const TRecordedRequest& r) {
        TCannedReply reply;
        const std::vector<std::string> ids = Split(r.params.at("num_iids"));
        // Any request holding the failing id gets status 500, and its whole batch goes unseen.
        for (const std::string& id : ids)
            if (id == failing) {
                reply.status = 500;
                reply.body = "down";
                return reply;
            }
        std::string items;
        // Answered in another order than asked.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            if (gone.count(*it))
                continue;
            // For example, 1001 % 97 = 31 gives "31.50", which is 3150 fen.
            const std::string price = *it == unreadable ? "n/a" : std::to_string(std::stoi(*it) % 97) + ".50";
            items += "<taobaoke_item><num_iid>" + *it + "</num_iid><price>" + price + "</price></taobaoke_item>";
        }
        reply.body = replies::Doc("taobaoke_items_convert_response",
                                  "<taobaoke_items>" + items + "</taobaoke_items><total_results>" +
                                      std::to_string(ids.size()) + "</total_results>");
        return reply;
    });
    std::vector<std::string> ids;
    for (int i = 1000; i < 2000; ++i)
        ids.push_back(std::to_string(i));
    TTaobaoke_Items_Convert client;
    const TPriceRoundOutcome out = PriceRound(client, server.BaseUrl(), "mm_10000001_0_0", ids);

    // 1000 ids at 40 per request make 25 requests, one of which fails.
    EXPECT_EQ(out.requests, 25);
    EXPECT_EQ(out.failed, 1);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 25u);
    std::size_t asked = 0;
    for (const TRecordedRequest& r : requests) {
        const std::string list = r.params.at("num_iids");
        EXPECT_EQ(list.back(), ',');
        EXPECT_LE(Split(list).size(), kPriceRoundIds);
        asked += Split(list).size();
        EXPECT_EQ(r.params.at("pid"), "mm_10000001_0_0");
        // Each request carries a 32-character signature.
        EXPECT_EQ(r.params.at("sign").size(), 32u);
    }
    EXPECT_EQ(asked, ids.size());

    std::map<std::string, std::optional<std::int64_t>> seen(out.seen.begin(), out.seen.end());
    // 1000 - 40 - 1 = 959: the failed request's 40 ids (1280 to 1319) and 1042 are absent.
    EXPECT_EQ(seen.size(), 1000u - 40u - 1u); // the failed request's 40, the unreadable price
    EXPECT_EQ(seen.at("1001"), 1001 % 97 * 100 + 50);
    EXPECT_EQ(seen.at("1007"), std::nullopt);
    EXPECT_EQ(seen.at("1999"), std::nullopt);
    EXPECT_EQ(seen.count("1300"), 0u);
    EXPECT_EQ(seen.count("1280"), 0u); // same request as 1300
    EXPECT_EQ(seen.count("1042"), 0u);
    EXPECT_EQ(seen.at("1320"), 1320 % 97 * 100 + 50);
}

TEST(PriceRound, NoIdsAskNothingAndAStopEndsTheRoundBeforeItsNextRequest)
{
    TTestServer server;
    server.Set(kPath, replies::Doc("taobaoke_items_convert_response",
                                   "<taobaoke_items></taobaoke_items><total_results>0</total_results>"));
    TTaobaoke_Items_Convert client;
    EXPECT_EQ(PriceRound(client, server.BaseUrl(), "mm_10000001_0_0", {}).requests, 0);
    EXPECT_TRUE(server.Requests().empty());

    // The stop callback is true on its third call, so two requests of 40 go out and the round ends
    // before the third. The outcome keeps one entry per id sent, the repeated "5" included, giving
    // 80.
    std::vector<std::string> ids(100, "5");
    int asked = 0;
    const TPriceRoundOutcome out =
        PriceRound(client, server.BaseUrl(), "mm_10000001_0_0", ids, [&] { return asked++ == 2; });
    EXPECT_EQ(out.requests, 2);
    EXPECT_EQ(out.failed, 0); // an accepted reply without items: all of them gone
    EXPECT_EQ(out.seen.size(), 80u);
    EXPECT_EQ(server.Requests().size(), 2u);
}
