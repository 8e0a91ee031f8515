#pragma once
// What comes back of the last run: its result tabs (conditions, page and
// view, in order), the keyword box's list and the notebook page, as one
// text for the user's data file. Reading is bounded: a text that is too
// long, not ours or damaged gives nothing, and every count and text is cut
// to a bound; the window checks list indexes against its own lists.

#include <optional>
#include <string>
#include <vector>

struct TSavedTab {
    bool favourites = false; // "我的收藏"
    std::string keyword;     // UTF-8
    bool hasCategory = false;
    std::string category; // caption of the category, UTF-8
    int cid = 0;
    std::string startPrice, endPrice;
    int sort = 0, startCredit = 0, endCredit = 19, area = 0;
    bool guarantee = false;
    int view = 0;
    int page = 1;

    bool operator==(const TSavedTab&) const = default;
};

struct TRunState {
    std::vector<TSavedTab> tabs;
    std::vector<std::string> keywords; // UTF-8, in the box's order
    int notebookPage = 0;

    bool operator==(const TRunState&) const = default;

    static constexpr std::size_t kMaxText = 1 << 20;
    static constexpr std::size_t kMaxTabs = 100;
    static constexpr std::size_t kMaxKeywords = 100;
    static constexpr std::size_t kMaxField = 1000; // bytes of one text
};

std::string EncodeRunState(const TRunState& state);
std::optional<TRunState> DecodeRunState(const std::string& text);
