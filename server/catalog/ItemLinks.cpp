/*
 * Builds item and shop addresses, preferring a link stored on the imported row and otherwise
 * composing one from the base address and the numeric id.
 */
#include "ItemLinks.h"

std::string TItemLinks::PicUrl(const TCatalog::TItem& item) const
{
    if (!item.row.pic_url.empty())
        return item.row.pic_url;
    const std::int64_t id = item.row.num_iid;
    // The id spreads pictures over four folders: num_iid 10 gives "bao/uploaded/i3/10.jpg".
    return base_ + "bao/uploaded/i" + std::to_string(id % 4 + 1) + "/" + std::to_string(id) + ".jpg";
}

std::string TItemLinks::ClickUrl(const TCatalog::TItem& item) const
{
    if (!item.row.click_url.empty())
        return item.row.click_url;
    return base_ + "click.htm?id=" + std::to_string(item.row.num_iid);
}

std::string TItemLinks::ShopClickUrl(const TCatalog::TSeller& seller) const
{
    if (!seller.row.shop_url.empty())
        return seller.row.shop_url;
    return base_ + "click.htm?sid=" + std::to_string(seller.row.id);
}

std::string TItemLinks::DetailUrl(const TCatalog::TItem& item) const
{
    // The detail address always comes from the base address, never from the row.
    return base_ + "item.htm?id=" + std::to_string(item.row.num_iid);
}
