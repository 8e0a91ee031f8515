// The affiliate search against a slow, plainly correct scan over the rows:
// random catalogs (many ties in price, volume and credit, letters of both
// cases, items placed elsewhere than their seller) and random mixes of every
// condition the script reads, compared by total and by the exact page.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "Catalog.h"
#include "CatalogRows.h"
#include "ItemFields.h"
#include "QueryString.h"
#include "ServerFixture.h"
#include "TbkItemsScript.h"
#include "Utf8.h"
#include "data.h"

namespace {

using TRandom = std::mt19937;

// Returns a value in [0, n) from the generator's output; n must be positive.
int Pick(TRandom& r, int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); }

// Chinese and Latin words, with "HTC" and "htc" both present so ASCII case folding matters. Titles
// join several words with no spaces, so keyword terms match as substrings.
const std::vector<std::string> kWords = {"连衣裙", "韩版", "包邮", "手机", "Nokia", "HTC", "htc",
                                         "正品", "新款", "T恤", "男装", "特价", "U盘", "牛仔"};
// Places: province and city, as sellers and items carry them.
const std::vector<std::pair<std::string, std::string>> kPlaces = {
    {"浙江", "杭州"}, {"浙江", "义乌"}, {"江苏", "苏州"}, {"上海", "上海"}, {"广东", "深圳"},
    {"广东", "广州"}, {"北京", "北京"}, {"美国", ""}};

TCatalogRows RandomRows(TRandom& r)
{
    TCatalogRows rows;
    // A tree of up to four levels.
    std::vector<int> depth = {0};
    // Category i has cid i and sits at index i - 1; depth[cid] holds its level, with depth[0] = 0
    // for the root. The first four are top-level; later ones take a random earlier parent and,
    // while that parent is already at level 4, climb to its parent. For example, a level-4 parent
    // gives way to its level-3 parent, and the new category lands at level 4.
    for (int i = 1; i <= 40; ++i) {
        int parent = i <= 4 ? 0 : 1 + Pick(r, i - 1);
        while (parent != 0 && depth[static_cast<std::size_t>(parent)] >= 4)
            parent = static_cast<int>(rows.categories[static_cast<std::size_t>(parent - 1)].parent_cid);
        depth.push_back(parent == 0 ? 1 : depth[static_cast<std::size_t>(parent)] + 1);
        rows.categories.push_back({i, parent, "类" + std::to_string(i), Pick(r, 3)});
    }
    // Seller ids run 1..30 so seller_id - 1 indexes the sellers; credit scores run 1..20, the
    // range CreditOf maps levels onto.
    for (int s = 1; s <= 30; ++s) {
        const auto& [state, city] = kPlaces[static_cast<std::size_t>(Pick(r, static_cast<int>(kPlaces.size())))];
        rows.sellers.push_back({s, "卖家" + std::to_string(s), 1 + Pick(r, 20), state, city, ""});
    }
    // Between 1500 and 2999 items.
    const int items = 1500 + Pick(r, 1500);
    for (int i = 0; i < items; ++i) {
        TItemRow it;
        it.num_iid = 1000 + Pick(r, 1000000); // ids out of order; repeats are left out by the catalog
        it.cid = 1 + Pick(r, 40);
        it.seller_id = 1 + Pick(r, 30);
        for (int w = 0, n = 1 + Pick(r, 4); w < n; ++w)
            it.title += kWords[static_cast<std::size_t>(Pick(r, static_cast<int>(kWords.size())))];
        // From 1.00 to 50.50 yuan in steps of 0.50, so many items share a price. Queries bound
        // prices at x.50 or at whole yuan, which hits these values exactly.
        it.price = 100 * (1 + Pick(r, 50)) + (Pick(r, 2) ? 0 : 50); // many ties
        it.volume = Pick(r, 8);
        it.commission_rate = 100 * Pick(r, 20);
        it.commission_num = Pick(r, 30);
        it.guarantee = Pick(r, 2);
        it.auto_send = Pick(r, 5) == 0;
        it.list_time = 1290000000 + Pick(r, 4) * 86400;
        // One item in six carries its own location, written as seller places are: "state city", or
        // just the state when the city is empty or the same.
        if (Pick(r, 6) == 0) {
            const auto& [state, city] = kPlaces[static_cast<std::size_t>(Pick(r, static_cast<int>(kPlaces.size())))];
            it.item_location = city.empty() || city == state ? state : state + " " + city;
        }
        // One item in three sets commission and commission volume explicitly. The rest keep the
        // row's defaults, which Scan replaces with derived values when they are negative.
        if (Pick(r, 3) == 0) {
            it.commission = Pick(r, 500);
            it.commission_volume = Pick(r, 5000);
        }
        rows.items.push_back(it);
    }
    return rows;
}

