/*
 * Fills the category, price range, page and keyword parts of a TItemQuery from the request. Each
 * reader leaves the query untouched when its parameter is empty and returns an Invalid error
 * naming the parameter when the value does not parse.
 */
#include "ScriptConditions.h"

#include <utility>

#include "Values.h"

namespace conditions {

std::optional<TApiError> Category(const TCatalog& c, const TQueryString& q, TItemQuery& out)
{
    const std::string& text = q.Get("cid");
    if (text.empty())
        return std::nullopt;
    const auto cid = ParseId(text);
    if (!cid)
        return TApiError::Invalid("cid");
    // Category 0 means no category filter.
    if (*cid == 0)
        return std::nullopt;
    out.category = c.FindCategory(*cid);
    // An unknown category is not an error; the query is marked to match nothing.
    if (!out.category)
        out.nothing = true;
    return std::nullopt;
}

std::optional<TApiError> PriceRange(const TQueryString& q, TItemQuery& out)
{
    if (auto error = Bounds(q, "start_price", "end_price", ParseHundredths, out.priceLo, out.priceHi))
        return error;
    // Bounds given as 50 and 10 become the range 10 to 50.
    if (out.priceLo > out.priceHi)
        std::swap(out.priceLo, out.priceHi);
    return std::nullopt;
}

std::optional<TApiError> Page(const TQueryString& q, TItemQuery& out)
{
    const std::string& text = q.Get("page_no");
    if (text.empty())
        return std::nullopt;
    const auto v = ParsePageNo(text);
    if (!v)
        return TApiError::Invalid("page_no");
    out.pageNo = *v;
    return std::nullopt;
}

std::optional<TApiError> Keyword(const TQueryString& q, const char* key, TItemQuery& out)
{
    auto k = TKeyword::Parse(q.Get(key));
    if (!k)
        return TApiError::Invalid(key);
    // A keyword that parses replaces the query's keyword even when it came from an empty
    // parameter.
    out.keyword = std::move(*k);
    return std::nullopt;
}

} // namespace conditions
