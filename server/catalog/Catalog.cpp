/*
 * Turns the stored rows into the read-only indexes the replies use, and the constructor's order
 * matters. Categories come first, because items need their cid lookup and depth-first positions.
 * Sellers come before items, which need seller ids. Items come before the sort orders and price
 * histories, which are both indexed by item position. Rows that fail a check are dropped and
 * counted in skipped_, except price rows, which are dropped without counting. Indexes hold
 * positions into categories_, sellers_ and items_, never pointers, so the vectors may grow while
 * they are built.
 */
#include "Catalog.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "Utf8.h"

namespace {
// Marks a price row whose num_iid names no kept item, so the second pass over the rows leaves it
// out.
constexpr std::uint32_t kNoItem = 0xffffffffu;
} // namespace

namespace {

// An item is taken to leave the listing this long after list_time; delistTime, the key of both
// delist orders, is list_time plus 604800 seconds.
constexpr std::int64_t kListingSeconds = 7 * 24 * 3600;
// Bounds that keep the commission arithmetic far from overflow whatever a
// hand-edited catalog holds.
constexpr std::int64_t kMaxPrice = 1'000'000'000'000;   // fen
constexpr std::int64_t kMaxCount = 1'000'000'000;
constexpr std::int64_t kMaxCommissionNum = 1'000'000; // times kMaxPrice stays below 2^63
constexpr std::int64_t kMaxTime = 4'000'000'000;

// Joins province and city for display. State 浙江 with city 杭州 gives "浙江 杭州". When both are 上海, or
// the city is empty, only the state is used, and the city is used when the state is empty.
std::string LocationText(const TSellerRow& s)
{
    if (s.city.empty() || s.city == s.state)
        return s.state.empty() ? s.city : s.state;
    return s.state + " " + s.city;
}

} // namespace

TCatalog::TCatalog(const TCatalogRows& rows)
{
    BuildCategories(rows.categories);
    BuildSellers(rows.sellers);
    BuildItems(rows.items);
    BuildOrders();
    BuildPrices(rows.prices);
}

void TCatalog::BuildCategories(const std::vector<TCategoryRow>& rows)
{
    // Children lists by parent id; a category is kept only when it can be
    // reached from the top level, which also keeps cycles out.
    std::unordered_map<std::int64_t, std::vector<const TCategoryRow*>> byParent;
    // Counts each cid. A cid of 0 or below is skipped before it is counted, and a second row with
    // a cid already seen is skipped, so the first row wins.
    std::unordered_map<std::int64_t, int> seen;
    for (const auto& r : rows) {
        if (r.cid <= 0 || seen[r.cid]++ > 0) {
            ++skipped_;
            continue;
        }
        byParent[r.parent_cid].push_back(&r);
    }
    // Siblings are ordered by sort_order and then by cid, so roots and children come out the same
    // whatever the row order.
    for (auto& [parent, list] : byParent)
        std::sort(list.begin(), list.end(), [](const TCategoryRow* a, const TCategoryRow* b) {
            return a->sort_order != b->sort_order ? a->sort_order < b->sort_order
                                                  : a->cid < b->cid;
        });

    // Deeper levels than this are left out, which bounds the recursion.
    constexpr int kMaxDepth = 8;
    // Pre-order counter: each category takes the next value on entry, and dfsEnd is the counter
    // after its whole subtree, so [dfsBegin, dfsEnd) covers the category and all its descendants.
    // Example: root A with children B and C gives A [0,3), B [1,2), C [2,3).
    std::uint32_t position = 0;
    std::function<std::uint32_t(const TCategoryRow&, int)> add = [&](const TCategoryRow& r,
                                                                      int depth) {
        const auto index = static_cast<std::uint32_t>(categories_.size());
        // categories_ is indexed again after each step rather than held by reference, because the
        // recursive add pushes onto the same vector and may reallocate it.
        categories_.push_back(TCategory{});
        categories_[index].row = r;
        categories_[index].row.name = XmlText(r.name);
        categories_[index].dfsBegin = position++;
        // Only categories reached here enter categoryByCid_, so items of an unreachable or
        // too-deep category find no category and are skipped.
        categoryByCid_[r.cid] = index;
        const auto it = byParent.find(r.cid);
        // A category at depth kMaxDepth is kept but its children are not; with roots at depth 1
        // this keeps eight levels, the same bound as the import's depth check.
        if (it != byParent.end() && depth < kMaxDepth) {
            for (const TCategoryRow* child : it->second) {
                const std::uint32_t c = add(*child, depth + 1);
                categories_[index].children.push_back(c);
            }
        }
        categories_[index].dfsEnd = position;
        return index;
    };
    // Only categories whose parent_cid is 0 start a tree; a chain that never reaches 0, such as a
    // cycle, is never visited.
    const auto top = byParent.find(0);
    if (top != byParent.end())
        for (const TCategoryRow* r : top->second)
            roots_.push_back(add(*r, 1));
    // valid counts rows that passed the cid checks. Those never reached from the top, whether
    // through an unknown parent, a cycle or too much depth, are added to skipped_ here.
    std::size_t reached = categories_.size();
    std::size_t valid = 0;
    for (const auto& [parent, list] : byParent)
        valid += list.size();
    skipped_ += valid - reached;
}

