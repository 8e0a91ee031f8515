// The item menu of the result pane and the "我的收藏" tab, through real
// right-clicks, keys and the window menu against the in-process server.

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <QWebEngineScript>

#include "BrowserPane.h"
#include "DesktopNotifier.h"
#include "Replies.h"
#include "FormFixture.h"
#include "Notebook.h"
#include "Launcher.h"
#include "PaneTestKit.h"
#include "TempDir.h"
#include "UserStore.h"
#include "codepage.h"

namespace {

// The menu's action texts in order; the tests compare them with whole caption lists.
QStringList Captions(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->text();
    return out;
}

} // namespace

// Adds a user store in a temporary folder and a recording launcher to the window fixture. Keeping,
// forgetting and opening items can then be checked afterwards through the store and through the
// launcher's calls.
class TFavouritesTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        // Set in SetUp so it is in place before any StartForm hands it to the window.
        userStorePath = dir.Path() + "user/pallido.sqlite";
        SetLauncher(&launcher);
    }
    void TearDown() override
    {
        // Cleared so the global does not keep pointing at this fixture's launcher, which is
        // destroyed with the fixture.
        SetLauncher(nullptr);
        TFormTest::TearDown();
    }
    bool PageShows(int items)
    {
        // Counts the item boxes by their ".li" class in the application script world; WaitUntil
        // retries until the count matches.
        return WaitUntil([&] {
            return kit::Js(form->web, QStringLiteral("document.querySelectorAll('.li').length"),
                           QWebEngineScript::ApplicationWorld)
                       .toInt() == items;
        });
    }
    // Right-clicks item box `index` of the result pane; the item menu, or
    // null when none opened.
    QMenu* RightClickItem(int index)
    {
        // A menu left open by an earlier click is closed first, so the visibility wait below sees
        // the new one.
        if (form->ItemMenu)
            form->ItemMenu->close();
        const QPoint at = kit::CentreOf(form->web, QStringLiteral(".li .div_title > a"), index);
        kit::Click(form->web, at, Qt::RightButton);
        // The wait's result is not checked here; the return value says whether a menu is showing.
        WaitUntil([this] { return form->ItemMenu && form->ItemMenu->isVisible(); }, 5000);
        return form->ItemMenu && form->ItemMenu->isVisible() ? form->ItemMenu.data() : nullptr;
    }
    static void Choose(QMenu* menu, const char* name)
    {
        // Actions are found by object name rather than caption, because the keep action's caption
        // switches between 收藏 and 取消收藏.
        QAction* a = menu->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(a);
        menu->close();
        a->trigger();
    }
    std::vector<TFavourite> Kept()
    {
        // Reads the store afresh from disk on each call; a store that cannot be opened reads as no
        // favourites.
        auto opened = TUserStore::Open(userStorePath);
        return opened.store ? opened.store->Favourites() : std::vector<TFavourite>{};
    }
    // The titles of the shown result page, in page order.
    QStringList ShownTitles()
    {
        return kit::Js(form->web,
                       QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.div_title > a'),"
                                      "function(a){return a.textContent;})"),
                       QWebEngineScript::ApplicationWorld)
            .toStringList();
    }

    TTempDir dir;
    TRecordingLauncher launcher;
};

