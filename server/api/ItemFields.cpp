/*
 * Names the item fields a reply may ask for and writes them as XML elements. Select turns a
 * requested list into fields allowed for the reply's kind, and Write and Value render each one for
 * an item. Values come from the item's row, its seller, its category or its links; the fields that
 * only dress up a reply come from Mix of the item id, so the same item always gets the same
 * values.
 */
#include "ItemFields.h"

#include <array>
#include <ctime>
#include <utility>

#include "Values.h"

namespace {

using F = TItemField;

// A field's name in requests and replies, and whether affiliate and marketplace replies may ask
// for it.
struct TName {
    std::string_view name;
    F field;
    bool affiliate;
    bool marketplace;
};

constexpr std::array<TName, 47> kNames = {{
    {"nick", F::nick, true, true},
    {"title", F::title, true, true},
    {"price", F::price, true, true},
    {"pic_url", F::pic_url, true, true},
    {"num_iid", F::num_iid, true, true},
    {"click_url", F::click_url, true, false},
    {"commission", F::commission, true, false},
    {"commission_num", F::commission_num, true, false},
    {"commission_rate", F::commission_rate, true, false},
    {"commission_volume", F::commission_volume, true, false},
    {"shop_click_url", F::shop_click_url, true, false},
    {"seller_credit_score", F::seller_credit_score, true, false},
    {"item_location", F::item_location, true, false},
    {"volume", F::volume, true, true},
    {"cid", F::cid, false, true},
    {"num", F::num, false, true},
    {"desc", F::desc, false, true},
    {"type", F::type, false, true},
    {"is_ex", F::is_ex, false, true},
    {"is_3D", F::is_3D, false, true},
    {"props", F::props, false, true},
    {"ems_fee", F::ems_fee, false, true},
    {"location", F::location, false, true},
    {"modified", F::modified, false, true},
    {"post_fee", F::post_fee, false, true},
    {"list_time", F::list_time, false, true},
    {"is_taobao", F::is_taobao, false, true},
    {"is_timing", F::is_timing, false, true},
    {"input_str", F::input_str, false, true},
    {"detail_url", F::detail_url, false, true},
    {"input_pids", F::input_pids, false, true},
    {"is_virtual", F::is_virtual, false, true},
    {"postage_id", F::postage_id, false, true},
    {"valid_thru", F::valid_thru, false, true},
    {"one_station", F::one_station, false, true},
    {"delist_time", F::delist_time, false, true},
    {"seller_cids", F::seller_cids, false, true},
    {"express_fee", F::express_fee, false, true},
    {"has_invoice", F::has_invoice, false, true},
    {"has_showcase", F::has_showcase, false, true},
    {"stuff_status", F::stuff_status, false, true},
    {"has_discount", F::has_discount, false, true},
    {"has_warranty", F::has_warranty, false, true},
    {"auction_point", F::auction_point, false, true},
    {"freight_payer", F::freight_payer, false, true},
    {"property_alias", F::property_alias, false, true},
    {"approve_status", F::approve_status, false, true},
}};

// Linear search of the table; a field missing from it gets an empty name.
std::string_view NameOf(F field)
{
    for (const auto& n : kNames)
        if (n.field == field)
            return n.name;
    return {};
}

// A stable per-item number for the fields that only dress up a reply.
std::uint64_t Mix(std::int64_t id)
{
    // Only multiplies and xor-shifts, so equal ids always give equal numbers, and nearby ids give
    // unrelated ones.
    std::uint64_t z = static_cast<std::uint64_t>(id) * 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 31)) * 0xbf58476d1ce4e5b9ULL;
    return z ^ (z >> 29);
}

const char* Bool(bool b) { return b ? "true" : "false"; }

} // namespace

TItemFields::TItemFields(const TCatalog& catalog, std::string baseUrl)
    : catalog_(catalog), links_(std::move(baseUrl))
{
}

// Keeps request order, skips unknown names and names not allowed for the kind, and keeps only the
// first of repeats. For example "title,cid,title" gives [title] for an affiliate reply, since cid
// is marketplace-only.
std::vector<TItemField> TItemFields::Select(std::string_view list, TKind kind)
{
    std::vector<TItemField> out;
    for (const auto part : SplitList(list)) {
        for (const auto& n : kNames) {
            if (n.name != part)
                continue;
            // A name matches at most one entry, so a disallowed match stops the search at once.
            if (kind == TKind::Affiliate ? !n.affiliate : !n.marketplace)
                break;
            bool seen = false;
            for (F f : out)
                seen = seen || f == n.field;
            if (!seen)
                out.push_back(n.field);
            break;
        }
    }
    return out;
}

