// The last run: its result tabs, the keyword box's list and the notebook
// page, kept in the user's data file at exit and brought back at start.

#include <QComboBox>
#include <QTabBar>
#include <QTreeWidget>

#include "AnsiText.h"
#include "Notebook.h"
#include "RunState.h"
#include "Unit1.h"
#include "UserStore.h"
#include "codepage.h"

namespace {

// The name under which the encoded run state is kept in the store.
constexpr const char* kRunStateName = "run";

// The loaded tree node of category `cid`, if any.
QTreeWidgetItem* FindCategory(QTreeWidget* tree, int cid)
{
    // Only nodes already loaded in the tree are searched; the first one whose id role matches is
    // returned.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, TForm1::kCategoryIdRole).toInt() == cid)
            return *it;
    return nullptr;
}

// An out-of-range index falls back: value 7 for a list of 5 entries gives fallback, and so does
// -1.
int Within(int value, const QComboBox* list, int fallback)
{
    return value >= 0 && value < list->count() ? value : fallback;
}

} // namespace

// Forgotten tabs are skipped, and tabs are kept only up to kMaxTabs. The favourites tab stores
// only its flag and view. Search tabs store their panel values converted from ANSI to UTF-8, plus
// their page. Keywords are kept in list order up to kMaxKeywords.
void TForm1::SaveRunState()
{
    if (!UserStore)
        return;
    TRunState state;
    for (const auto& tab : TabList) {
        if (tab->forgotten || state.tabs.size() >= TRunState::kMaxTabs)
            continue;
        TSavedTab saved;
        saved.favourites = tab->favourites;
        saved.view = tab->view;
        if (!tab->favourites) {
            const TPanelValues v = TabPanel(*tab);
            saved.keyword = AnsiToUtf8(v.keyword);
            saved.hasCategory = v.hasCategory;
            saved.category = AnsiToUtf8(v.category);
            saved.cid = v.cid;
            saved.startPrice = v.startPrice;
            saved.endPrice = v.endPrice;
            saved.sort = v.sort;
            saved.startCredit = v.startCredit;
            saved.endCredit = v.endCredit;
            saved.area = v.area;
            saved.guarantee = v.guarantee;
            saved.page = tab->page_no;
        }
        state.tabs.push_back(std::move(saved));
    }
    for (int i = 0; i < bsSkinComboBox1->count() && state.keywords.size() < TRunState::kMaxKeywords; ++i)
        state.keywords.push_back(bsSkinComboBox1->itemText(i).toStdString());
    state.notebookPage = bsSkinNotebook1->PageIndex();
    UserStore->SetState(kRunStateName, EncodeRunState(state));
}

void TForm1::RestoreRunStateOnce()
{
    if (!restorePending_ || !UserStore)
        return;
    // The flag is cleared before decoding, so missing or unreadable state is not tried again.
    restorePending_ = false;
    const std::optional<std::string> text = UserStore->State(kRunStateName);
    const std::optional<TRunState> state = text ? DecodeRunState(*text) : std::nullopt;
    if (!state)
        return;
    for (const std::string& keyword : state->keywords) {
        const QString k = QString::fromStdString(keyword);
        if (bsSkinComboBox1->findText(k, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            // Signals are blocked, and the typed text is put back after addItem, so restoring
            // keywords neither changes the edit text nor triggers handlers.
            const QSignalBlocker block(bsSkinComboBox1);
            const QString shown = bsSkinComboBox1->currentText();
            bsSkinComboBox1->addItem(k);
            bsSkinComboBox1->setEditText(shown);
        }
    }
    // The first tab is activated only when no tab existed before restoring, so a tab opened at
    // start-up stays selected.
    const bool hadTabs = !TabList.empty();
    for (const TSavedTab& saved : state->tabs) {
        if (saved.favourites) {
            if (FavouritesTabIndex() >= 0)
                continue;
            auto tab = std::make_unique<TAB>();
            tab->favourites = true;
            tab->key = "favourites";
            tab->view = saved.view;
            TabList.push_back(std::move(tab));
            const QSignalBlocker block(bsSkinTabControl1);
            NameTabCloseButton(bsSkinTabControl1->addTab(QStringLiteral("我的收藏")));
            continue;
        }
        // Restored search tabs are marked unfetched. Combo indexes are clamped to the lists'
        // current sizes, with the end credit falling back to the last entry. The tree node is null
        // when the category is not loaded.
        auto tab = std::make_unique<TAB>();
        tab->unfetched = true;
        tab->keyword = Utf8ToAnsi(saved.keyword);
        tab->node = saved.hasCategory ? FindCategory(bsSkinTreeView1, saved.cid) : nullptr;
        tab->hasCategory = saved.hasCategory;
        tab->cid = saved.cid;
        tab->category = Utf8ToAnsi(saved.category);
        tab->start_price = saved.startPrice;
        tab->end_price = saved.endPrice;
        tab->sort = Within(saved.sort, bsSkinComboBoxEx3, 0);
        tab->start_credit = Within(saved.startCredit, bsSkinComboBoxEx1, 0);
        tab->end_credit = Within(saved.endCredit, bsSkinComboBoxEx2, bsSkinComboBoxEx2->count() - 1);
        tab->area = Within(saved.area, bsSkinComboBox3, 0);
        tab->guarantee = saved.guarantee;
        tab->view = Within(saved.view, bsSkinComboBox4, 0);
        tab->page_no = saved.page;
        // The key is built from the same panel values, so a saved tab matching an already open
        // search tab is skipped.
        tab->key = ConditionKey(TabPanel(*tab));
        // The start-up search's own tab is not brought back twice.
        bool known = false;
        for (const auto& other : TabList)
            known = known || (!other->favourites && other->key == tab->key);
        if (known)
            continue;
        // The tab caption is the keyword, or the category when there is no keyword.
        const QString caption = !saved.keyword.empty() ? QString::fromStdString(saved.keyword)
                                                       : QString::fromStdString(saved.category);
        TabList.push_back(std::move(tab));
        const QSignalBlocker block(bsSkinTabControl1);
        NameTabCloseButton(bsSkinTabControl1->addTab(caption));
    }
    if (!hadTabs && !TabList.empty())
        ActivateTab(0);
    bsSkinNotebook1->SetPageIndex(state->notebookPage);
}

// Open tabs stay on screen but are marked so SaveRunState skips them. The keyword list is emptied
// while the typed text is kept. The saved state is also cleared from the store.
void TForm1::ForgetRun()
{
    for (const auto& tab : TabList)
        tab->forgotten = true;
    {
        const QSignalBlocker block(bsSkinComboBox1);
        const QString shown = bsSkinComboBox1->currentText();
        bsSkinComboBox1->clear();
        bsSkinComboBox1->setEditText(shown);
    }
    if (UserStore)
        UserStore->ClearState();
}