TEST_F(TFavouritesTest, TheItemMenuKeepsCopiesAndOpensTheItemUnderThePointerInBothViews)
{
    StartForm();
    for (int view : {0, 1}) {
        SCOPED_TRACE(view);
        form->bsSkinComboBox4->setCurrentIndex(view);
        form->bsSkinComboBox4Change();
        ASSERT_TRUE(WaitUntil([this] { return !form->web->AwaitingComplete(); }));
        ASSERT_TRUE(PageShows(40));
        ASSERT_TRUE(kit::WaitForPictures(form->web));
        // Index 2 in the first view and 3 in the second, so each view keeps a different item.
        const int index = 2 + view; // in sight; item n = index + 1 of page 1
        const std::string n = std::to_string(index + 1);

        QMenu* menu = RightClickItem(index);
        ASSERT_TRUE(menu);
        const QStringList fresh{QStringLiteral("收藏"), QStringLiteral("复制链接"), QStringLiteral("在浏览器中打开")};
        EXPECT_EQ(Captions(menu), fresh);
        Choose(menu, "ItemCopy");
        // Demo items link to base + "click/" + n, so the first view copies base + "click/3".
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), base + "click/" + n);

        Choose(RightClickItem(index), "ItemOpen");
        ASSERT_FALSE(launcher.calls.empty());
        EXPECT_EQ(launcher.calls.back().url, base + "click/" + n);

        Choose(RightClickItem(index), "ItemKeep");
        const std::vector<TFavourite> kept = Kept();
        // One favourite is kept per view, so after view v the store holds v + 1 entries.
        ASSERT_EQ(kept.size(), static_cast<std::size_t>(view + 1));
        // Demo ids are 9000 + n, and demo prices are 19 + (n·37 mod 300) yuan; for item 3 that is
        // 19 + 111 = 130 yuan, i.e. 13000 fen.
        EXPECT_EQ(kept.back().num_iid, std::to_string(9000 + index + 1));
        EXPECT_EQ(kept.back().click_url, base + "click/" + n);
        EXPECT_EQ(QString::fromStdString(kept.back().title), Title(index));
        EXPECT_EQ(kept.back().keptPrice, (19 + ((index + 1) * 37) % 300) * 100);
        EXPECT_EQ(kept.back().lastPrice, kept.back().keptPrice);

        // Kept now: the menu offers to forget it instead.
        menu = RightClickItem(index);
        ASSERT_TRUE(menu);
        EXPECT_EQ(Captions(menu).value(0), QStringLiteral("取消收藏"));
        menu->close();
    }
    // The page's bytes were only read: no page request, no other tab.
    EXPECT_EQ(form->bsSkinTabControl1->count(), 1);
}

TEST_F(TFavouritesTest, MyFavouritesOpensWithCtrlDAndTheWindowMenuSortedByDropAndForgetsFromTheMenu)
{
    {
        // Written through the store before the window starts, so the favourites come from the
        // window's start-up read.
        auto opened = TUserStore::Open(userStorePath);
        ASSERT_TRUE(opened.store);
        const auto make = [](const char* id, const char* title, std::int64_t kept, std::int64_t last, bool gone) {
            TFavourite f;
            f.num_iid = id;
            f.title = title;
            f.click_url = std::string("http://127.0.0.1/c/") + id;
            f.keptPrice = kept;
            f.lastPrice = last;
            f.gone = gone;
            return f;
        };
        for (const TFavourite& f : {make("1", "涨价 <b>", 1000, 1300, false), make("2", "已售完", 500, 500, true),
                                    make("3", "降价", 5000, 3800, false), make("4", "小降", 900, 850, false)})
            ASSERT_TRUE(opened.store->Keep(f));
    }
    StartForm();
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(form->bsSkinTabControl1->count(), 2);
    EXPECT_EQ(form->bsSkinTabControl1->currentIndex(), 1);
    EXPECT_EQ(form->bsSkinTabControl1->tabText(1), QStringLiteral("我的收藏"));
    // The shown order follows the drop ordering: 降价 falls 1200 fen, then 小降 falls 50, 涨价 <b>
    // rises, and the gone 已售完 comes last.
    ASSERT_TRUE(PageShows(4));
    EXPECT_EQ(ShownTitles(), (QStringList{QStringLiteral("降价"), QStringLiteral("小降"), QStringLiteral("涨价 <b>"),
                                          QStringLiteral("已售完")}));
    const QString places = kit::Js(form->web, QStringLiteral("document.body.innerText"),
                                   QWebEngineScript::ApplicationWorld).toString();
    EXPECT_TRUE(places.contains(QStringLiteral("收藏时 ￥50.00 ↓ ￥12.00"))) << places.toStdString();
    EXPECT_TRUE(places.contains(QStringLiteral("收藏时 ￥10.00 ↑ ￥3.00")));
    EXPECT_TRUE(places.contains(QStringLiteral("已下架")));

    // The window menu's entry shows the same tab again, no second one.
    form->ActivateTab(0);
    form->N7->trigger();
    EXPECT_EQ(form->bsSkinTabControl1->count(), 2);
    EXPECT_EQ(form->bsSkinTabControl1->currentIndex(), 1);
    ASSERT_TRUE(PageShows(4));

    // Box 1 is 小降 in the shown order; forgetting it leaves three boxes, with 涨价 <b> moved up to
    // second place.
    QMenu* menu = RightClickItem(1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Captions(menu).value(0), QStringLiteral("取消收藏"));
    Choose(menu, "ItemKeep");
    ASSERT_TRUE(PageShows(3));
    EXPECT_EQ(ShownTitles().value(1), QStringLiteral("涨价 <b>"));
    std::vector<std::string> left;
    for (const TFavourite& f : Kept())
        left.push_back(f.num_iid);
    // The store keeps the remaining ids in the order they were kept, not in the shown order.
    EXPECT_EQ(left, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(TFavouritesTest, TheMenuKeyOpensTheMenuOfTheFocusedItemAndNothingOpensOffItems)
{
    StartForm();
    ASSERT_TRUE(PageShows(40));
    ASSERT_TRUE(kit::WaitForPictures(form->web));
    // Off every item (the page's top edge) no menu opens.
    kit::Click(form->web, QPoint(2, 1), Qt::RightButton);
    // Gives any menu time to appear before checking that none did.
    Settle(300);
    EXPECT_FALSE(form->ItemMenu && form->ItemMenu->isVisible());

    // Focus is placed by script on the sixth title link, so the Menu key opens item 6's menu
    // without any pointer.
    kit::Js(form->web, QStringLiteral("document.querySelectorAll('.div_title > a')[5].focus()"),
            QWebEngineScript::ApplicationWorld);
    kit::Key(form->web, Qt::Key_Menu);
    ASSERT_TRUE(WaitUntil([this] { return form->ItemMenu && form->ItemMenu->isVisible(); }, 5000));
    Choose(form->ItemMenu, "ItemCopy");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), base + "click/6");
}

