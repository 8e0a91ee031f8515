// Prices, price changes and the order and rows of the "我的收藏" page.

#include <gtest/gtest.h>

#include "FavouriteRows.h"
#include "codepage.h"

TEST(FavouriteRows, PricesAreReadAsFenAndAnythingElseIsRefused)
{
    // Each text is paired with its fen, or with nothing where PriceFen must refuse it: an empty
    // text, a trailing or leading dot, a sign, three decimals, a comma, an exponent, 13 integer
    // digits and a leading blank.
    const struct {
        const char* text;
        std::optional<std::int64_t> fen;
    } cases[] = {
        {"12.50", 1250}, {"12.5", 1250}, {"12", 1200}, {"0.05", 5}, {"999999999999.99", 99999999999999},
        {"", std::nullopt}, {"12.", std::nullopt}, {".5", std::nullopt}, {"-1.00", std::nullopt},
        {"1.005", std::nullopt}, {"1,00", std::nullopt}, {"1e3", std::nullopt}, {"1000000000000", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PriceFen(c.text), c.fen) << c.text;
    // YuanText pads the cents to two digits, so 5 fen reads "0.05".
    EXPECT_EQ(YuanText(1250), "12.50");
    EXPECT_EQ(YuanText(5), "0.05");
    EXPECT_EQ(YuanText(0), "0.00");
}

TEST(FavouriteRows, TheChangeSaysDirectionAndAmount)
{
    TFavourite f;
    // The change is kept minus last: 5000 - 3800 = 1200 fen gives "↓ ￥12.00". A rise shows "↑",
    // and equal prices give an empty text.
    const struct {
        std::int64_t kept, last;
        const char* text;
    } cases[] = {{5000, 3800, "↓ ￥12.00"}, {1000, 1300, "↑ ￥3.00"}, {700, 700, ""}, {101, 100, "↓ ￥0.01"}};
    for (const auto& c : cases) {
        f.keptPrice = c.kept;
        f.lastPrice = c.last;
        EXPECT_EQ(PriceChangeText(f), c.text) << c.kept << " " << c.last;
    }
}

TEST(FavouriteRows, ThePageShowsTheLargestDropFirstAndGoneItemsLast)
{
    const auto make = [](const char* id, std::int64_t kept, std::int64_t last, bool gone) {
        TFavourite f;
        f.num_iid = id;
        f.keptPrice = kept;
        f.lastPrice = last;
        f.gone = gone;
        return f;
    };
    // Equal drops keep the order they were kept in.
    const std::vector<TFavourite> shown = ShownOrder({make("up", 100, 200, false), make("gone", 900, 100, true),
                                                      make("same1", 300, 300, false), make("big", 5000, 1000, false),
                                                      make("same2", 400, 400, false), make("small", 500, 490, false)});
    std::vector<std::string> ids;
    for (const TFavourite& f : shown)
        ids.push_back(f.num_iid);
    // Drops come first, largest to smallest (4000, then 10 fen). The unchanged items follow in
    // kept order, then the rise, and the gone item comes last even though its price fell by 800.
    EXPECT_EQ(ids, (std::vector<std::string>{"big", "small", "same1", "same2", "up", "gone"}));
}

TEST(FavouriteRows, RowsCarryTheLastPriceAndTheChangeAndComeBackAsTheSameFavourite)
{
    TFavourite f;
    f.num_iid = "42";
    f.title = "连衣裙 <span class=H>新款</span>";
    f.nick = "小店";
    f.pic_url = "http://127.0.0.1/p/42";
    f.click_url = "http://127.0.0.1/c/42";
    f.keptPrice = 5000;
    f.lastPrice = 3800;
    // The row's price is the last price. item_location carries the kept price with the change, and
    // for a gone favourite it is just "已下架".
    Tbk_Items_Info row = FavouriteRow(f);
    EXPECT_EQ(row.price, "38.00");
    EXPECT_EQ(AnsiToUtf8(row.title), f.title);
    EXPECT_EQ(AnsiToUtf8(row.item_location), "收藏时 ￥50.00 ↓ ￥12.00");
    f.gone = true;
    EXPECT_EQ(AnsiToUtf8(FavouriteRow(f).item_location), "已下架");

    // Reading the row back takes its shown price, 3800, as the new kept price and stamps 77 as
    // keptAt. A row without num_iid, or with an unreadable price, gives nothing.
    const std::optional<TFavourite> back = FavouriteOfRow(row, 77);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->num_iid, "42");
    EXPECT_EQ(back->title, f.title);
    EXPECT_EQ(back->nick, "小店");
    EXPECT_EQ(back->click_url, f.click_url);
    EXPECT_EQ(back->keptPrice, 3800);
    EXPECT_EQ(back->keptAt, 77);
    row.num_iid.clear();
    EXPECT_FALSE(FavouriteOfRow(row, 77));
    row.num_iid = "42";
    row.price = "n/a";
    EXPECT_FALSE(FavouriteOfRow(row, 77));
}

TEST(FavouriteRows, TheDropNoticeCountsTheDropsAndNamesATargetReachedFirstElseTheLargestDrop)
{
    const auto make = [](const char* id, std::int64_t last, std::optional<std::int64_t> target = {}) {
        TFavourite f;
        f.num_iid = id;
        f.title = std::string("t") + id;
        f.lastPrice = last;
        f.targetPrice = target;
        return f;
    };
    // In the before list, item 2 has a 4500 target, and item 4 is absent from every after list.
    const std::vector<TFavourite> before{make("1", 1000), make("2", 5000, 4500), make("3", 900), make("4", 300)};
    struct {
        std::vector<TFavourite> after;
        const char* body; // nullptr: no notice
    } cases[] = {
        {{make("1", 1000), make("2", 5000, 4500), make("3", 900)}, nullptr},
        {{make("1", 1100), make("2", 5000, 4500), make("3", 950)}, nullptr},
        {{make("1", 800), make("2", 4900, 4500), make("3", 600)}, "3 件收藏降价；降得最多：t3 ↓ ￥3.00"},
        {{make("1", 200), make("2", 4400, 4500), make("3", 600)}, "3 件收藏降价；已到价：t2 ￥44.00；降得最多：t1 ↓ ￥8.00"},
        {{make("1", 800), make("2", 4400, 4500), make("3", 600)}, "3 件收藏降价；已到价：t2 ￥44.00"},
        {{make("1", 1000), make("2", 4400, 4500), make("5", 1)}, "1 件收藏降价；已到价：t2 ￥44.00"},
    };
    // Item 4 comes back gone only in the first case, where it must not count as a drop.
    TFavourite gone = make("4", 0);
    gone.gone = true;
    cases[0].after.push_back(gone); // gone is no drop
    for (const auto& c : cases) {
        // In the third case, items 1, 2 and 3 fall by 200, 100 and 300 fen, so there are three
        // drops and t3 is named; item 2 at 4900 is still above its target. In the fifth case, item
        // 2 reaches its target and also falls most (600), so only its target line appears. In the
        // sixth, new item 5 has no earlier price and does not count.
        const std::optional<TDropNotice> notice = DropNotice(before, c.after);
        if (!c.body) {
            EXPECT_FALSE(notice);
            continue;
        }
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->summary, "降价提醒");
        EXPECT_EQ(notice->body, c.body);
    }
}
