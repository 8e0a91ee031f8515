/*
 * Converts result rows with 8-bit texts into favourites with UTF-8 texts and integer prices, and
 * turns favourites back into rows whose place column holds the kept price and its change.
 * FavouriteOfShopItem builds a row and passes it through FavouriteOfRow, so seller items get the
 * same id and price checks. DropNotice matches two lists from before and after a pricing round by
 * item id.
 */
#include "FavouriteRows.h"

#include <algorithm>
#include <cstdlib>

#include "Price.h"
#include "codepage.h"

std::string PriceChangeText(const TFavourite& f)
{
    if (f.lastPrice == f.keptPrice)
        return {};
    const bool down = f.lastPrice < f.keptPrice;
    // Only the size of the change is formatted, because the arrow gives its direction: kept 1500
    // and last 1200 give down, with by 300.
    const std::int64_t by = down ? f.keptPrice - f.lastPrice : f.lastPrice - f.keptPrice;
    return std::string(down ? "\u2193 \uFFE5" : "\u2191 \uFFE5") + YuanText(by);
}

std::optional<TFavourite> FavouriteOfRow(const Tbk_Items_Info& row, std::int64_t now)
{
    const auto price = PriceFen(row.price);
    if (row.num_iid.empty() || !price)
        return std::nullopt;
    TFavourite f;
    f.num_iid = row.num_iid;
    f.title = AnsiToUtf8(row.title);
    f.pic_url = row.pic_url;
    f.nick = AnsiToUtf8(row.nick);
    f.click_url = row.click_url;
    f.keptPrice = f.lastPrice = *price;
    f.keptAt = now;
    return f;
}

std::optional<TFavourite> FavouriteOfShopItem(const SHOP_ITEM& shop, const ITEM& item,
                                              const std::string& clickUrl, std::int64_t now)
{
    Tbk_Items_Info row;
    row.num_iid = item.num_iid;
    row.title = item.title;
    row.pic_url = item.pic_url;
    row.nick = shop.nick;
    row.click_url = clickUrl;
    row.price = item.price;
    return FavouriteOfRow(row, now);
}

std::vector<TFavourite> ShownOrder(std::vector<TFavourite> favourites)
{
    // The value is positive when the price fell. Gone items get the lowest value so they sort
    // after any rise, and stable_sort keeps the kept order among equal values. With kept 1000,
    // last 800 (200) sorts before last 1000 (0), which sorts before last 1100 (-100).
    const auto drop = [](const TFavourite& f) { return f.gone ? INT64_MIN : f.keptPrice - f.lastPrice; };
    std::stable_sort(favourites.begin(), favourites.end(),
                     [&](const TFavourite& a, const TFavourite& b) { return drop(a) > drop(b); });
    return favourites;
}

Tbk_Items_Info FavouriteRow(const TFavourite& f)
{
    Tbk_Items_Info row;
    row.num_iid = f.num_iid;
    row.title = Utf8ToAnsi(f.title);
    row.pic_url = f.pic_url;
    row.nick = Utf8ToAnsi(f.nick);
    row.click_url = f.click_url;
    row.price = YuanText(f.lastPrice);
    std::string place;
    if (f.gone) {
        place = "\u5DF2\u4E0B\u67B6"; // 已下架
    } else {
        place = "\u6536\u85CF\u65F6 \uFFE5" + YuanText(f.keptPrice); // 收藏时 ￥
        const std::string change = PriceChangeText(f);
        if (!change.empty())
            place += " " + change;
    }
    row.item_location = Utf8ToAnsi(place);
    return row;
}

std::optional<TDropNotice> DropNotice(const std::vector<TFavourite>& before, const std::vector<TFavourite>& after)
{
    int dropped = 0;
    const TFavourite* largest = nullptr;
    std::int64_t largestBy = 0;
    const TFavourite* reached = nullptr;
    for (const TFavourite& now : after) {
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&](const TFavourite& b) { return b.num_iid == now.num_iid; });
        // A drop is measured against the item's last price in before, not its kept price. Items
        // that are new in after, gone or not cheaper are skipped.
        if (was == before.end() || now.gone || now.lastPrice >= was->lastPrice)
            continue;
        ++dropped;
        const std::int64_t by = was->lastPrice - now.lastPrice;
        if (!largest || by > largestBy) {
            largest = &now;
            largestBy = by;
        }
        // Only a crossing in this round counts, and only the first one in after's order: with
        // target 1000, was 1100 and now 950 reaches it, but was 990 and now 950 does not.
        if (!reached && now.targetPrice && now.lastPrice <= *now.targetPrice && was->lastPrice > *now.targetPrice)
            reached = &now;
    }
    if (!dropped)
        return std::nullopt;
    TDropNotice notice;
    notice.summary = "\u964D\u4EF7\u63D0\u9192"; // 降价提醒
    std::string body = std::to_string(dropped) + " \u4EF6\u6536\u85CF\u964D\u4EF7"; // 件收藏降价
    if (reached)
        body += "\uFF1B\u5DF2\u5230\u4EF7\uFF1A" + reached->title + " \uFFE5" + YuanText(reached->lastPrice); // ；已到价：
    // An item that both reached its target and dropped most is named only once.
    if (largest && largest != reached)
        body += "\uFF1B\u964D\u5F97\u6700\u591A\uFF1A" + largest->title + " \u2193 \uFFE5" + YuanText(largestBy); // ；降得最多：
    notice.body = body;
    return notice;
}
