/*
 * Drives one web view through two kinds of load: web pages loaded by address, and generated pages
 * published to the profile's page store and loaded from there. Once a generated page is shown and
 * complete, the next one is written over it by script. Every load bumps FLoadSerial, and every
 * script answer or retry checks that serial and the shared FAlive flag, so answers for a
 * superseded load or a destroyed pane are dropped. Completion runs from OnLoadingChanged or the
 * page's OwnDocumentReady signal, through Complete and Measure, to CompleteWith, which emits
 * DocumentComplete. Later size changes and arriving pictures cause new measurements that emit
 * DocumentResized.
 */
#include "BrowserPane.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QStringDecoder>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScriptCollection>

#include "CounterPage.h"
#include "ExternalBrowser.h"
#include "HookedPage.h"
#include "IdleCollector.h"
#include "PageStore.h"
#include "PaneProfile.h"
#include "PaneScripts.h"
#include "ResultPage.h"
#include "StaticPage.h"

namespace {

// A measurement waits for the page to take on the pane's size (after a
// resize, or a pane shown for the first time) for at most this long.
constexpr int kMeasureAttempts = 12;
// Attempt numbers run from 0 to 11, so a measurement is retried at most 11 times. That waits at
// least 11 × 16 = 176 ms before the last answer is taken as it stands.
constexpr int kMeasureRetryMs = 16;

// The engine's code for a load cut off by the next one.
constexpr int kAbortedLoad = -3;

// Both seller kinds share the hooked page class. The return after the switch covers a value
// outside the listed cases.
TPanePage* MakePage(TPaneKind kind, TPaneProfile* profile, QObject* parent)
{
    switch (kind) {
    case TPaneKind::Result: return new TResultPage(profile, parent);
    case TPaneKind::SellerList:
    case TPaneKind::SellerPage: return new THookedPage(profile, parent);
    case TPaneKind::Static: return new TStaticPage(profile, parent);
    case TPaneKind::Counter: return new TCounterPage(profile, parent);
    }
    return new TStaticPage(profile, parent);
}

bool IsHooked(TPaneKind kind)
{
    return kind == TPaneKind::SellerList || kind == TPaneKind::SellerPage;
}

// The page as one text line ending in CR LF, its line breaks made CR LF.
QByteArray WithCrLf(const std::string& page)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(page.size()) + 64);
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char c = page[i];
        // A lone CR and a CR LF pair each become one CR LF, because the LF after a CR is skipped.
        // So "a\r\nb" stays "a\r\nb" and does not become "a\r\n\r\nb".
        if (c == '\r') {
            out.append("\r\n");
            if (i + 1 < page.size() && page[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.append(c);
        }
    }
    // The closing CR LF is always added, so an empty page becomes just CR LF.
    out.append("\r\n");
    return out;
}

} // namespace

// The pane gets its own owner number in the profile's page store, and every page it publishes
// there is filed under that number.
TBrowserPane::TBrowserPane(TPaneKind kind, TPaneProfile* profile, QWidget* parent)
    : QWebEngineView(parent), FKind(kind), FPage(MakePage(kind, profile, this)), FProfile(profile),
      FOwner(profile->Pages()->NewOwner())
{
    // Only result panes get the rule that lays out items on demand. The ready and fragment scripts
    // carry the page class's token, which their console messages start with.
    FPage->scripts().insert(ViewportScript(kind == TPaneKind::Result));
    FPage->scripts().insert(AnchorCollectionScript());
    FPage->scripts().insert(ReadyScript(TPanePage::ScriptToken()));
    if (IsHooked(kind))
        FPage->scripts().insert(FragmentClickScript(TPanePage::ScriptToken()));
    setPage(FPage);
    // Only seller pages keep a context menu. contextMenuEvent decides there between an item's menu
    // and the engine's menu.
    setContextMenuPolicy(kind == TPaneKind::SellerPage ? Qt::DefaultContextMenu : Qt::NoContextMenu);

    connect(FPage, &QWebEnginePage::loadingChanged, this, &TBrowserPane::OnLoadingChanged);
    connect(FPage, &QWebEnginePage::urlChanged, this, &TBrowserPane::OnUrlChanged);
    connect(FPage, &TPanePage::BeforeNavigate, this, &TBrowserPane::BeforeNavigate2);
    connect(FPage, &TPanePage::OwnDocumentReady, this, &TBrowserPane::OnOwnDocumentReady);
    connect(FPage, &TPanePage::OwnContentLoaded, this, &TBrowserPane::OnOwnContentLoaded);
    // A page process that went away took the document with it: the next
    // page is navigated to again, which starts a new one.
    connect(FPage, &QWebEnginePage::renderProcessTerminated, this, [this] { FReportedUrl = QUrl(); });
}

