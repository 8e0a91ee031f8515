/*
 * Answers the price-history request for one item. It checks the signature over num_iid then days,
 * validates both values and finds the item, then walks the item's price rows from the one in
 * effect when the span begins up to the current time. Each row is written as a Beijing date and a
 * price. The clock given at construction sets the current time, so a fixed clock gives repeatable
 * replies.
 */
#include "ItemPricesScript.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "ApiError.h"
#include "Signature.h"
#include "Values.h"
#include "XmlWriter.h"

namespace {

std::string Error(const TApiError& e) { return ErrorReply(e.code, e.msg); }

// "2026-12-01" in Beijing time.
std::string FormatDate(std::int64_t seconds)
{
    // Adding eight hours before reading the time as UTC yields Beijing's date, so 17:00 UTC on one
    // day is dated the next day.
    const std::time_t t = static_cast<std::time_t>(seconds + 8 * 3600);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

} // namespace

TItemPricesScript::TItemPricesScript(const TCatalog& catalog, TClock clock)
    : catalog_(catalog), clock_(std::move(clock))
{
}

std::string TItemPricesScript::Reply(const TQueryString& q) const
{
    const std::string& idText = q.Get("num_iid");
    const std::string& daysText = q.Get("days");
    if (auto e = CheckSigned(q, idText + daysText))
        return Error(*e);
    if (idText.empty())
        return Error(TApiError::Missing("num_iid"));
    if (daysText.empty())
        return Error(TApiError::Missing("days"));
    const auto id = ParseId(idText);
    if (!id)
        return Error(TApiError::Invalid("num_iid"));
    const auto days = ParseId(daysText);
    if (!days || *days < 1 || *days > kMaxDays)
        return Error(TApiError::Invalid("days"));
    const auto* item = catalog_.FindItem(*id);
    if (!item)
        return Error(TApiError::Invalid("num_iid"));

    // An empty clock falls back to the system time in whole seconds.
    const std::int64_t now = clock_ ? clock_() : static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t from = now - *days * 24 * 3600;
    // The offset from the start of Items() is the index Prices expects, which assumes FindItem
    // points into that vector.
    const auto index = static_cast<std::uint32_t>(item - catalog_.Items().data());
    const auto history = catalog_.Prices(index);
    // The first row shown is the last one at or before the span's start.
    std::size_t first = 0;
    // With rows at days 0, 10 and 20 and the span starting on day 15, first stops at the day-10
    // row, the price then in effect; if every row is later than the start, first stays 0.
    while (first + 1 < history.size() && history[first + 1].time <= from)
        ++first;
    TXmlWriter w("item_prices_get_response", 256 + history.size() * 64);
    w.Element("num_iid", static_cast<long long>(*id));
    w.Open("prices");
    // Rows stamped after the current time are not written.
    for (std::size_t i = first; i < history.size() && history[i].time <= now; ++i) {
        w.Open("price");
        // A row from before the span is dated at the span's start.
        w.Element("date", FormatDate(std::max(history[i].time, from)));
        w.Element("value", FormatHundredths(history[i].price));
        w.Close();
    }
    w.Close();
    return w.Finish();
}
