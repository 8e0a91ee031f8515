// Price watch: the favourites priced again in the background, and the
// desktop notification when prices dropped.

#include <QTimer>

#include "DesktopNotifier.h"
#include "FavouriteRows.h"
#include "PriceWatch.h"
#include "Unit1.h"
#include "UserStore.h"
#include "data.h"

// The watcher, notifier and timer are created on the first call only. The timer's timeout calls
// this same method, so each interval starts another round. Clicking a notification opens the
// favourites tab and brings the window forward. With no favourites no round starts, but the timer
// keeps running.
void TForm1::StartPriceRound()
{
    if (!UserStore)
        return;
    if (!PriceWatch) {
        PriceWatch = new TPriceWatch(this);
        PriceWatch->done = [this](const TPriceRoundOutcome& outcome) { OnPriceRound(outcome); };
    }
    if (!Notifier)
        Notifier = new TDesktopNotifier(this);
    if (!PriceTimer) {
        PriceTimer = new QTimer(this);
        PriceTimer->setInterval(kPriceWatchIntervalMs);
        connect(PriceTimer, &QTimer::timeout, this, &TForm1::StartPriceRound);
        connect(Notifier, &TDesktopNotifier::activated, this, [this] {
            ShowFavourites();
            showNormal();
            raise();
            activateWindow();
        });
        PriceTimer->start();
    }
    std::vector<std::string> ids;
    for (const TFavourite& f : UserStore->Favourites())
        ids.push_back(f.num_iid);
    if (!ids.empty())
        PriceWatch->Start(std::move(ids), BaseUrl, kPid);
}

// Snapshots are taken before and after storing the seen prices so DropNotice can compare them.
// Nothing happens when no price was seen or when storing the prices fails. The favourites tab is
// refreshed only when it is on screen, and a notification appears only when DropNotice returns
// one.
void TForm1::OnPriceRound(const TPriceRoundOutcome& outcome)
{
    if (!UserStore || outcome.seen.empty())
        return;
    const std::vector<TFavourite> before = UserStore->Favourites();
    if (!UserStore->SetSeenPrices(outcome.seen))
        return;
    const std::vector<TFavourite> after = UserStore->Favourites();
    const int at = FavouritesTabIndex();
    if (at >= 0 && at == bsSkinTabControl1->currentIndex())
        ActivateTab(at);
    if (const std::optional<TDropNotice> notice = DropNotice(before, after); notice && Notifier)
        Notifier->Notify(QString::fromStdString(notice->summary), QString::fromStdString(notice->body));
}
