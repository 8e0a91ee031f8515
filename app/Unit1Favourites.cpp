// Favourites: the item menu of the result and seller pages, the user's data
// file and the "我的收藏" tab.

#include <ctime>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>

#include "AnsiText.h"
#include "BrowserPane.h"
#include "FavouriteRows.h"
#include "Unit1.h"
#include "UserStore.h"

namespace {

// Whole seconds from std::time, widened to 64 bits; this is the timestamp passed to FavouriteOfRow
// and FavouriteOfShopItem when a menu is built.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The rows of a tab up to the first without a title.
int RowCount(const TAB& tab)
{
    // Counting stops at the first empty title, so filled rows after a blank one are not counted:
    // titles "a", "b", "", "c" give 2.
    int n = 0;
    while (n < static_cast<int>(tab.items.size()) && !tab.items[static_cast<std::size_t>(n)].title.empty())
        ++n;
    return n;
}

} // namespace

// An empty path leaves UserStore as it was. restorePending_ and priceRoundPending_ are raised only
// when a store actually opened, so the later one-shot restore and price round have nothing to do
// otherwise. A moved-aside file is reported in preference to the open error.
void TForm1::OpenUserStore()
{
    if (UserStorePath.empty())
        return;
    TUserStore::TOpening opened = TUserStore::Open(UserStorePath);
    UserStore = std::move(opened.store);
    restorePending_ = UserStore != nullptr;
    priceRoundPending_ = UserStore != nullptr;
    if (!opened.movedAside.empty())
        ShowUserStoreMessage(QStringLiteral("收藏文件无法使用，已改名保存为 %1，并新建了一个。")
                                 .arg(QString::fromStdString(opened.movedAside)));
    else if (!UserStore)
        ShowUserStoreMessage(QStringLiteral("收藏文件无法打开：%1").arg(QString::fromStdString(opened.error)));
}

void TForm1::ShowUserStoreMessage(const QString& text)
{
    QMessageBox::warning(this, QStringLiteral("Pallido"), text);
}

// False both when there is no store and when the store's Keep fails.
bool TForm1::KeepFavourite(const TFavourite& favourite) { return UserStore && UserStore->Keep(favourite); }

// After a successful removal, the favourites tab is re-activated only when it is the tab on
// screen, the same step OnPriceRound takes after prices change.
bool TForm1::RemoveFavourite(const std::string& num_iid)
{
    if (!UserStore || !UserStore->Remove(num_iid))
        return false;
    const int at = FavouritesTabIndex();
    if (at >= 0 && at == bsSkinTabControl1->currentIndex())
        ActivateTab(at);
    return true;
}

// A linear scan of the store's list; an empty id never counts as a favourite.
bool TForm1::IsFavourite(const std::string& num_iid)
{
    if (!UserStore || num_iid.empty())
        return false;
    for (const TFavourite& f : UserStore->Favourites())
        if (f.num_iid == num_iid)
            return true;
    return false;
}

// Returns the index of the first tab flagged as favourites, or -1 when there is none.
int TForm1::FavouritesTabIndex() const
{
    for (std::size_t i = 0; i < TabList.size(); ++i)
        if (TabList[i]->favourites)
            return static_cast<int>(i);
    return -1;
}

// Every row and id is cleared first, so with no store, or with fewer favourites than rows, the
// remaining rows stay blank and RowCount stops at the first of them. Favourites beyond the number
// of rows are not shown.
void TForm1::FillFavouritesTab(TAB& tab)
{
    for (Tbk_Items_Info& row : tab.items)
        row = Tbk_Items_Info{};
    tab.ids.fill(std::string());
    tab.page_no = 1;
    tab.page_count = 0;
    if (!UserStore)
        return;
    const std::vector<TFavourite> shown = ShownOrder(UserStore->Favourites());
    for (std::size_t i = 0; i < shown.size() && i < tab.items.size(); ++i) {
        tab.items[i] = FavouriteRow(shown[i]);
        tab.ids[i] = shown[i].num_iid;
    }
}