// One search as the client could send it.
struct TQuery {
    // Raw parameter values as sent; an empty string is sent as an empty parameter, and cid "0"
    // means all categories.
    std::string cid = "0", keyword, sort, startPrice, endPrice, startCredit, endCredit, area, guarantee,
                autoSend, startNum, endNum, startRate, endRate, pageNo;
};

TQuery RandomQuery(TRandom& r, const TCatalogRows& rows)
{
    TQuery q;
    // Half the queries restrict to a random category and its subtree.
    if (Pick(r, 2))
        q.cid = std::to_string(rows.categories[static_cast<std::size_t>(Pick(r, 40))].cid);
    for (int t = 0, n = Pick(r, 4); t < n; ++t) {
        std::string word = kWords[static_cast<std::size_t>(Pick(r, static_cast<int>(kWords.size())))];
        if (Pick(r, 3) == 0)
            word = word.substr(0, IsUtf8(word.substr(0, 3)) ? 3 : 1); // one character of it
        // Terms are joined by an ASCII space or the UTF-8 ideographic space, which Scan turns into
        // an ASCII space.
        q.keyword += (t == 0 ? "" : Pick(r, 2) ? " " : "\xe3\x80\x80") + word;
    }
    // One query in four leaves sort empty, which Scan reads as volume_desc.
    if (Pick(r, 4))
        q.sort = SortKeys[static_cast<std::size_t>(Pick(r, 6))];
    if (Pick(r, 3) == 0) {
        // The bounds can come out reversed, for example "29.50" and "3"; Scan swaps them.
        q.startPrice = std::to_string(Pick(r, 30)) + ".50";
        q.endPrice = std::to_string(Pick(r, 60));
    }
    if (Pick(r, 3) == 0) {
        q.startCredit = CreditLevels[static_cast<std::size_t>(Pick(r, 20))];
        q.endCredit = CreditLevels[static_cast<std::size_t>(Pick(r, 20))];
    }
    if (Pick(r, 3) == 0) {
        // One to three places, each a province or a city. "美国" has no city, so it is always given
        // as its state.
        for (int p = 0, n = 1 + Pick(r, 3); p < n; ++p) {
            const auto& [state, city] = kPlaces[static_cast<std::size_t>(Pick(r, static_cast<int>(kPlaces.size())))];
            q.area += (p ? "," : "") + (Pick(r, 2) || city.empty() ? state : city);
        }
    }
    if (Pick(r, 3) == 0)
        q.guarantee = Pick(r, 2) ? "true" : "false";
    if (Pick(r, 5) == 0)
        q.autoSend = Pick(r, 2) ? "true" : "false";
    if (Pick(r, 5) == 0) {
        q.startNum = std::to_string(Pick(r, 10));
        q.endNum = std::to_string(10 + Pick(r, 30));
    }
    if (Pick(r, 5) == 0) {
        q.startRate = std::to_string(Pick(r, 1000));
        q.endRate = std::to_string(500 + Pick(r, 2000));
    }
    // Page 1 in three queries of four; otherwise a page from 1 to 8.
    q.pageNo = std::to_string(1 + (Pick(r, 4) ? 0 : Pick(r, 8)));
    return q;
}

// The sign input is every value but the first parameter's, concatenated in list order. With fields
// set to num_iid, the reply carries one num_iid per item on the page.
std::string Reply(const TTbkItemsScript& script, const TQuery& q)
{
    const std::vector<std::pair<std::string, std::string>> params = {
        {"fields", "num_iid"},          {"cid", q.cid},
        {"area", q.area},               {"sort", q.sort},
        {"keyword", q.keyword},         {"page_no", q.pageNo},
        {"auto_send", q.autoSend},      {"end_price", q.endPrice},
        {"guarantee", q.guarantee},     {"end_credit", q.endCredit},
        {"start_price", q.startPrice},  {"start_credit", q.startCredit},
        {"end_commissionNum", q.endNum}, {"end_commissionRate", q.endRate},
        {"start_commissionNum", q.startNum}, {"start_commissionRate", q.startRate}};
    std::string signInput;
    for (std::size_t i = 1; i < params.size(); ++i)
        signInput += params[i].second;
    TQueryString parsed;
    EXPECT_EQ(parsed.Parse(SignedQuery(params, signInput)), TQueryString::TStatus::Ok);
    return script.Reply(parsed);
}

