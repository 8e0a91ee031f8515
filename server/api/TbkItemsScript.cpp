/*
 * Answers the affiliate item search. The signature is checked over fifteen values; when it fails
 * and no keyword was sent, the request is checked again as if the keyword were the literal
 * "keyword". The readers then fill a TItemQuery in order (category, price, page, sort, credit,
 * commission, flags, area) with the first error answered. Each result item is written with the
 * requested fields, its title replaced by one highlighted for the keyword.
 */
#include "TbkItemsScript.h"

#include <algorithm>

#include <utility>

#include "ApiError.h"
#include "ScriptConditions.h"
#include "Signature.h"
#include "Utf8.h"
#include "Values.h"
#include "XmlWriter.h"
#include "data.h"

namespace {

std::string Error(const TApiError& e) { return ErrorReply(e.code, e.msg); }

// The signature input: fifteen values in the client's order, `keyword`
// given separately.
std::string SignInput(const TQueryString& q, const std::string& keyword)
{
    std::string s;
    // The keyword comes between sort and page_no in the client's order, so the loop is split
    // around it.
    for (const char* key : {"cid", "area", "sort"})
        s += q.Get(key);
    s += keyword;
    for (const char* key : {"page_no", "auto_send", "end_price", "guarantee", "end_credit",
                            "start_price", "start_credit", "end_commissionNum",
                            "end_commissionRate", "start_commissionNum", "start_commissionRate"})
        s += q.Get(key);
    return s;
}

std::optional<TApiError> ReadSort(const TQueryString& q, TItemQuery& out)
{
    // kOrders is matched to SortKeys by position: the i-th sort key selects the i-th order, so it
    // needs an entry for every SortKeys index.
    static const TOrder kOrders[] = {TOrder::CommissionVolumeDesc, TOrder::PriceAsc,
                                     TOrder::PriceDesc,            TOrder::CreditDesc,
                                     TOrder::CommissionNumDesc,    TOrder::CommissionRateDesc};
    const std::string& text = q.Get("sort");
    if (text.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < SortKeys.size(); ++i) {
        if (SortKeys[i] == text) {
            out.order = kOrders[i];
            return std::nullopt;
        }
    }
    return TApiError::Invalid("sort");
}

std::optional<TApiError> ReadCredit(const TQueryString& q, TItemQuery& out)
{
    if (auto error = conditions::Bounds(q, "start_credit", "end_credit", ParseCreditLevel, out.creditLo,
                                        out.creditHi))
        return error;
    // Credit bounds given in reverse are swapped, as prices are.
    if (out.creditLo > out.creditHi)
        std::swap(out.creditLo, out.creditHi);
    return std::nullopt;
}

std::optional<TApiError> ReadCommission(const TQueryString& q, TItemQuery& out)
{
    if (auto error = conditions::Bounds(q, "start_commissionNum", "end_commissionNum", ParseId,
                                        out.commissionNumLo, out.commissionNumHi))
        return error;
    // Rates come in hundredths of a percent, possibly with decimals; the
    // catalog holds whole hundredths, so the bounds are rounded inwards.
    for (const char* key : {"start_commissionRate", "end_commissionRate"}) {
        const std::string& text = q.Get(key);
        if (text.empty())
            continue;
        const auto v = ParseHundredths(text);
        if (!v)
            return TApiError::Invalid(key);
        // Only the start key begins with "s".
        if (key[0] == 's')
            out.commissionRateLo = (*v + 99) / 100;
        else
            out.commissionRateHi = *v / 100;
    }
    return std::nullopt;
}

std::optional<TApiError> ReadFlags(const TQueryString& q, TItemQuery& out)
{
    for (const char* key : {"guarantee", "auto_send"}) {
        const std::string& text = q.Get(key);
        if (text.empty())
            continue;
        const auto v = ParseBool(text);
        if (!v)
            return TApiError::Invalid(key);
        (key[0] == 'g' ? out.guarantee : out.autoSend) = *v;
    }
    return std::nullopt;
}

std::optional<TApiError> ReadArea(const TCatalog& c, const TQueryString& q, std::size_t maxPlaces,
                                  TItemQuery& out)
{
    const std::string& text = q.Get("area");
    if (text.empty())
        return std::nullopt;
    if (!IsUtf8(text))
        return TApiError::Invalid("area");
    const auto places = SplitList(text);
    if (places.size() > maxPlaces)
        return TApiError::Invalid("area");
    // A list with no places leaves the query without an area filter.
    if (places.empty())
        return std::nullopt;
    // Sellers located in any listed place are flagged and that place's items are collected;
    // sorting then removing repeats leaves each item index once even when places share items.
    std::vector<char> marks(c.Sellers().size(), 0);
    for (const auto place : places) {
        if (const auto* sellers = c.SellersAt(place))
            for (auto s : *sellers)
                marks[s] = 1;
        if (const auto* items = c.ItemsAt(place))
            out.placed.insert(out.placed.end(), items->begin(), items->end());
    }
    std::sort(out.placed.begin(), out.placed.end());
    out.placed.erase(std::unique(out.placed.begin(), out.placed.end()), out.placed.end());
    out.sellers = std::move(marks);
    // Set only when at least one place was listed, whether or not any place was known.
    out.byPlace = true;
    return std::nullopt;
}

} // namespace

std::string TTbkItemsScript::Reply(const TQueryString& q) const
{
    // The client signs a keyword of exactly "keyword" without sending it.
    std::string keyword = q.Get("keyword");
    if (auto e = CheckSigned(q, SignInput(q, keyword))) {
        // The retry happens only when no keyword parameter was sent and the first failure was a
        // bad signature; any other case answers the first error.
        if (q.Has("keyword") || e->code != TApiError::InvalidSignature().code ||
            CheckSigned(q, SignInput(q, "keyword")))
            return Error(*e);
        // The search then runs with the literal keyword "keyword".
        keyword = "keyword";
    }
    if (q.Get("fields").empty())
        return Error(TApiError::Missing("fields"));

    TItemQuery query;
    query.pageSize = kPageSize;
    auto parsedKeyword = TKeyword::Parse(keyword);
    if (!parsedKeyword)
        return Error(TApiError::Invalid("keyword"));
    query.keyword = std::move(*parsedKeyword);
    // A request needs a cid or a keyword that parses to something non-empty.
    if (q.Get("cid").empty() && query.keyword.Empty())
        return Error(TApiError::Missing("cid or keyword"));
    std::optional<TApiError> e;
    if ((e = conditions::Category(catalog_, q, query)) || (e = conditions::PriceRange(q, query)) ||
        (e = conditions::Page(q, query)) || (e = ReadSort(q, query)) ||
        (e = ReadCredit(q, query)) || (e = ReadCommission(q, query)) ||
        (e = ReadFlags(q, query)) || (e = ReadArea(catalog_, q, kMaxPlaces, query)))
        return Error(*e);

    const auto fields = TItemFields::Select(q.Get("fields"), TItemFields::TKind::Affiliate);
    const TItemPage page = search_.Run(query);
    TXmlWriter w("taobaoke_items_get_response", 512 + page.items.size() * 900);
    w.Open("taobaoke_items");
    for (auto index : page.items) {
        const auto& item = catalog_.Items()[index];
        // The highlighted title is built for every item and passed to Write, which uses it only
        // for the title field.
        const std::string title = query.keyword.Highlight(item.row.title);
        w.Open("taobaoke_item");
        for (auto f : fields)
            fields_.Write(w, f, item, &title);
        w.Close();
    }
    w.Close();
    w.Element("total_results", static_cast<long long>(page.total));
    return w.Finish();
}