TEST_F(TFavouritesTest, TheLastRunsTabsKeywordsAndPageComeBackAndAskOnlyWhenShown)
{
    StartForm();
    // Two searches add the 连衣裙 and 凉鞋 tabs. The second also changes a combo box and a check box
    // and then moves to its next page, so the saved state holds more than keywords.
    form->bsSkinComboBox1->setEditText(QStringLiteral("连衣裙"));
    Search();
    form->bsSkinComboBox1->setEditText(QStringLiteral("凉鞋"));
    form->bsSkinComboBoxEx3->setCurrentIndex(2);
    form->bsSkinCheckRadioBox1->setChecked(true);
    Search();
    ASSERT_EQ(form->bsSkinTabControl1->count(), 3);
    form->NextButClick();
    ASSERT_TRUE(WaitIdle());
    form->bsSkinComboBox4->setCurrentIndex(1);
    form->bsSkinComboBox4Change();
    form->ShowFavourites();
    form->bsSkinNotebook1->SetPageIndex(1);
    // The last items request so far is the next page of 凉鞋; it is kept to compare with the request
    // made when that tab is restored.
    const auto asked = Last(kItems);
    CloseForm();

    // Requests counted from here on come from the restarted window.
    const std::size_t before = Count(kItems);
    StartForm(false);
    ASSERT_TRUE(WaitUntil([this] { return form->bsSkinTabControl1->count() == 4 && !form->SearchRunning(); }));
    QStringList captions;
    for (int i = 0; i < 4; ++i)
        captions << form->bsSkinTabControl1->tabText(i);
    // The start-up search's tab is not there twice.
    EXPECT_EQ(captions, (QStringList{form->bsSkinTabControl1->tabText(0), QStringLiteral("连衣裙"),
                                     QStringLiteral("凉鞋"), QStringLiteral("我的收藏")}));
    EXPECT_EQ(form->bsSkinTabControl1->currentIndex(), 0);
    EXPECT_EQ(form->bsSkinNotebook1->PageIndex(), 1);
    EXPECT_EQ(form->bsSkinComboBox1->count(), 2);
    EXPECT_EQ(form->bsSkinComboBox1->itemText(1), QStringLiteral("凉鞋"));
    Settle(300);
    EXPECT_EQ(Count(kItems), before + 1); // the start-up search only

    form->bsSkinTabControl1->setCurrentIndex(2);
    // Showing the 凉鞋 tab sends its single deferred request.
    ASSERT_TRUE(WaitUntil([&] { return Count(kItems) == before + 2; }));
    ASSERT_TRUE(WaitIdle());
    const auto again = Last(kItems);
    // The restored request must repeat the saved one parameter by parameter; "-" marks a parameter
    // absent on that side.
    for (const char* key : {"q", "sort", "guarantee", "page_no", "cid", "start_price", "end_price"})
        EXPECT_EQ(again.count(key) ? again.at(key) : "-", asked.count(key) ? asked.at(key) : "-") << key;
    EXPECT_EQ(form->bsSkinComboBox4->currentIndex(), 1);
    EXPECT_FALSE(Title(0).isEmpty()); // its rows arrived
    // Shown once: no further request when it is shown again.
    form->bsSkinTabControl1->setCurrentIndex(0);
    form->bsSkinTabControl1->setCurrentIndex(2);
    Settle(200);
    EXPECT_EQ(Count(kItems), before + 2);

    // "清除浏览记录" forgets the tabs and keywords; favourites stay.
    {
        // Kept directly through the store while the window runs, to show that 清除浏览记录 leaves
        // favourites alone.
        auto opened = TUserStore::Open(userStorePath);
        TFavourite f;
        f.num_iid = "1";
        f.title = "t";
        ASSERT_TRUE(opened.store->Keep(f));
    }
    form->N8->trigger();
    EXPECT_EQ(form->bsSkinComboBox1->count(), 0);
    CloseForm();
    StartForm();
    Settle(500);
    EXPECT_EQ(form->bsSkinTabControl1->count(), 1);
    EXPECT_EQ(form->bsSkinComboBox1->count(), 0);
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(TFavouritesTest, FavouritesArePricedInTheBackgroundAfterTheFirstTabAndGoneOnesKept)
{
    {
        // Three favourites, each kept and last priced at 50.00 yuan.
        auto opened = TUserStore::Open(userStorePath);
        for (const char* id : {"9001", "9002", "9003"}) {
            TFavourite f;
            f.num_iid = id;
            f.title = id;
            f.keptPrice = f.lastPrice = 5000;
            ASSERT_TRUE(opened.store->Keep(f));
        }
    }
    server.SetHandler("/taobao/tbk_items_convert.php", [](const TRecordedRequest& r) {
        TCannedReply reply;
        // All three ids go out in one request, since three is under the 40 per request. The reply
        // leaves out 9003, which must therefore be marked gone.
        EXPECT_EQ(r.params.at("num_iids"), "9001,9002,9003,");
        reply.body = replies::Doc("taobaoke_items_convert_response",
                                  "<taobaoke_items><taobaoke_item><num_iid>9002</num_iid><price>38.00</price>"
                                  "</taobaoke_item><taobaoke_item><num_iid>9001</num_iid><price>50.00</price>"
                                  "</taobaoke_item></taobaoke_items><total_results>2</total_results>");
        return reply;
    });
    // No notification service on this bus: nothing breaks.
    prepare = [](TForm1& f) {
        // A notifier on a bus address that does not exist, so the drop notice for 9002 has nowhere
        // to go.
        f.Notifier = new TDesktopNotifier(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")), &f);
    };
    StartForm();
    // The whole round takes exactly one convert request.
    ASSERT_TRUE(WaitUntil([this] { return Count("/taobao/tbk_items_convert.php") == 1; }));
    ASSERT_TRUE(WaitUntil([this] {
        const auto kept = Kept();
        // The round counts as done once the third favourite kept, 9003, is marked gone in the
        // store.
        return kept.size() == 3 && kept[2].gone;
    }));
    const std::vector<TFavourite> kept = Kept();
    // 9001, answered at 50.00, keeps 5000; 9002, answered at 38.00, falls to 3800.
    EXPECT_EQ(kept[0].lastPrice, 5000);
    EXPECT_EQ(kept[1].lastPrice, 3800);
    EXPECT_FALSE(kept[1].gone);
    EXPECT_TRUE(kept[2].gone);
    ASSERT_TRUE(form->PriceTimer);
    EXPECT_EQ(form->PriceTimer->interval(), TForm1::kPriceWatchIntervalMs);
    form->ShowFavourites();
    ASSERT_TRUE(PageShows(3));
    // 9002 comes first for its 1200 fen drop, unchanged 9001 next, and the gone 9003 last.
    EXPECT_EQ(ShownTitles(), (QStringList{QStringLiteral("9002"), QStringLiteral("9001"), QStringLiteral("9003")}));
    // Showing the favourites uses the stored prices and sends no further convert request.
    EXPECT_EQ(Count("/taobao/tbk_items_convert.php"), 1u);
}
