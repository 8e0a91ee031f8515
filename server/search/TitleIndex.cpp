/*
 * Maps each code point and each adjacent pair of code points to an ascending list of the items
 * whose titles contain it. A keyword's candidates are the shortest list found among its terms'
 * grams.
 */
#include "TitleIndex.h"

#include "Utf8.h"

namespace {
// Stands for "no second code point" in the key of a single-code-point gram.
constexpr std::uint32_t kNone = 0xffffffffu;
} // namespace

void TTitleIndex::Add(std::uint32_t item, std::string_view foldedTitle)
{
    const auto cps = CodePoints(foldedTitle);
    auto post = [&](std::uint64_t key) {
        auto& list = grams_[key];
        // Comparing only with the last entry removes repeats within one title. This relies on
        // items arriving in increasing order.
        if (list.empty() || list.back() != item)
            list.push_back(item);
    };
    for (std::size_t i = 0; i < cps.size(); ++i) {
        post(Key(cps[i], kNone));
        if (i + 1 < cps.size())
            post(Key(cps[i], cps[i + 1]));
    }
}

std::span<const std::uint32_t> TTitleIndex::Postings(std::uint64_t key) const
{
    const auto it = grams_.find(key);
    if (it == grams_.end())
        return {};
    return it->second;
}

std::span<const std::uint32_t> TTitleIndex::Candidates(const TKeyword& keyword) const
{
    std::span<const std::uint32_t> best;
    bool first = true;
    for (const auto& term : keyword.Terms()) {
        const auto cps = CodePoints(term);
        // A one-code-point term has no pair, so its single gram is used. Longer terms use only
        // pairs, whose lists are never longer than their code points' lists.
        if (cps.size() == 1) {
            const auto list = Postings(Key(cps[0], kNone));
            if (first || list.size() < best.size())
                best = list;
            first = false;
        }
        for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
            const auto list = Postings(Key(cps[i], cps[i + 1]));
            if (first || list.size() < best.size())
                best = list;
            first = false;
        }
        // An empty list means no title can hold that gram, so no item can match and the search
        // stops.
        if (!first && best.empty())
            return {};
    }
    return best;
}
