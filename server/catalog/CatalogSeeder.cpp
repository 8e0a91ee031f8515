/*
 * Builds the demo catalog from one seeded random stream. MakeCategories lays out the category tree
 * and records each leaf with its nouns. MakeSellers draws the sellers and decides how many items
 * each gets, and MakeItems creates and numbers those items. The three share leaves_,
 * leavesOfRoot_, homeRoot_ and itemCount_, so they must run in the order Generate uses. Every row
 * depends on the exact sequence of draws from rnd_, so adding or moving a draw changes all rows
 * after it.
 */
#include "CatalogSeeder.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "SeedData.h"
#include "codepage.h"
#include "data.h"

namespace {

// Empty pieces are dropped, so "a,,b," gives {"a", "b"} and an empty text gives nothing. The loop
// runs while pos <= size, so a last piece without a trailing separator is still taken.
std::vector<std::string> Split(std::string_view text, char sep)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(sep, pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > pos)
            out.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Heart levels are common, crowns rare.
const std::vector<unsigned> kCreditWeights = {6, 7, 8, 8, 8, 9, 9, 8, 7, 6,
                                              5, 4, 3, 3, 2, 2, 1, 1, 1, 1};

// 2010-07-01 00:00 Beijing time.
constexpr std::int64_t kFirstListing = 1277913600;

} // namespace

TCatalogRows TCatalogSeeder::Generate()
{
    TCatalogRows rows;
    MakeCategories(rows);
    MakeSellers(rows);
    MakeItems(rows);
    return rows;
}

void TCatalogSeeder::MakeCategories(TCatalogRows& rows)
{
    // Ids encode the path: root r gets r + 1, its j-th child root*100 + j, and that child's m-th
    // leaf child*100 + m. So the second child of root 3 is 302 and its first leaf 30201.
    // leavesOfRoot_ holds, per root, indices into leaves_.
    leavesOfRoot_.assign(seed::kRoots.size(), {});
    for (std::size_t r = 0; r < seed::kRoots.size(); ++r) {
        const std::int64_t rootCid = static_cast<std::int64_t>(r) + 1;
        rows.categories.push_back(
            {rootCid, 0, AnsiToUtf8(RootCategoryNames[r]), static_cast<int>(r) + 1});
        const std::string_view tree = seed::kRoots[r].tree;
        // A tree starting with '=' makes the root itself the only leaf, with the comma list after
        // '=' as its nouns.
        if (!tree.empty() && tree[0] == '=') {
            leavesOfRoot_[r].push_back(leaves_.size());
            leaves_.push_back({rootCid, r, Split(tree.substr(1), ',')});
            continue;
        }
        int j = 0;
        // Children are separated by ';'. A bare name becomes a leaf named by itself, while
        // "name:leaf,leaf" adds leaves one level down; a colon with nothing after it gives no
        // leaf.
        for (const auto& child : Split(tree, ';')) {
            const auto colon = child.find(':');
            const std::string name = child.substr(0, colon);
            const std::int64_t cid = rootCid * 100 + (++j);
            rows.categories.push_back({cid, rootCid, name, j});
            if (colon == std::string::npos) {
                leavesOfRoot_[r].push_back(leaves_.size());
                leaves_.push_back({cid, r, {name}});
                continue;
            }
            int m = 0;
            for (const auto& leaf : Split(std::string_view(child).substr(colon + 1), ',')) {
                const std::int64_t leafCid = cid * 100 + (++m);
                rows.categories.push_back({leafCid, cid, leaf, m});
                leavesOfRoot_[r].push_back(leaves_.size());
                leaves_.push_back({leafCid, r, {leaf}});
            }
        }
    }
}

// Indices 7 and 8 get the fixed nicks. Any other nick equal to them or already in `used` is drawn
// again, so the caller must add every nick it hands out.
std::string TCatalogSeeder::MakeNick(std::size_t index, std::unordered_set<std::string>& used)
{
    // Two nicks that differ only in letter case: distinct sellers.
    if (index == 7)
        return "Coco小铺";
    if (index == 8)
        return "coco小铺";
    // Retries always append a number, and from the fifth attempt on the range widens to 99999 so
    // that collisions die out.
    for (int attempt = 0;; ++attempt) {
        std::string nick = std::string(rnd_.Pick(seed::kNickHeads)) + rnd_.Pick(seed::kNickTails);
        if (attempt > 0 || rnd_.Chance(40))
            nick += std::to_string(rnd_.Between(1, attempt > 3 ? 99999 : 999));
        if (!used.count(nick) && nick != "Coco小铺" &&
            nick != "coco小铺")
            return nick;
    }
}