void TCatalog::BuildSellers(const std::vector<TSellerRow>& rows)
{
    for (const auto& r : rows) {
        TSeller s;
        s.row = r;
        s.row.nick = XmlText(r.nick);
        s.row.state = XmlText(r.state);
        s.row.city = XmlText(r.city);
        s.row.shop_url = XmlText(r.shop_url);
        // Credit is clamped to 1..20, the same range the import accepts.
        s.row.credit_score = std::clamp(r.credit_score, 1, 20);
        // Checked on the converted nick. The first seller with a given nick or id is kept, and
        // later ones are counted as skipped.
        if (s.row.nick.empty() || sellerByNick_.count(s.row.nick) || sellerById_.count(r.id)) {
            ++skipped_;
            continue;
        }
        s.location = LocationText(s.row);
        const auto index = static_cast<std::uint32_t>(sellers_.size());
        sellerByNick_[s.row.nick] = index;
        sellerById_[r.id] = index;
        // A seller is listed under its state and, when different, under its city. A seller in 上海
        // appears once under 上海, and one in 浙江 杭州 appears under both.
        if (!s.row.state.empty())
            sellersByPlace_[s.row.state].push_back(index);
        if (!s.row.city.empty() && s.row.city != s.row.state)
            sellersByPlace_[s.row.city].push_back(index);
        sellers_.push_back(std::move(s));
    }
}