void TItemFields::Write(TXmlWriter& w, TItemField field, const TCatalog::TItem& item,
                        const std::string* title) const
{
    const std::string_view name = NameOf(field);
    // A caller-supplied title replaces the item's own title.
    if (field == F::title && title) {
        w.Element(name, *title);
        return;
    }
    // Location is written as a nested element with city and state, so it never reaches Value here.
    if (field == F::location) {
        const auto& s = catalog_.Sellers()[item.seller].row;
        w.Open(name);
        w.Element("city", s.city);
        w.Element("state", s.state);
        w.Close();
        return;
    }
    w.Element(name, Value(field, item));
}

std::string TItemFields::Value(TItemField field, const TCatalog::TItem& item) const
{
    const auto& r = item.row;
    const auto& seller = catalog_.Sellers()[item.seller];
    const std::uint64_t h = Mix(r.num_iid);
    // Without auto_send the seller pays when h % 3 is 0; has_discount needs h % 3 to be 1, so such
    // an item never has both, whereas auto_send makes the seller pay on every item.
    const bool sellerPays = r.auto_send || h % 3 == 0;
    switch (field) {
    case F::nick: return seller.row.nick;
    case F::title: return r.title;
    case F::price: return FormatHundredths(r.price);
    case F::pic_url: return links_.PicUrl(item);
    case F::num_iid: return std::to_string(r.num_iid);
    case F::click_url: return links_.ClickUrl(item);
    case F::commission: return FormatHundredths(item.commission);
    case F::commission_num: return std::to_string(r.commission_num);
    // The rate is scaled by 100 before the same formatting as price and commission.
    case F::commission_rate: return FormatHundredths(r.commission_rate * 100);
    case F::commission_volume: return FormatHundredths(item.commissionVolume);
    case F::shop_click_url: return links_.ShopClickUrl(seller);
    case F::seller_credit_score: return std::to_string(seller.row.credit_score);
    case F::item_location: return r.item_location.empty() ? seller.location : r.item_location;
    case F::volume: return std::to_string(r.volume);
    case F::cid: return std::to_string(r.cid);
    case F::num: return std::to_string(r.stock);
    case F::desc:
        // Joins the title, the category name and the seller nick into one fixed sentence.
        return r.title + "。" + catalog_.Categories()[item.category].row.name + "，" +
               seller.row.nick + "出品，正品保证，欢迎选购。";
    case F::type: return "fixed";
    case F::is_ex: return "true";
    case F::is_3D: return "false";
    // h % 90000 + 10000 lies in 10000 to 99999, so the value always has five digits.
    case F::props: return "20000:" + std::to_string(h % 90000 + 10000);
    case F::ems_fee: return sellerPays ? "0.00" : "20.00";
    case F::location: return seller.location;
    // Adds under two days (h % 172800 seconds) to the listing time, so modified is never before
    // it.
    case F::modified: return FormatTime(r.list_time + static_cast<std::int64_t>(h % 172800));
    case F::post_fee: return sellerPays ? "0.00" : "10.00";
    case F::list_time: return FormatTime(r.list_time);
    case F::is_taobao: return "true";
    case F::is_timing: return "false";
    case F::input_str: return "";
    case F::detail_url: return links_.DetailUrl(item);
    case F::input_pids: return "";
    case F::is_virtual: return Bool(r.auto_send);
    case F::postage_id: return "0";
    case F::valid_thru: return "7";
    case F::one_station: return "false";
    case F::delist_time: return FormatTime(item.delistTime);
    case F::seller_cids: return "";
    case F::express_fee: return sellerPays ? "0.00" : "15.00";
    case F::has_invoice: return Bool(h % 2 == 0);
    case F::has_showcase: return Bool(h % 5 == 0);
    case F::stuff_status: return "new";
    case F::has_discount: return Bool(h % 3 == 1);
    case F::has_warranty: return Bool(r.guarantee);
    case F::auction_point: return "0";
    case F::freight_payer: return sellerPays ? "seller" : "buyer";
    case F::property_alias: return "";
    case F::approve_status: return "onsale";
    }
    return {};
}

std::string FormatTime(std::int64_t seconds)
{
    // Shown in Beijing time (UTC+8), as the marketplace did.
    const std::time_t t = static_cast<std::time_t>(seconds + 8 * 3600);
    // gmtime_r on the shifted seconds yields the local fields directly; 0 seconds becomes
    // "1970-01-01 08:00:00".
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}
