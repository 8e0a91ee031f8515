/*
 * Reads a Range header value into at most one (first, last) pair, then fits such a pair to a body
 * length. ParseRangeHeader walks the text once, calling ReadNumber for each side of every dash,
 * and ResolveRange clamps or rejects the pair.
 */
#include "RangeHeader.h"

#include <string>

namespace {

constexpr long kHuge = 1'000'000'000'000'000'000L; // beyond any body

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Digits at `pos`; -1 when there are none. A number too long to hold reads
// as kHuge: still a range, but one no body can satisfy.
void ReadNumber(std::string_view s, std::size_t& pos, long& value)
{
    value = -1;
    const std::size_t start = pos;
    long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Once v reaches kHuge / 10, one more digit could overflow long, so v jumps to kHuge and
        // stays there for any later digits.
        v = v >= kHuge / 10 ? kHuge : v * 10 + (s[pos] - '0');
        ++pos;
    }
    if (pos > start)
        value = v;
}

} // namespace

bool ParseRangeHeader(std::string_view header, std::vector<TByteRange>& ranges)
{
    ranges.clear();
    constexpr std::string_view kUnit = "bytes=";
    if (header.substr(0, kUnit.size()) != kUnit)
        return false;
    std::size_t pos = kUnit.size();
    std::size_t count = 0;
    TByteRange first{-1, -1};
    while (true) {
        while (pos < header.size() && IsBlank(header[pos]))
            ++pos;
        TByteRange r;
        ReadNumber(header, pos, r.first);
        if (pos >= header.size() || header[pos] != '-')
            return false;
        ++pos;
        ReadNumber(header, pos, r.second);
        // Rejects a bare "-" and "500-400"; "500-" and "-300" pass with the missing side at -1.
        if ((r.first < 0 && r.second < 0) || (r.first >= 0 && r.second >= 0 && r.first > r.second))
            return false;
        // Only the first range is kept, but later ones are still checked, so one bad range fails
        // the whole header.
        if (count++ == 0)
            first = r;
        while (pos < header.size() && IsBlank(header[pos]))
            ++pos;
        if (pos == header.size())
            break;
        if (header[pos] != ',')
            return false;
        ++pos;
    }
    if (count == 1)
        ranges.push_back(first);
    return true;
}

std::optional<TByteRange> ResolveRange(TByteRange r, std::size_t length)
{
    const auto len = static_cast<long>(length);
    if (r.first < 0) { // the last r.second bytes
        if (r.second <= 0 || len == 0)
            return std::nullopt;
        // With length 1000, "-300" gives (700, 999), "-2000" gives (0, 999), and both "500-" and
        // "500-5000" give (500, 999) below.
        return TByteRange{r.second >= len ? 0 : len - r.second, len - 1};
    }
    if (r.first >= len)
        return std::nullopt;
    return TByteRange{r.first, r.second < 0 || r.second >= len ? len - 1 : r.second};
}