void TCatalog::BuildItems(const std::vector<TItemRow>& rows)
{
    items_.reserve(rows.size());
    for (const auto& r : rows) {
        const auto cat = categoryByCid_.find(r.cid);
        const auto seller = sellerById_.find(r.seller_id);
        // A row is skipped if its category or seller was not kept, if its num_iid is not positive,
        // if its price is outside 0..kMaxPrice, or if its num_iid repeats an earlier row.
        if (cat == categoryByCid_.end() || seller == sellerById_.end() || r.num_iid <= 0 ||
            r.price < 0 || r.price > kMaxPrice || itemById_.count(r.num_iid)) {
            ++skipped_;
            continue;
        }
        TItem it;
        it.row = r;
        it.row.title = XmlText(r.title);
        it.row.pic_url = XmlText(r.pic_url);
        it.row.click_url = XmlText(r.click_url);
        it.row.item_location = XmlText(r.item_location);
        // Counts, rates and times are clamped rather than rejected, which keeps the products below
        // in range. Price times a rate of at most 10000 stays under 10^16, and commission times
        // commission_num stays under 10^18.
        it.row.volume = std::clamp<std::int64_t>(r.volume, 0, kMaxCount);
        it.row.commission_rate = std::clamp<std::int64_t>(r.commission_rate, 0, 10000);
        it.row.commission_num = std::clamp<std::int64_t>(r.commission_num, 0, kMaxCommissionNum);
        it.row.stock = std::clamp<std::int64_t>(r.stock, 0, kMaxCount);
        it.row.list_time = std::clamp<std::int64_t>(r.list_time, 0, kMaxTime);
        it.folded = FoldAscii(it.row.title);
        it.category = cat->second;
        it.seller = seller->second;
        // The item takes its category's pre-order position, so it falls inside the [dfsBegin,
        // dfsEnd) of every ancestor.
        it.dfsPos = categories_[cat->second].dfsBegin;
        // A negative commission means derive it from the rate, in hundredths of a percent, rounded
        // to the nearest fen. Price 1999 at rate 550 gives (1099450 + 5000) / 10000 = 110 fen.
        it.commission = r.commission >= 0 ? std::min(r.commission, kMaxPrice)
                                          : (it.row.price * it.row.commission_rate + 5000) / 10000;
        // Likewise, a negative commission_volume becomes commission times commission_num; 110 fen
        // times 30 sales gives 3300 fen.
        it.commissionVolume = r.commission_volume >= 0
                                  ? std::min(r.commission_volume, kMaxPrice * kMaxCommissionNum)
                                  : it.commission * it.row.commission_num;
        it.delistTime = it.row.list_time + kListingSeconds;
        const auto index = static_cast<std::uint32_t>(items_.size());
        itemById_[r.num_iid] = index;
        items_.push_back(std::move(it));
    }
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        // "广东 深圳": the item is found under both places, like a seller.
        const std::string& place = items_[i].row.item_location;
        // An item gets its own place entries only when its item_location differs from its seller's
        // location text; otherwise it is found through the seller. The text is split at the first
        // blank, and the second part is added only when it differs from the first.
        if (!place.empty() && place != sellers_[items_[i].seller].location) {
            items_[i].ownPlace = true;
            const auto blank = place.find(' ');
            itemsByPlace_[place.substr(0, blank)].push_back(i);
            if (blank != std::string::npos && place.substr(blank + 1) != place.substr(0, blank))
                itemsByPlace_[place.substr(blank + 1)].push_back(i);
        }
        // Filled in item index order, before the per-seller sort below.
        sellers_[items_[i].seller].items.push_back(i);
    }
    // Each seller's items by volume, highest first; stable_sort keeps ties in catalog order.
    for (auto& s : sellers_)
        std::stable_sort(s.items.begin(), s.items.end(), [this](std::uint32_t a, std::uint32_t b) {
            return items_[a].row.volume > items_[b].row.volume;
        });

    // Items are grouped by category position, and stable_sort keeps catalog order within a
    // category. A subtree's positions form one range, so its items form one contiguous run. Two
    // binary searches find it: the first item at or after dfsBegin and the first at or after
    // dfsEnd.
    byCategory_.resize(items_.size());
    std::iota(byCategory_.begin(), byCategory_.end(), 0u);
    std::stable_sort(byCategory_.begin(), byCategory_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return items_[a].dfsPos < items_[b].dfsPos;
    });
    for (auto& c : categories_) {
        auto lo = std::lower_bound(byCategory_.begin(), byCategory_.end(), c.dfsBegin,
                                   [this](std::uint32_t item, std::uint32_t pos) {
                                       return items_[item].dfsPos < pos;
                                   });
        auto hi = std::lower_bound(lo, byCategory_.end(), c.dfsEnd,
                                   [this](std::uint32_t item, std::uint32_t pos) {
                                       return items_[item].dfsPos < pos;
                                   });
        c.itemBegin = static_cast<std::uint32_t>(lo - byCategory_.begin());
        c.itemEnd = static_cast<std::uint32_t>(hi - byCategory_.begin());
    }
}

void TCatalog::BuildPrices(const std::vector<TPriceRow>& rows)
{
    // Rows of unknown items are left out; each item's rows end up by time,
    // one per time.
    priceBegin_.assign(items_.size() + 1, 0);
    // The first pass counts rows per item into priceBegin_[item + 1], and the running sum then
    // turns the counts into start offsets, with the total in the last entry. Rows with a negative
    // price, or for an unknown item, are dropped without counting as skipped.
    std::vector<std::uint32_t> owner(rows.size(), kNoItem);
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (const auto it = itemById_.find(rows[r].num_iid); it != itemById_.end() && rows[r].price >= 0) {
            owner[r] = it->second;
            ++priceBegin_[it->second + 1];
        }
    std::partial_sum(priceBegin_.begin(), priceBegin_.end(), priceBegin_.begin());
    prices_.resize(priceBegin_.back());
    // next is each item's fill cursor, starting at its offset, so rows land in their item's slice
    // in input order.
    std::vector<std::size_t> next(priceBegin_.begin(), priceBegin_.end() - 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (owner[r] != kNoItem)
            prices_[next[owner[r]]++] = {rows[r].time, rows[r].price};
    std::vector<TPricePoint> kept;
    kept.reserve(prices_.size());
    std::size_t begin = 0;
    // Each slice is then sorted by time, and repeated times collapse onto the last row given for
    // that time. Rows at times 5, 3, 5 with prices 10, 20, 30 keep 3:20 and 5:30.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto first = prices_.begin() + static_cast<std::ptrdiff_t>(priceBegin_[i]);
        const auto last = prices_.begin() + static_cast<std::ptrdiff_t>(priceBegin_[i + 1]);
        std::stable_sort(first, last, [](const TPricePoint& a, const TPricePoint& b) { return a.time < b.time; });
        // priceBegin_[i] is overwritten only after first and last were read, so the next round
        // still reads the old priceBegin_[i + 1].
        priceBegin_[i] = begin;
        for (auto p = first; p != last; ++p)
            if (kept.size() == begin || kept.back().time != p->time)
                kept.push_back(*p);
            else
                kept.back() = *p;
        begin = kept.size();
    }
    // Closes the last item's range, since the loop rewrote only the entries up to the last item.
    priceBegin_[items_.size()] = begin;
    prices_ = std::move(kept);
}

