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