// The plain scan: which rows match, in which order, and the asked page.
struct TExpected {
    // Number of matching items across all pages.
    std::size_t total = 0;
    // Ids on the asked page, in reply order.
    std::vector<std::int64_t> page;
};

// Yuan to fen, with the digits after the dot read as a count of fen, so "12.50" gives 1250. This
// needs two decimals or none, which RandomQuery always produces.
std::int64_t Fen(const std::string& yuan)
{
    const auto dot = yuan.find('.');
    return std::stoll(yuan.substr(0, dot)) * 100 + (dot == std::string::npos ? 0 : std::stoll(yuan.substr(dot + 1)));
}

// 1-based position of the level in CreditLevels, on the same scale as seller credit scores.
int CreditOf(const std::string& level)
{
    return static_cast<int>(std::find(CreditLevels.begin(), CreditLevels.end(), level) - CreditLevels.begin()) + 1;
}

TExpected Scan(const TCatalogRows& rows, const TQuery& q)
{
    // The catalog keeps the first row of an id and leaves out later ones.
    std::vector<const TItemRow*> items;
    // Only the first row of each id is kept, matching the catalog.
    std::set<std::int64_t> seen;
    for (const auto& it : rows.items)
        if (seen.insert(it.num_iid).second)
            items.push_back(&it);
    // Walks from cid up through its parents to the root (0) and reports whether top is met, cid
    // itself included. Categories are indexed by cid - 1, and the walk stops after 50 hops.
    auto under = [&](std::int64_t cid, std::int64_t top) {
        for (int hops = 0; cid != 0 && hops < 50; ++hops) {
            if (cid == top)
                return true;
            cid = rows.categories[static_cast<std::size_t>(cid - 1)].parent_cid;
        }
        return false;
    };
    std::vector<std::string> terms;
    std::string k = FoldAscii(q.keyword);
    for (std::size_t at; (at = k.find("\xe3\x80\x80")) != std::string::npos;)
        k.replace(at, 3, " ");
    for (std::size_t p = 0; p < k.size();) {
        const auto end = std::min(k.find(' ', p), k.size());
        if (end > p)
            terms.push_back(k.substr(p, end - p));
        p = end + 1;
    }
    std::vector<std::string> places;
    // Splits on commas and keeps empty pieces; an empty area yields no places and so no area
    // filter.
    for (std::size_t p = 0; !q.area.empty() && p <= q.area.size();) {
        const auto end = std::min(q.area.find(',', p), q.area.size());
        places.push_back(q.area.substr(p, end - p));
        p = end + 1;
    }
    // Missing bounds leave the range open; reversed bounds are swapped.
    std::int64_t priceLo = q.startPrice.empty() ? 0 : Fen(q.startPrice);
    std::int64_t priceHi = q.endPrice.empty() ? INT64_MAX : Fen(q.endPrice);
    if (priceLo > priceHi)
        std::swap(priceLo, priceHi);
    int creditLo = q.startCredit.empty() ? 1 : CreditOf(q.startCredit);
    int creditHi = q.endCredit.empty() ? 20 : CreditOf(q.endCredit);
    if (creditLo > creditHi)
        std::swap(creditLo, creditHi);

    // Matches sort ascending by key, so descending orders store negated values.
    struct TMatch {
        std::int64_t key, id;
    };
    std::vector<TMatch> matches;
    const std::string sort = q.sort.empty() ? "volume_desc" : q.sort;
    for (const TItemRow* it : items) {
        const TSellerRow& s = rows.sellers[static_cast<std::size_t>(it->seller_id - 1)];
        // An item's own location overrides its seller's. The place splits at the first blank into
        // province and city, and an area entry matches either the province or a non-empty city.
        const std::string sellerPlace = s.city.empty() || s.city == s.state ? s.state : s.state + " " + s.city;
        const std::string place = it->item_location.empty() ? sellerPlace : it->item_location;
        const auto blank = place.find(' ');
        const std::string province = place.substr(0, blank), city = blank == std::string::npos ? "" : place.substr(blank + 1);
        bool ok = (q.cid == "0" || under(it->cid, std::stoll(q.cid))) && it->price >= priceLo &&
                  it->price <= priceHi && s.credit_score >= creditLo && s.credit_score <= creditHi &&
                  (q.guarantee != "true" || it->guarantee) && (q.autoSend.empty() || it->auto_send == (q.autoSend == "true")) &&
                  (q.startNum.empty() || it->commission_num >= std::stoll(q.startNum)) &&
                  (q.endNum.empty() || it->commission_num <= std::stoll(q.endNum)) &&
                  (q.startRate.empty() || it->commission_rate >= std::stoll(q.startRate)) &&
                  (q.endRate.empty() || it->commission_rate <= std::stoll(q.endRate)) &&
                  (places.empty() || std::count(places.begin(), places.end(), province) ||
                   (!city.empty() && std::count(places.begin(), places.end(), city)));
        // Every term must occur in the folded title.
        for (const auto& t : terms)
            ok = ok && FoldAscii(it->title).find(t) != std::string::npos;
        if (!ok)
            continue;
        // Without an explicit commission, it is the price times the rate in ten-thousandths,
        // rounded half up. For 2050 fen at rate 1500: (3075000 + 5000) / 10000 = 308. The paid
        // volume is either given or that commission times commission_num.
        const std::int64_t commission = it->commission >= 0 ? it->commission : (it->price * it->commission_rate + 5000) / 10000;
        const std::int64_t paid = it->commission_volume >= 0 ? it->commission_volume : commission * it->commission_num;
        std::int64_t key = 0;
        if (sort == "commissionVolume_desc")
            key = -paid;
        else if (sort == "price_asc")
            key = it->price;
        else if (sort == "price_desc")
            key = -it->price;
        else if (sort == "credit_desc")
            key = -s.credit_score;
        else if (sort == "commissionNum_desc")
            key = -it->commission_num;
        else if (sort == "commissionRate_desc")
            key = -it->commission_rate;
        else
            key = -it->volume;
        matches.push_back({key, it->num_iid});
    }
    // Ties are broken by ascending id, so the expected page is fully determined.
    std::sort(matches.begin(), matches.end(),
              [](const TMatch& a, const TMatch& b) { return a.key != b.key ? a.key < b.key : a.id < b.id; });
    TExpected e;
    e.total = matches.size();
    // Pages hold 40 items; page 3 starts at match 80.
    const std::size_t begin = (std::stoul(q.pageNo) - 1) * 40;
    for (std::size_t i = begin; i < std::min(matches.size(), begin + 40); ++i)
        e.page.push_back(matches[i].id);
    return e;
}