void TCatalog::BuildOrders()
{
    using Key = std::function<std::int64_t(const TItem&)>;
    const Key volume = [](const TItem& i) { return i.row.volume; };
    const Key price = [](const TItem& i) { return i.row.price; };
    const Key credit = [this](const TItem& i) {
        return static_cast<std::int64_t>(sellers_[i.seller].row.credit_score);
    };
    const Key commissionVolume = [](const TItem& i) { return i.commissionVolume; };
    const Key commissionNum = [](const TItem& i) { return i.row.commission_num; };
    const Key commissionRate = [](const TItem& i) { return i.row.commission_rate; };
    const Key delist = [](const TItem& i) { return i.delistTime; };
    // Entries follow the TOrder enumerators one for one, because Rank and Ordered index these
    // arrays by the enumerator's value; true means descending.
    const std::array<std::pair<Key, bool>, kOrderCount> orders = {{
        {volume, true},        {volume, false},        {price, false},
        {price, true},         {credit, true},         {credit, false},
        {commissionVolume, true}, {commissionNum, true}, {commissionRate, true},
        {delist, true},        {delist, false},
    }};
    for (std::size_t o = 0; o < kOrderCount; ++o) {
        const auto& [key, descending] = orders[o];
        // Keys are computed once per order, so the comparator reads a vector instead of calling
        // the std::function on every comparison.
        std::vector<std::int64_t> keys(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i)
            keys[i] = key(items_[i]);
        auto& order = ordered_[o];
        order.resize(items_.size());
        std::iota(order.begin(), order.end(), 0u);
        // Ties go to the lower item id, so every order is total and stable.
        std::sort(order.begin(), order.end(), [&, desc = descending](std::uint32_t a, std::uint32_t b) {
            if (keys[a] != keys[b])
                return desc ? keys[a] > keys[b] : keys[a] < keys[b];
            return items_[a].row.num_iid < items_[b].row.num_iid;
        });
        // rank is the inverse of order: if order[p] is item i, then rank[i] is p.
        auto& rank = ranks_[o];
        rank.resize(items_.size());
        for (std::uint32_t p = 0; p < order.size(); ++p)
            rank[order[p]] = p;
    }
}

// Each lookup returns a pointer into the catalog's vectors, or nullptr when absent; those vectors
// are not changed after construction, so the pointers live as long as the catalog.
const TCatalog::TCategory* TCatalog::FindCategory(std::int64_t cid) const
{
    const auto it = categoryByCid_.find(cid);
    return it == categoryByCid_.end() ? nullptr : &categories_[it->second];
}

const TCatalog::TSeller* TCatalog::FindSeller(std::string_view nick) const
{
    // The maps are keyed by std::string, so the view is copied into one for the lookup.
    const auto it = sellerByNick_.find(std::string(nick));
    return it == sellerByNick_.end() ? nullptr : &sellers_[it->second];
}

const TCatalog::TSeller* TCatalog::FindSellerById(std::int64_t id) const
{
    const auto it = sellerById_.find(id);
    return it == sellerById_.end() ? nullptr : &sellers_[it->second];
}

const std::vector<std::uint32_t>* TCatalog::SellersAt(std::string_view place) const
{
    const auto it = sellersByPlace_.find(std::string(place));
    return it == sellersByPlace_.end() ? nullptr : &it->second;
}

const std::vector<std::uint32_t>* TCatalog::ItemsAt(std::string_view place) const
{
    const auto it = itemsByPlace_.find(std::string(place));
    return it == itemsByPlace_.end() ? nullptr : &it->second;
}

const TCatalog::TItem* TCatalog::FindItem(std::int64_t num_iid) const
{
    const auto it = itemById_.find(num_iid);
    return it == itemById_.end() ? nullptr : &items_[it->second];
}