TBrowserPane::~TBrowserPane()
{
    // The page, a child, outlives this destructor and answers its pending
    // scripts as it goes; those answers must not reach this pane any more.
    *FAlive = false;
    FPage->disconnect(this);
    // FProfile is a QPointer, so a profile that is already gone is skipped. Otherwise the pages
    // published under this pane's owner are withdrawn.
    if (FProfile)
        FProfile->Pages()->Withdraw(FOwner);
}

bool TBrowserPane::Navigate(const QString& url)
{
    // "about:blank" is served as an empty generated page through LoadOwnPage. For seller kinds it
    // goes through BeforeNavigate2 first. A cancel leaves every field untouched but still returns
    // true.
    if (url == QLatin1String("about:blank")) {
        if (IsHooked(FKind)) {
            bool cancel = false;
            Q_EMIT BeforeNavigate2(url, cancel);
            if (cancel)
                return true;
        }
        FLocation = url;
        FHasDocument = true;
        FAwaitingComplete = true;
        LoadOwnPage({});
        return true;
    }
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return false;
    FLocation = address.toString();
    FHasDocument = true;
    FAwaitingComplete = true;
    // The new serial drops measurements pending for the previous load. Setting FWriteSerial to 0
    // makes picture messages from any earlier write be ignored.
    ++FLoadSerial;
    FWriteSerial = 0;
    FPage->ExpectOwnLoad({});
    FPage->load(address);
    return true;
}

bool TBrowserPane::LoadHtml(const std::string& page)
{
    if (!FHasDocument)
        return false;
    QByteArray bytes = WithCrLf(page);
    FAwaitingComplete = true;
    // A completed generated page is rewritten in place, which keeps the address and avoids a
    // navigation. In any other state the page is published and loaded as a new document.
    if (ShowsOwnDocument())
        ReplaceOwnPage(std::move(bytes));
    else
        LoadOwnPage(std::move(bytes));
    return true;
}

bool TBrowserPane::ShowsOwnDocument() const
{
    // FReportedUrl equals the page's own address only after completion was reported. It is cleared
    // when that address starts loading again or the render process ends, so a half-loaded or lost
    // document falls back to a full load.
    const QUrl own = FPage->OwnUrl();
    return FProfile && own.isValid() && FReportedUrl == own;
}

void TBrowserPane::ReplaceOwnPage(QByteArray page)
{
    // The same number serves as load serial and write serial. Picture messages and measurements
    // are then tied to this write alone.
    const quint64 serial = ++FLoadSerial;
    FWriteSerial = serial;
    FWriteCompleted = false;
    // The bytes are decoded as GB18030 for the script only. The store keeps them unchanged.
    QStringDecoder decode("GB18030");
    // The pictures start once the page has been measured (laid out without
    // them, as pictures that have not arrived yet always are), so starting
    // their loads does not delay the completed page.
    const QString html = HoldPictures(decode(page));
    // A reload shows the page that is shown now.
    FProfile->Pages()->Replace(FOwner, std::move(page));
    // document.open clears the window's listeners, so the fragment-click hook's source goes into
    // the rewrite script and is added again right after the write.
    const QString hooks = IsHooked(FKind) ? FragmentClickScript(TPanePage::ScriptToken()).sourceCode() : QString();
    FPage->runJavaScript(
        ReplaceDocumentSource(html, TPanePage::ScriptToken(), serial, hooks), QWebEngineScript::ApplicationWorld,
        [this, alive = FAlive, serial](const QVariant& result) {
            if (!*alive || FLoadSerial != serial)
                return;
            const QVariantList values = result.toList();
            const int height = values.size() == 2 ? values[0].toInt() : -1;
            const int viewport = values.size() == 2 ? values[1].toInt() : -1;
            // A hidden pane, or a page already at the pane's height, completes at once. The serial
            // is bumped first, so any measurement still pending for this write is dropped.
            // Otherwise Complete measures again with retries. For example, the answer [1500, 600]
            // in a visible pane 600 high completes with a height of 1500. An answer that is not a
            // pair also goes to Complete.
            if (values.size() == 2 && (!isVisible() || viewport == this->height())) {
                ++FLoadSerial;
                CompleteWith(height);
            } else {
                Complete();
            }
            // Picture arrival can be reported before this answer comes. FLoadedWrite records it,
            // so FollowPictures runs once both have happened, in either order.
            FWriteCompleted = true;
            if (FLoadedWrite == serial)
                OnOwnContentLoaded(serial);
        });
    // Queued behind the write, so it runs right after it, before anything
    // asked of the page later.
    FPage->runJavaScript(StartPicturesSource(TPanePage::ScriptToken(), serial, FFarPicturesDelayMs),
                         QWebEngineScript::ApplicationWorld);
}

