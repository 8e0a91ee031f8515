// Result tabs, the stored pages and paging.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeWidget>

#include "AnsiText.h"
#include "BrowserPane.h"
#include "Unit1.h"
#include "codepage.h"

namespace {

// Empties every field that CopyRow fills, so that a page shorter than the one before leaves no
// rows of the earlier page behind in the tab.
void ClearRow(Tbk_Items_Info& r)
{
    for (std::string* f : {&r.nick, &r.title, &r.price, &r.pic_url, &r.click_url, &r.shop_click_url,
                           &r.seller_credit_score, &r.item_location, &r.volume})
        f->clear();
}

// Copies only the nine shown fields; the row's num_iid is kept apart, in the tab's ids, by
// CopyResultsTo.
void CopyRow(const Tbk_Items_Info& from, Tbk_Items_Info& to)
{
    to.nick = from.nick;
    to.title = from.title;
    to.price = from.price;
    to.pic_url = from.pic_url;
    to.click_url = from.click_url;
    to.shop_click_url = from.shop_click_url;
    to.seller_credit_score = from.seller_credit_score;
    to.item_location = from.item_location;
    to.volume = from.volume;
}

// Text that is not a whole int gives 0, e.g. "300" gives 300, while "" or "12a" give 0.
int ToInt(const std::string& text)
{
    bool ok = false;
    const int v = QString::fromStdString(text).toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// The tab bar's index is used directly as the TabList index; null when no tab is selected (index
// -1) or the two disagree in size.
TAB* TForm1::SelectedTab() const
{
    const int i = bsSkinTabControl1->currentIndex();
    if (i < 0 || i >= static_cast<int>(TabList.size()))
        return nullptr;
    return TabList[static_cast<std::size_t>(i)].get();
}

// origin_.tab was taken when the worker started and the tab may have been closed since, so it is
// returned only if TabList still holds it; the pointer is compared, never dereferenced, before
// that.
TAB* TForm1::OriginTab() const
{
    for (const auto& tab : TabList)
        if (tab.get() == origin_.tab)
            return tab.get();
    return nullptr;
}

void TForm1::StoreSearchResult()
{
    if (!SearchResults)
        return;
    const TPanelValues& panel = origin_.panel;
    // The key comes from the conditions the search started with, not from the panel now, which may
    // have been changed while the worker ran.
    const std::string key = ConditionKey(panel);
    if (bsSkinTabControl1->count() > 0 && ReuseTab) {
        // A page goes to the tab that asked for it, which need not be the
        // one shown now; the shown one is activated again either way, which
        // also gives it back its page buttons.
        // A page that came back without items leaves the tab as it was, so
        // the user is never stranded on an empty page without a pager.
        TAB* tab = OriginTab();
        // An empty first title means the page came back with no items.
        if (tab && !(*SearchResults)[0].title.empty()) {
            tab->key = key;
            tab->page_no = origin_.page;
            CopyResultsTo(*tab);
        }
        ActivateTab(bsSkinTabControl1->currentIndex());
        return;
    }
    auto tab = std::make_unique<TAB>();
    tab->page_no = origin_.page;
    tab->key = key;
    tab->node = origin_.node;
    tab->keyword = panel.keyword;
    tab->start_price = panel.startPrice;
    tab->end_price = panel.endPrice;
    tab->sort = panel.sort;
    tab->start_credit = panel.startCredit;
    tab->end_credit = panel.endCredit;
    tab->view = origin_.view;
    tab->area = panel.area;
    tab->guarantee = panel.guarantee;
    // The keyword names the tab, else the category, else nothing; e.g. an empty keyword with a
    // category "Phones" gives "Phones".
    const QString caption = !tab->keyword.empty() ? Q(tab->keyword)
                            : tab->node           ? tab->node->text(0)
                                                  : QString();
    TabList.push_back(std::move(tab));
    {
        // Blocked so that adding and selecting the tab is not taken as a user's tab change before
        // its rows are copied; ActivateTab is called below instead.
        const QSignalBlocker block(bsSkinTabControl1);
        const int added = bsSkinTabControl1->addTab(caption);
        NameTabCloseButton(added);
        bsSkinTabControl1->setCurrentIndex(added);
    }
    // Goes to the tab just selected, which is the one pushed last while the tab bar and TabList
    // stay in step.
    CopyResultsToTab();
    ActivateTab(bsSkinTabControl1->count() - 1);
}

void TForm1::CopyResultsToTab()
{
    if (TAB* tab = SelectedTab())
        CopyResultsTo(*tab);
}

void TForm1::CopyResultsTo(TAB& tab)
{
    if (!SearchResults)
        return;
    for (Tbk_Items_Info& row : tab.items)
        ClearRow(row);
    const ATbk_Items_Info& rows = *SearchResults;
    tab.unfetched = false;
    // Every stored row sees the same total, so the first row's total_results gives the page count.
    tab.page_count = PageCount(rows[0].total_results);
    tab.ids.fill(std::string());
    // Rows are taken until the tab is full or the first row with an empty title, which ends the
    // page.
    for (std::size_t i = 0; i < tab.items.size() && !rows[i].title.empty(); ++i) {
        CopyRow(rows[i], tab.items[i]);
        tab.ids[i] = rows[i].num_iid;
    }
}

void TForm1::ActivateTab(int index)
{
    if (index < 0 || index >= static_cast<int>(TabList.size()))
        return;
    TAB& tab = *TabList[static_cast<std::size_t>(index)];
    // Off while the tree and the panel take the tab's values, and on again once they all hold
    // them.
    TreeSearchEnabled = false;
    if (tab.favourites) {
        // Its own rows, no conditions: the panel keeps what it holds.
        FillFavouritesTab(tab);
        const QSignalBlocker b(bsSkinComboBox4);
        bsSkinComboBox4->setCurrentIndex(tab.view);
    } else {
        // The sort, view and keyword boxes are set without their change signals, so taking the
        // tab's values is not handled as a user's choice.
        const QSignalBlocker b1(bsSkinComboBoxEx3), b2(bsSkinComboBox4), b3(bsSkinComboBox1);
        if (tab.node) {
            OpenCategoryParents(tab.node); // may replace tab.node by its parent
            bsSkinTreeView1->setCurrentItem(tab.node);
        }
        bsSkinComboBox1->setEditText(Q(tab.keyword));
        bsSkinSpinEdit1->setValue(ToInt(tab.start_price));
        bsSkinSpinEdit2->setValue(ToInt(tab.end_price));
        bsSkinComboBoxEx3->setCurrentIndex(tab.sort);
        bsSkinComboBoxEx1->setCurrentIndex(tab.start_credit);
        bsSkinComboBoxEx2->setCurrentIndex(tab.end_credit);
        bsSkinComboBox4->setCurrentIndex(tab.view);
        bsSkinComboBox3->setCurrentIndex(tab.area);
        bsSkinCheckRadioBox1->setChecked(tab.guarantee);
    }
    {
        const QSignalBlocker block(bsSkinTabControl1);
        bsSkinTabControl1->setCurrentIndex(index);
    }
    // Paging steps from the shown tab's page: a tab on page 3 makes Next ask for page 4.
    RequestedPage = tab.page_no;
    TreeSearchEnabled = true;
    ShowResultPage();
    UpdatePager();
    RenderSellerList();
    // A tab of the last run asks for its page when first shown.
    if (tab.unfetched && !searchPending_)
        RequestPage();
}

// With 5 pages, page 1 turns off first and back and page 5 turns off next and last; with 0 or 1
// page all four are off. The page list then holds 1 to count with the shown page chosen.
void TForm1::UpdatePager()
{
    const TAB* tab = SelectedTab();
    const int count = tab ? tab->page_count : 0;
    const int page = tab ? tab->page_no : 0;
    // While a search runs the page buttons stay off; its outcome updates them.
    if (count < 2 || searchPending_) {
        for (QPushButton* b : {IndexBut, BackBut, NextBut, TailBut})
            b->setEnabled(false);
    } else {
        for (QPushButton* b : {IndexBut, BackBut, NextBut, TailBut})
            b->setEnabled(true);
        if (page == 1) {
            IndexBut->setEnabled(false);
            BackBut->setEnabled(false);
        } else if (page == count) {
            NextBut->setEnabled(false);
            TailBut->setEnabled(false);
        }
    }
    const QSignalBlocker block(ComboBoxPage);
    ComboBoxPage->clear();
    for (int i = 1; i <= count; ++i)
        ComboBoxPage->addItem(QString::number(i));
    ComboBoxPage->setCurrentIndex(count > 0 ? page - 1 : -1);
}

bool TForm1::CloseTab(int index)
{
    // The last tab is never closed. The neighbour is activated first (the left one, or the second
    // one when closing the first), while TabList still matches the tab bar; the bar's own tab is
    // removed by bsSkinTabControl1Close afterwards.
    if (bsSkinTabControl1->count() < 2 || index < 0 || index >= static_cast<int>(TabList.size()))
        return false;
    ActivateTab(index > 0 ? index - 1 : 1);
    TabList.erase(TabList.begin() + index);
    return true;
}

void TForm1::bsSkinComboBox4Change()
{
    TAB* tab = SelectedTab();
    if (!tab)
        return;
    // The view is kept per tab, so switching tabs brings each one's view back.
    tab->view = bsSkinComboBox4->currentIndex();
    ShowResultPage();
    web->setFocus();
}

void TForm1::bsSkinTabControl1Change(int index) { ActivateTab(index); }

void TForm1::bsSkinTabControl1Close(int index)
{
    if (!CloseTab(index))
        return;
    // Without its signals, so removing the tab does not activate a tab a second time.
    const QSignalBlocker block(bsSkinTabControl1);
    bsSkinTabControl1->removeTab(index);
}

void TForm1::IndexButClick()
{
    if (searchPending_ || TabList.empty())
        return;
    RequestedPage = 1;
    RequestPage();
}

void TForm1::BackButClick()
{
    if (searchPending_ || TabList.empty())
        return;
    RequestedPage -= 1;
    RequestPage();
}

void TForm1::NextButClick()
{
    if (searchPending_ || TabList.empty())
        return;
    RequestedPage += 1;
    RequestPage();
}

void TForm1::TailButClick()
{
    if (searchPending_ || TabList.empty())
        return;
    // The page list holds one entry per page, so its count is the last page.
    RequestedPage = ComboBoxPage->count();
    RequestPage();
}

void TForm1::ComboBoxPageChange(int index)
{
    // The page already shown is not asked for again. After a failed request
    // RequestedPage is the page that failed, and choosing it must ask again.
    const TAB* shown = SelectedTab();
    // Choosing the page the tab already shows asks for nothing.
    if (searchPending_ || TabList.empty() || index < 0 || !shown || index + 1 == shown->page_no)
        return;
    RequestedPage = index + 1;
    RequestPage();
}