void TCatalogSeeder::MakeSellers(TCatalogRows& rows)
{
    // Roots are weighted by their leaf count, so a root with more leaves is home to more sellers.
    std::vector<unsigned> rootWeights;
    for (const auto& l : leavesOfRoot_)
        rootWeights.push_back(static_cast<unsigned>(l.size()));
    std::vector<unsigned> placeWeights;
    for (const auto& p : seed::kPlaces)
        placeWeights.push_back(p.weight);

    std::unordered_set<std::string> used;
    std::size_t bigTotal = 0;
    for (std::size_t i = 0; i < kSellers; ++i) {
        // The big sellers are the indices with remainder 5 modulo 67, which is 30 of the 2000.
        // They get credit 10 to 20 and 90 to 300 items; every other seller starts with one item.
        const bool big = i % 67 == 5;
        TSellerRow s;
        s.id = static_cast<std::int64_t>(i) + 1;
        s.nick = MakeNick(i, used);
        used.insert(s.nick);
        s.credit_score = big ? static_cast<int>(rnd_.Between(10, 20))
                             : static_cast<int>(rnd_.Weighted(kCreditWeights)) + 1;
        // The first sellers take every place once, so each place has sellers.
        const auto& place = seed::kPlaces[i < seed::kPlaces.size() ? i : rnd_.Weighted(placeWeights)];
        s.state = place.state;
        s.city = place.city;
        rows.sellers.push_back(s);
        // The first sellers take the roots in order, so every root is some seller's home.
        homeRoot_.push_back(i < seed::kRoots.size() ? i : rnd_.Weighted(rootWeights));
        const std::size_t count = big ? static_cast<std::size_t>(rnd_.Between(90, 300)) : 1;
        itemCount_.push_back(count);
        bigTotal += big ? count : 0;
    }
    // The remaining items go to the smaller sellers, a few of them getting many.
    std::vector<std::size_t> small;
    for (std::size_t i = 0; i < kSellers; ++i)
        if (i % 67 != 5)
            small.push_back(i);
    for (std::size_t k = small.size(); k > 1; --k)
        std::swap(small[k - 1], small[rnd_.Below(k)]);
    // Each further item goes to position floor(u*u*size) of the shuffled list; squaring crowds
    // picks to the front, so u = 0.5 lands a quarter of the way in. Big sellers hold at most 9,000
    // items and small ones start with 1,970, so this tops the total up to exactly kItems.
    for (std::size_t n = bigTotal + small.size(); n < kItems; ++n) {
        const double u = rnd_.Unit();
        itemCount_[small[static_cast<std::size_t>(u * u * static_cast<double>(small.size()))]]++;
    }
}

std::string TCatalogSeeder::MakeTitle(const TLeaf& leaf)
{
    // The title is space-joined: an optional head, an attribute of the root, sometimes a second
    // distinct attribute, a leaf noun and an optional tail.
    const auto attrs = Split(seed::kRoots[leaf.root].attrs, ',');
    std::string title;
    auto add = [&title](std::string_view part) {
        if (!title.empty())
            title += ' ';
        title += part;
    };
    if (rnd_.Chance(55))
        add(rnd_.Pick(seed::kTitleHeads));
    const std::string& first = rnd_.Pick(attrs);
    add(first);
    if (attrs.size() > 1 && rnd_.Chance(35)) {
        const std::string& second = rnd_.Pick(attrs);
        if (second != first)
            add(second);
    }
    add(rnd_.Pick(leaf.nouns));
    if (rnd_.Chance(60))
        add(rnd_.Pick(seed::kTitleTails));
    return title;
}

std::int64_t TCatalogSeeder::MakePrice(std::size_t root)
{
    // Log-uniform in the root's band, ending in .00, .80 or .90 as shops price.
    const double lo = std::log(static_cast<double>(seed::kRoots[root].priceLo));
    const double hi = std::log(static_cast<double>(seed::kRoots[root].priceHi));
    // A band of 10 to 1,000 yuan with a draw of 0.5 gives 100 yuan. The value is cut to whole yuan
    // and raised to at least 1.
    const auto yuan = static_cast<std::int64_t>(std::exp(lo + rnd_.Unit() * (hi - lo)));
    // 0 fills two of the four slots, so .00 comes up for half the Below(4) results. For example,
    // 100 yuan with ending 80 is 10,080 fen.
    static const std::int64_t kEndings[] = {0, 80, 90, 0};
    return std::max<std::int64_t>(yuan, 1) * 100 + kEndings[rnd_.Below(4)];
}

void TCatalogSeeder::MakeItems(TCatalogRows& rows)
{
    rows.items.reserve(kItems);
    for (std::size_t s = 0; s < kSellers; ++s) {
        const bool big = s % 67 == 5;
        for (std::size_t n = 0; n < itemCount_[s]; ++n) {
            const auto& own = leavesOfRoot_[homeRoot_[s]];
            const TLeaf& leaf =
                rnd_.Chance(85) ? leaves_[own[rnd_.Below(own.size())]] : rnd_.Pick(leaves_);
            TItemRow it;
            it.cid = leaf.cid;
            it.seller_id = rows.sellers[s].id;
            it.title = MakeTitle(leaf);
            it.price = MakePrice(leaf.root);
            const double u = rnd_.Unit();
            // Cubing skews sales low: u = 0.5 gives 0.125 * 3000 = 375 for a small seller.
            it.volume = static_cast<std::int64_t>(u * u * u * (big ? 6000.0 : 3000.0));
            // The rate runs from 100 to 3,000, i.e. 1.00 % to 30.00 %.
            it.commission_rate = rnd_.Between(10, 300) * 10;
            // This takes 5 to 60 percent of volume, rounded down: 375 sales at 20 give 75.
            it.commission_num = it.volume * rnd_.Between(5, 60) / 100;
            it.stock = rnd_.Between(1, 999);
            it.guarantee = rnd_.Chance(big ? 95 : 65);
            it.auto_send = seed::kRoots[leaf.root].autoSend;
            it.list_time = kFirstListing + static_cast<std::int64_t>(rnd_.Below(50 * 24 * 3600));
            rows.items.push_back(std::move(it));
        }
    }
    // Ids in shuffled order, so that one seller's items are not neighbours.
    for (std::size_t k = rows.items.size(); k > 1; --k)
        std::swap(rows.items[k - 1], rows.items[rnd_.Below(k)]);
    // Ids rise with the shuffled position, each in its own block of eight, so they are unique and
    // increasing; position 2 gets 3100000016 to 3100000023.
    for (std::size_t k = 0; k < rows.items.size(); ++k)
        rows.items[k].num_iid = 3100000000LL + static_cast<std::int64_t>(k) * 8 +
                                static_cast<std::int64_t>(rnd_.Below(8));
}