void TBrowserPane::OnOwnContentLoaded(quint64 serial)
{
    // Only the latest write counts. A message for write 3 after write 4 started, or after a
    // navigation reset FWriteSerial to 0, is ignored.
    if (serial != FWriteSerial)
        return;
    FLoadedWrite = serial;
    if (FWriteCompleted)
        FollowPictures();
}

void TBrowserPane::LoadOwnPage(QByteArray page)
{
    if (!FProfile)
        return;
    // The store returns the address it publishes the bytes under, and the page is told to expect
    // that address before the load starts.
    ++FLoadSerial;
    FWriteSerial = 0;
    const QUrl url = FProfile->Pages()->Publish(FOwner, std::move(page));
    FPage->ExpectOwnLoad(url);
    FPage->load(url);
}

void TBrowserPane::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const QUrl own = FPage->OwnUrl();
    // Only a start of the pane's own address clears FReportedUrl. Starts of web pages change
    // nothing here.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        if (info.url() == own)
            FReportedUrl = QUrl(); // also a reload of the same page completes anew
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
        return;
    // A load cut off by the next one is dropped, because the next load reports for itself. Any
    // other failure goes on to completion, so a failed web page is reported like a loaded one.
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() == kAbortedLoad)
        return;
    // A generated page that was replaced before it completed, or a web page
    // completing after a generated page was asked for.
    if (own.isValid() && info.url() != own)
        return;
    // No generated page is expected, yet a store address finished loading: this is a generated
    // page left over from before a web navigation.
    if (!own.isValid() && TPageStore::IsPageUrl(info.url()))
        return;

    // The own page already completed through OwnDocumentReady, so this finish marks the loaded
    // pictures. Its height is followed instead of being completed twice.
    if (own.isValid() && FReportedUrl == own) {
        FollowPictures();
        return;
    }
    // For a web page `own` is invalid, so FReportedUrl becomes empty.
    FReportedUrl = own;
    Complete();
}

void TBrowserPane::FollowPictures()
{
    // Completed when parsed; the pictures have arrived since.
    const int reported = FDocumentHeight;
    // The measurement uses the current load serial, so a newer load drops it. Only a changed
    // height is reported, for example 1500 growing to 2300 once pictures fill in.
    Measure(FLoadSerial, 0, [this, reported](int height) {
        if (height == reported)
            return;
        FDocumentHeight = height;
        Q_EMIT DocumentResized();
    });
}

void TBrowserPane::resizeEvent(QResizeEvent* event)
{
    QWebEngineView::resizeEvent(event);
    FollowSize();
}

void TBrowserPane::showEvent(QShowEvent* event)
{
    QWebEngineView::showEvent(event);
    FollowSize();
}

void TBrowserPane::FollowSize()
{
    // This is skipped while a size measurement is pending, when the pane is hidden, with no
    // document, before completion (CompleteWith records the size then), or at the size last
    // measured. If a new load drops the callback, CompleteWith clears FFollowingSize again.
    if (FFollowingSize || !isVisible() || !FHasDocument || FAwaitingComplete || size() == FMeasuredAt)
        return;
    FFollowingSize = true;
    Measure(FLoadSerial, 0, [this](int height) {
        FFollowingSize = false;
        FDocumentHeight = height;
        Q_EMIT DocumentResized();
    });
}

void TBrowserPane::OnOwnDocumentReady(const QUrl& url, int height, int viewport)
{
    // The ready script's message is taken once per address. A second message, or one arriving
    // after the loading-finished path reported, is ignored.
    if (url != FPage->OwnUrl() || url == FReportedUrl)
        return;
    FReportedUrl = url;
    // The page measured itself; when it had not yet taken on the pane's
    // size, measure again once it has.
    if (!isVisible() || viewport == this->height()) {
        ++FLoadSerial;
        CompleteWith(height);
    } else {
        Complete();
    }
}

void TBrowserPane::Complete()
{
    // The fresh serial makes any older measurement's answer be dropped.
    const quint64 serial = ++FLoadSerial;
    Measure(serial, 0, [this](int height) { CompleteWith(height); });
}

void TBrowserPane::CompleteWith(int height)
{
    // The collector is told only about generated pages.
    if (FProfile && FPage->OwnUrl().isValid())
        FProfile->Collector()->PageCompleted(FPage);
    FHasDocument = true;
    FAwaitingComplete = false;
    FDocumentHeight = height;
    // Recording the size here lets FollowSize skip an unchanged size. Bumping FDocumentSerial
    // makes pending item-menu lookups for the old document be dropped.
    FMeasuredAt = size();
    FFollowingSize = false;
    ++FDocumentSerial;
    Q_EMIT DocumentComplete();
}

