#pragma once
// Favourites as the result pages show them, and result rows as favourites.
// No Qt and no window: prices, the change since an item was kept, the order
// of the "我的收藏" page and the rows it is rendered from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Favourite.h"
#include "Price.h"
#include "ShopItem.h"
#include "Taobaoke_Items.h"

// The change from the kept price to the last one seen, UTF-8: "↓ ￥12.00",
// "↑ ￥3.00", empty when the price is the same.
std::string PriceChangeText(const TFavourite& favourite);

// The favourite made of a result row (8-bit texts) kept at `now`; nothing
// when the row has no id or no readable price.
std::optional<TFavourite> FavouriteOfRow(const Tbk_Items_Info& row, std::int64_t now);
// The same for an item of a seller page, with its (converted) click link.
std::optional<TFavourite> FavouriteOfShopItem(const SHOP_ITEM& shop, const ITEM& item,
                                              const std::string& clickUrl, std::int64_t now);

// The order of the "我的收藏" page: the largest drop first, then the others
// in the order they were kept; items the server no longer knows last.
std::vector<TFavourite> ShownOrder(std::vector<TFavourite> favourites);
// The page row of a favourite, in 8-bit texts: the last price seen as its
// price, and in its place column the price when kept with the change, or
// "已下架".
Tbk_Items_Info FavouriteRow(const TFavourite& favourite);

// The notification after a pricing round ("降价提醒"): how many favourites
// dropped from `before` to `after` and the one named, a favourite that
// reached its target price first, else the largest drop. Nothing when none
// dropped. UTF-8.
struct TDropNotice {
    std::string summary;
    std::string body;
};
std::optional<TDropNotice> DropNotice(const std::vector<TFavourite>& before, const std::vector<TFavourite>& after);
