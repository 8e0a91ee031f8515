// The last run's state as a text: what goes in comes back, and hostile
// texts give nothing or are cut to their bounds.

#include <gtest/gtest.h>

#include "RunState.h"

TEST(RunState, WhatIsSavedComesBackInOrder)
{
    TRunState state;
    TSavedTab a;
    a.keyword = "连衣裙 \"<&>";
    a.hasCategory = true;
    a.category = "女装";
    a.cid = 16;
    a.startPrice = "10";
    a.endPrice = "99";
    a.sort = 3;
    a.startCredit = 2;
    a.endCredit = 11;
    a.area = 5;
    a.guarantee = true;
    a.view = 1;
    a.page = 7;
    TSavedTab f;
    f.favourites = true;
    state.tabs = {a, f, TSavedTab{}};
    state.keywords = {"凉鞋", "a"};
    state.notebookPage = 2;
    EXPECT_EQ(DecodeRunState(EncodeRunState(state)), state);
}

TEST(RunState, HostileTextsGiveNothingOrAreBounded)
{
    for (const char* bad : {"", "{", "[]", "{\"format\":2,\"tabs\":[]}", "{\"tabs\":[]}", "null"})
        EXPECT_FALSE(DecodeRunState(bad)) << bad;
    EXPECT_FALSE(DecodeRunState(std::string(TRunState::kMaxText + 1, ' ')));

    // Out-of-range numbers fall back, long texts are dropped, counts are cut.
    std::string tabs;
    for (int i = 0; i < 150; ++i)
        tabs += std::string(i ? "," : "") + "{\"page\":500,\"view\":7,\"sort\":-3,\"keyword\":\"" +
                std::string(TRunState::kMaxField + 1, 'k') + "\"}";
    const auto state = DecodeRunState("{\"format\":1,\"notebookPage\":9,\"tabs\":[" + tabs + ",5]}");
    ASSERT_TRUE(state);
    ASSERT_EQ(state->tabs.size(), TRunState::kMaxTabs);
    EXPECT_EQ(state->tabs[0].page, 1);
    EXPECT_EQ(state->tabs[0].view, 0);
    EXPECT_EQ(state->tabs[0].sort, 0);
    EXPECT_EQ(state->tabs[0].keyword, "");
    EXPECT_EQ(state->notebookPage, 0);
}