void TBrowserPane::OnUrlChanged(const QUrl& url)
{
    // Store addresses are not recorded, so LocationUrl keeps "about:blank" or the last web address
    // while generated pages are shown.
    if (!url.isEmpty() && !TPageStore::IsPageUrl(url))
        FLocation = url.toString();
}

void TBrowserPane::MeasureDocument(QObject* context, std::function<void(int)> done)
{
    // The height is stored even when `context` has died; only `done` is skipped.
    QPointer<QObject> guard(context);
    Measure(FLoadSerial, 0, [this, guard, done = std::move(done)](int height) {
        FDocumentHeight = height;
        if (guard)
            done(height);
    });
}

void TBrowserPane::Measure(quint64 loadSerial, int attempt, std::function<void(int)> done)
{
    FPage->runJavaScript(
        MeasureDocumentSource(), QWebEngineScript::ApplicationWorld,
        [this, alive = FAlive, loadSerial, attempt, done = std::move(done)](const QVariant& result) {
            if (!*alive || FLoadSerial != loadSerial)
                return;
            const QVariantList values = result.toList();
            const bool measured = values.size() == 2;
            const int height = measured ? values[0].toInt() : -1;
            const int viewport = measured ? values[1].toInt() : -1;
            // Retries happen only while the visible pane's height differs from the page's
            // viewport. After the twelfth attempt the height is taken anyway. An answer that is
            // not a pair gives -1 at once, with no retry.
            if (measured && isVisible() && viewport != this->height() && attempt + 1 < kMeasureAttempts) {
                // The timer has the pane as its context, so it never fires after the pane is
                // destroyed. The serial check stops the retry once a new load has begun.
                QTimer::singleShot(kMeasureRetryMs, this, [this, loadSerial, attempt, done] {
                    if (FLoadSerial == loadSerial)
                        Measure(loadSerial, attempt + 1, done);
                });
                return;
            }
            FMeasuredAt = size();
            done(height);
        });
}

void TBrowserPane::ScrollBy(int dy)
{
    // Zero and a pane without a document send nothing to the page.
    if (dy == 0 || !FHasDocument)
        return;
    FPage->runJavaScript(QStringLiteral("window.scrollBy(0, %1);").arg(dy), QWebEngineScript::ApplicationWorld);
}

void TBrowserPane::RequestItemMenu(std::optional<QPoint> pos)
{
    if (!FHasDocument)
        return;
    // The serial is captured so that a document completed in the meantime gets no menu.
    const quint64 serial = FDocumentSerial;
    const QPoint p = pos.value_or(QPoint());
    FPage->runJavaScript(ItemAtSource(p.x(), p.y(), !pos), QWebEngineScript::ApplicationWorld,
                         [this, alive = FAlive, serial, pos](const QVariant& result) {
                             if (!*alive || FDocumentSerial != serial)
                                 return;
                             const QVariantList v = result.toList();
                             const int index = v.isEmpty() ? -1 : v[0].toInt();
                             if (index < 0)
                                 return;
                             // A given point is used as it is. For the focused item, the menu
                             // opens at its box's left edge and visible bottom. An answer without
                             // those falls back to the point (0, 0).
                             const QPoint at = pos ? *pos
                                               : v.size() == 3 ? QPoint(v[1].toInt(), v[2].toInt())
                                                               : QPoint();
                             Q_EMIT ItemMenuRequested(index, mapToGlobal(at));
                         });
}

void TBrowserPane::contextMenuEvent(QContextMenuEvent* event)
{
    if (FKind != TPaneKind::SellerPage || !FHasDocument) {
        QWebEngineView::contextMenuEvent(event);
        return;
    }
    // The event is accepted at once, and the menu opens later from the script's answer at the
    // saved global point.
    event->accept();
    const quint64 serial = FDocumentSerial;
    const QPoint pos = event->pos();
    const QPoint global = event->globalPos();
    FPage->runJavaScript(ItemAtSource(pos.x(), pos.y(), false), QWebEngineScript::ApplicationWorld,
                         [this, alive = FAlive, serial, global](const QVariant& result) {
                             if (!*alive || FDocumentSerial != serial)
                                 return;
                             const QVariantList v = result.toList();
                             const int index = v.isEmpty() ? -1 : v[0].toInt();
                             if (index >= 0) {
                                 Q_EMIT ItemMenuRequested(index, global);
                                 return;
                             }
                             // With no item under the point, the engine's standard menu is shown,
                             // and it is deleted when closed.
                             QMenu* menu = createStandardContextMenu();
                             menu->setAttribute(Qt::WA_DeleteOnClose);
                             menu->popup(global);
                         });
}

void TBrowserPane::OpenWindow(const std::string& url)
{
    OpenInSystemBrowser(url);
}