// Collects every num_iid in document order; stoll stops at the closing '<'. A reply with no
// total_results reads as SIZE_MAX, which never equals a real count.
TExpected Read(const std::string& xml)
{
    TExpected got;
    for (std::size_t at = xml.find("<num_iid>"); at != std::string::npos; at = xml.find("<num_iid>", at + 1))
        got.page.push_back(std::stoll(xml.substr(at + 9)));
    const auto total = xml.find("<total_results>");
    got.total = total == std::string::npos ? SIZE_MAX : std::stoul(xml.substr(total + 15));
    return got;
}

std::string Describe(const TQuery& q)
{
    return "cid=" + q.cid + " keyword=" + q.keyword + " sort=" + q.sort + " price=" + q.startPrice + ".." +
           q.endPrice + " credit=" + q.startCredit + ".." + q.endCredit + " area=" + q.area +
           " guarantee=" + q.guarantee + " auto_send=" + q.autoSend + " num=" + q.startNum + ".." + q.endNum +
           " rate=" + q.startRate + ".." + q.endRate + " page=" + q.pageNo;
}

} // namespace

// Six seeded catalogs with 400 random queries each, compared by total and by exact page.
TEST(SearchDifferential, RandomQueriesOnRandomCatalogsGiveWhatAPlainScanGives)
{
    std::size_t nonEmpty = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        TRandom r(seed);
        const TCatalogRows rows = RandomRows(r);
        const TCatalog catalog(rows);
        const TItemFields fields(catalog, "http://127.0.0.1:1/");
        const TItemSearch search(catalog);
        const TTbkItemsScript script(search, fields);
        for (int n = 0; n < 400; ++n) {
            const TQuery q = RandomQuery(r, rows);
            const TExpected want = Scan(rows, q);
            const TExpected got = Read(Reply(script, q));
            // ASSERT stops at the first mismatch, and the seed and query description in the
            // message reproduce it.
            ASSERT_EQ(got.total, want.total) << "seed " << seed << ": " << Describe(q);
            ASSERT_EQ(got.page, want.page) << "seed " << seed << ": " << Describe(q);
            nonEmpty += !want.page.empty();
        }
    }
    // At least 1000 of the 2400 queries must have a non-empty expected page for the comparison to
    // mean much.
    EXPECT_GT(nonEmpty, 1000u) << "too few queries found anything to compare";
}
