/*
 * Parses, matches and highlights search keywords. Parse splits the ASCII-folded text into distinct
 * terms at blanks. Matches and Highlight then look for those terms as plain substrings of a title
 * folded the same way, so byte positions agree between folded and original text.
 */
#include "Keyword.h"

#include <algorithm>
#include <utility>

#include "Utf8.h"

namespace {

// Length of the blank at `p`, 0 when there is none.
std::size_t BlankAt(std::string_view s, std::size_t p)
{
    if (s[p] == ' ' || s[p] == '\t' || s[p] == '\r' || s[p] == '\n')
        return 1;
    // compare treats a count past the end as the rest of the string, so a short tail just fails to
    // match.
    if (s.compare(p, 3, "\xe3\x80\x80") == 0) // U+3000 ideographic space
        return 3;
    return 0;
}

} // namespace

std::optional<TKeyword> TKeyword::Parse(std::string_view utf8)
{
    // The size and encoding checks come before any folding or splitting, so bad input is never
    // scanned.
    if (utf8.size() > kMaxBytes || !IsUtf8(utf8))
        return std::nullopt;
    TKeyword k;
    const std::string folded = FoldAscii(utf8);
    std::size_t p = 0;
    while (p < folded.size()) {
        while (p < folded.size()) {
            const std::size_t b = BlankAt(folded, p);
            if (b == 0)
                break;
            p += b;
        }
        const std::size_t start = p;
        while (p < folded.size() && BlankAt(folded, p) == 0)
            ++p;
        if (p > start) {
            std::string term = folded.substr(start, p - start);
            // Duplicate terms are kept once. "Red red" gives one term, and the term limit below
            // counts distinct terms.
            if (std::find(k.terms_.begin(), k.terms_.end(), term) == k.terms_.end())
                k.terms_.push_back(std::move(term));
        }
    }
    if (k.terms_.size() > kMaxTerms)
        return std::nullopt;
    return k;
}

bool TKeyword::Matches(std::string_view foldedTitle) const
{
    for (const auto& t : terms_)
        if (foldedTitle.find(t) == std::string_view::npos)
            return false;
    return true;
}

std::string TKeyword::Highlight(std::string_view title) const
{
    static constexpr std::string_view kOpen = "<span class=H>";
    static constexpr std::string_view kClose = "</span>";
    // FoldAscii keeps every byte position, so offsets found in the folded copy apply unchanged to
    // the original title.
    const std::string folded = FoldAscii(title);
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const auto& t : terms_) {
        for (std::size_t at = folded.find(t); at != std::string::npos;
             at = folded.find(t, at + t.size()))
            spans.emplace_back(at, at + t.size());
    }
    if (spans.empty())
        return std::string(title);
    std::sort(spans.begin(), spans.end());
    std::string out;
    out.reserve(title.size() + spans.size() * (kOpen.size() + kClose.size()));
    std::size_t done = 0;
    for (std::size_t i = 0; i < spans.size();) {
        std::size_t begin = spans[i].first;
        std::size_t end = spans[i].second;
        // Spans that overlap or touch merge. With terms "ab" and "bc" in "abcd", (0,2) and (1,3)
        // become (0,3), giving "<span class=H>abc</span>d".
        for (++i; i < spans.size() && spans[i].first <= end; ++i)
            end = std::max(end, spans[i].second);
        out.append(title.substr(done, begin - done));
        out.append(kOpen);
        out.append(title.substr(begin, end - begin));
        out.append(kClose);
        done = end;
    }
    out.append(title.substr(done));
    return out;
}
