/*
 * Watches every event in the application and applies the pane rules. A wheel turn over a
 * registered pane or its bar becomes a step of that bar. Keys and right-button events inside quiet
 * panes are swallowed, while Tab can still leave such a pane. The pane lists are held as
 * QPointers, so destroyed widgets are skipped or simply match nothing. Each Set method replaces
 * its list whole. Nothing takes effect until Install, and the destructor removes the filter only
 * if it was installed.
 */
#include "PaneInputFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "BrowserPane.h"
#include "MyScrollBar.h"
#include "QtPrivateObjects.h"


namespace {

PALLIDO_QT_OBJECTS bool Contains(const QWidget* outer, const QWidget* target)
{
    // A null outer widget contains nothing, so entries whose widget is gone never match.
    return outer && (outer == target || outer->isAncestorOf(target));
}

// A control outside `pane`, in its window, that Tab can give the focus to.
PALLIDO_QT_OBJECTS bool TakesTab(const QWidget* pane, QWidget* w)
{
    return !Contains(pane, w) && w->window() == pane->window() && w->isVisible() && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

TPaneInputFilter::TPaneInputFilter(QObject* parent) : QObject(parent) {}

TPaneInputFilter::~TPaneInputFilter()
{
    if (FInstalled && qApp)
        qApp->removeEventFilter(this);
}

// Each bar's pane is read from the bar at this call, so a pane set on the bar later is not seen.
void TPaneInputFilter::SetWheelBars(const QList<TMyScrollBar*>& bars)
{
    FBars.clear();
    for (auto* bar : bars)
        FBars.append({bar, bar->m_web.data()});
}

void TPaneInputFilter::SetQuietPanes(const QList<QWidget*>& panes)
{
    FQuiet.clear();
    for (auto* pane : panes)
        FQuiet.append(pane);
}

void TPaneInputFilter::Install()
{
    // Repeated calls install the filter only once.
    if (!FInstalled && qApp) {
        qApp->installEventFilter(this);
        FInstalled = true;
    }
}

PALLIDO_QT_OBJECTS QWidget* TPaneInputFilter::QuietPane(QWidget* target) const
{
    // The first quiet pane in list order that holds the target wins.
    for (const auto& pane : FQuiet)
        if (Contains(pane, target))
            return pane;
    return nullptr;
}

void TPaneInputFilter::SetItemPanes(const QList<TBrowserPane*>& panes)
{
    FItemPanes.clear();
    for (TBrowserPane* pane : panes)
        FItemPanes.append(pane);
}

TBrowserPane* TPaneInputFilter::ItemPane(QWidget* target) const
{
    for (const auto& pane : FItemPanes)
        if (pane && Contains(pane, target))
            return pane;
    return nullptr;
}

bool TPaneInputFilter::IsQuiet(QWidget* target) const { return QuietPane(target) != nullptr; }

PALLIDO_QT_OBJECTS bool TPaneInputFilter::HandleKey(QWidget* target, QEvent* event)
{
    QWidget* pane = QuietPane(target);
    if (!pane)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Menu key asks the item pane for the focused item's menu, and the key press is then
    // swallowed like any other key.
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Menu && !key->isAutoRepeat())
        if (TBrowserPane* items = ItemPane(target))
            items->RequestItemMenu(std::nullopt);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // Keys other than Tab, releases, and Tab with Ctrl, Alt or Meta are all swallowed.
    if (event->type() != QEvent::KeyPress || !tab ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return true;
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    // The pane stands where its bar stands in the tab order (the engine adds
    // the pane's own input widget to the chain only later, at its end).
    QWidget* start = pane;
    // If several bars share the pane, the last one in the list is the start.
    for (const auto& [bar, barPane] : FBars)
        if (bar && barPane == pane)
            start = bar;
    QWidget* w = start;
    // Going forward from a bar that takes Tab itself focuses that bar. Otherwise the focus chain
    // is walked, at most 10000 steps, until a control outside the pane takes Tab or the walk comes
    // back to the start.
    if (!(forward && start != pane && TakesTab(pane, start))) {
        for (int guard = 0; guard < 10000; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == start || TakesTab(pane, w))
                break;
        }
    }
    // When no control qualifies, the focus stays where it is and the key is still swallowed.
    if (w && w != pane && TakesTab(pane, w))
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

PALLIDO_QT_OBJECTS bool TPaneInputFilter::HandleWheel(QWidget* target, QEvent* event)
{
    // The first entry whose pane or bar holds the target takes the turn. A purely horizontal turn
    // (y delta 0) is swallowed without a step.
    for (const auto& [bar, pane] : FBars) {
        if (!bar || !(Contains(pane, target) || Contains(bar, target)))
            continue;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta > 0)
            bar->StepUp();
        else if (delta < 0)
            bar->StepDown();
        // Taken here: Qt would otherwise offer an unused wheel event to every
        // parent in turn (and the engine would scroll the page itself).
        return true;
    }
    return false;
}

PALLIDO_QT_OBJECTS bool TPaneInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Wheel:
        return HandleWheel(target, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKey(target, event);
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton || !IsQuiet(target))
            return false;
        if (TBrowserPane* items = ItemPane(target))
            items->RequestItemMenu(items->mapFromGlobal(mouse->globalPosition().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Right-button releases and double clicks are swallowed too, so no menu opens on them
        // either.
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && IsQuiet(target);
    case QEvent::ContextMenu:
        return IsQuiet(target);
    default:
        return false;
    }
}