void TForm1::ShowFavourites()
{
    int at = FavouritesTabIndex();
    if (at < 0) {
        auto tab = std::make_unique<TAB>();
        tab->favourites = true;
        tab->key = "favourites"; // never a condition key
        tab->view = bsSkinComboBox4->currentIndex() < 0 ? 0 : bsSkinComboBox4->currentIndex();
        TabList.push_back(std::move(tab));
        // Signals are blocked while the tab is added, so the tab bar's change handler does not run
        // before the explicit ActivateTab below.
        const QSignalBlocker block(bsSkinTabControl1);
        at = bsSkinTabControl1->addTab(QStringLiteral("我的收藏"));
        NameTabCloseButton(at);
    }
    ActivateTab(at);
}

// The menu works on a copy of the item taken now, so later changes to the tab do not alter what
// the actions use. For result rows the id comes from tab->ids. Indexes at or past the first
// untitled row, or past kShopPageItems on the seller page, open no menu.
void TForm1::ShowItemMenu(TBrowserPane* pane, int index, const QPoint& at)
{
    if (index < 0)
        return;
    std::optional<TFavourite> item;
    bool fromShop = false;
    bool inFavourites = false;
    if (pane == web) {
        const TAB* tab = SelectedTab();
        if (!tab || index >= RowCount(*tab))
            return;
        inFavourites = tab->favourites;
        Tbk_Items_Info row = tab->items[static_cast<std::size_t>(index)];
        row.num_iid = tab->ids[static_cast<std::size_t>(index)];
        item = FavouriteOfRow(row, Now());
        if (!item)
            return;
    } else if (pane == webShop) {
        const SHOP_ITEM& s = CurrentShop();
        if (index >= kShopPageItems || s.items[static_cast<std::size_t>(index)].title.empty())
            return;
        fromShop = true;
        item = FavouriteOfShopItem(s, s.items[static_cast<std::size_t>(index)], std::string(), Now());
        if (!item)
            return;
    } else {
        return;
    }
    // Only one item menu exists at a time; the old one is closed and, because of WA_DeleteOnClose,
    // deleted.
    if (ItemMenu)
        ItemMenu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ItemMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("商品菜单"));
    ItemMenu = menu;
    // The seller page's links are made on first use (the page is converted
    // as a click would convert it); the menu stays with the page it opened on.
    const int shop = shop_index;
    const int page = fromShop ? CurrentShop().page_no : 0;
    // For a seller item the link is built on demand and comes back empty when the seller or page
    // changed after the menu opened. For example, a menu opened on page 2 followed by a move to
    // page 3 makes every action below do nothing.
    auto link = [this, item, fromShop, index, shop, page]() -> std::string {
        if (!fromShop)
            return item->click_url;
        if (shop != shop_index || page != CurrentShop().page_no)
            return {};
        return ShopItemLink(index);
    };
    // On the favourites tab every row counts as kept without looking it up.
    const bool kept = inFavourites || IsFavourite(item->num_iid);
    QAction* keep = menu->addAction(kept ? QStringLiteral("取消收藏") : QStringLiteral("收藏"));
    keep->setObjectName(QStringLiteral("ItemKeep"));
    keep->setEnabled(UserStore != nullptr);
    // A new favourite is stored only when its link is non-empty.
    connect(keep, &QAction::triggered, this, [this, item, kept, link] {
        if (kept) {
            RemoveFavourite(item->num_iid);
            return;
        }
        TFavourite f = *item;
        f.click_url = link();
        if (!f.click_url.empty())
            KeepFavourite(f);
    });
    QAction* copy = menu->addAction(QStringLiteral("复制链接"));
    copy->setObjectName(QStringLiteral("ItemCopy"));
    connect(copy, &QAction::triggered, this, [link] {
        const std::string url = link();
        if (!url.empty())
            QGuiApplication::clipboard()->setText(Q(url));
    });
    QAction* open = menu->addAction(QStringLiteral("在浏览器中打开"));
    open->setObjectName(QStringLiteral("ItemOpen"));
    connect(open, &QAction::triggered, this, [this, link] {
        const std::string url = link();
        if (!url.empty())
            web->OpenWindow(url);
    });
    menu->popup(at);
}
