/*
 * Builds the JavaScript that the panes use. Some scripts are injected into each new main-frame
 * document; others are source strings run on demand, which either return values or report back by
 * logging console messages that begin with a token. Values passed into the scripts are embedded as
 * quoted literals by JsStringLiteral. Pictures are held back by renaming their src attribute in
 * the HTML (HoldPictures). StartPicturesSource restores them and logs "loaded <serial>" once every
 * counted picture has loaded or failed.
 */
#include "PaneScripts.h"

namespace {

// Every script runs in the main frame only, at document creation. ReadyScript moves its own script
// to document-ready.
QWebEngineScript MakeScript(const QString& name, quint32 world, const QString& source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    return script;
}

} // namespace

QWebEngineScript ViewportScript(bool itemsOnDemand)
{
    // Hidden overflow and hidden scrollbars apply to every page. The layout rules apply only to
    // pages with the "pallido:" scheme. The sheet is adopted rather than inserted into the markup,
    // and any error is swallowed.
    return MakeScript(QStringLiteral("pallido-viewport"), QWebEngineScript::ApplicationWorld,
                      QStringLiteral(R"JS((function (itemsOnDemand) {
  try {
    var sheet = new CSSStyleSheet();
    var rules = 'html { overflow: hidden !important; }' +
                '::-webkit-scrollbar { display: none !important; }';
    if (location.protocol === 'pallido:') {
      // The generated pages were laid out for an engine in which a block
      // with a set width or height never flows around floats (it keeps to
      // their side, or goes below them when there is no room): give those
      // blocks their own formatting context, as that engine did.
      rules += '.item, .li, .div_title, .div_credit { display: flow-root; }';
      // That engine also counted padding and border into a set width (the
      // pages carry no document type), so the list rows and the seller
      // entries fit their panes exactly.
      rules += '.item { box-sizing: border-box; }';
      // Its Chinese fonts also set lines closer than the ones here; the
      // fixed-size boxes of the pages were measured with those.
      rules += 'body { line-height: 1.2; }';
      // They centre their pictures with a trick of that engine (a paragraph
      // placed at 50% and a picture moved back by -50%); centre them plainly.
      rules += '.div_pic p { position: absolute; top: 0; left: 0; right: 0; bottom: 0; margin: 0;' +
               ' display: flex; align-items: center; justify-content: center; }' +
               '.div_pic img { position: static; }';
      if (itemsOnDemand) {
        // Every item box of the result pages has a set height, so an item
        // far from the shown part can wait to be laid out and painted until
        // it comes near, and the page keeps its height. What an item shows
        // beyond its box is still painted; the last row (up to twelve items)
        // is always laid out, so that it still counts into the page's height.
        rules += '.li { content-visibility: auto; overflow-clip-margin: 200px; }' +
                 'body > .li:nth-last-child(-n+12), body > .item:last-child > .li' +
                 ' { content-visibility: visible; }';
      }
    }
    sheet.replaceSync(rules);
    document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  } catch (e) {}
})(%1);)JS").arg(itemsOnDemand ? QStringLiteral("true") : QStringLiteral("false")));
}

QWebEngineScript AnchorCollectionScript()
{
    // This runs in the main world, so the page's own scripts see window.click_url. Its getter
    // queries afresh on each read, so anchors written later are included.
    return MakeScript(QStringLiteral("pallido-anchors"), QWebEngineScript::MainWorld,
                      QStringLiteral(R"JS((function () {
  // Only our own generated pages: a page from the publisher's server keeps
  // whatever it calls click_url.
  if (location.protocol !== 'pallido:') return;
  try {
    Object.defineProperty(window, 'click_url', {
      configurable: true,
      get: function () { return document.querySelectorAll('a[id="click_url"]'); }
    });
  } catch (e) {}
})();)JS"));
}

QWebEngineScript FragmentClickScript(const QString& token)
{
    // Left clicks on a link to the same document with a fragment, and with no target or "_self",
    // are cancelled and logged as token + "link " + address. For example, href "#03" on page p is
    // logged as the address p#03. Clicks the page already cancelled are left alone.
    return MakeScript(QStringLiteral("pallido-fragments"), QWebEngineScript::ApplicationWorld,
                      QStringLiteral(R"JS((function (token) {
  function withoutFragment(u) { var i = u.indexOf('#'); return i < 0 ? u : u.substring(0, i); }
  // Added again after the document is rewritten; never twice.
  if (window.pallidoFragmentClick) window.removeEventListener('click', window.pallidoFragmentClick, false);
  window.pallidoFragmentClick = function (e) {
    if (e.defaultPrevented || e.button !== 0) return;
    var a = e.target;
    while (a && !(a.nodeName === 'A' && a.hasAttribute('href'))) a = a.parentElement;
    if (!a) return;
    var target = a.getAttribute('target');
    if (target && target.toLowerCase() !== '_self') return;
    var href = a.href;
    if (href.indexOf('#') < 0 || withoutFragment(href) !== withoutFragment(location.href)) return;
    e.preventDefault();
    console.log(token + 'link ' + href);
  };
  window.addEventListener('click', window.pallidoFragmentClick, false);
})(%1);)JS").arg(JsStringLiteral(token)));
}

QWebEngineScript ReadyScript(const QString& token)
{
    QWebEngineScript script = MakeScript(QStringLiteral("pallido-ready"), QWebEngineScript::ApplicationWorld,
                                         QStringLiteral(R"JS((function (token) {
  if (location.protocol !== 'pallido:') return;
  var b = document.body, e = document.documentElement;
  var height = b ? Math.max(b.scrollHeight, e ? e.scrollHeight : 0) : -1;
  console.log(token + 'ready ' + height + ' ' + window.innerHeight + ' ' + location.href);
})(%1);)JS").arg(JsStringLiteral(token)));
    // Document-ready comes after parsing, so the logged height is that of the parsed document,
    // before any pictures have loaded.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    return script;
}

QString MeasureDocumentSource()
{
    // Returns [height, innerHeight]. The height is -1 when there is no body.
    return QStringLiteral(R"JS((function () {
  var b = document.body, e = document.documentElement;
  return [b ? Math.max(b.scrollHeight, e ? e.scrollHeight : 0) : -1, window.innerHeight];
})();)JS");
}

QString JsStringLiteral(const QString& text)
{
    // Quotes, backslashes, line ends and other control characters are
    // escaped; everything else stands for itself (a page is long).
    static const char kHex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\'' || u == u'\\' || u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029) {
            const char16_t digits[] = {u'\\', u'u', char16_t(kHex[(u >> 12) & 15]), char16_t(kHex[(u >> 8) & 15]),
                                       char16_t(kHex[(u >> 4) & 15]), char16_t(kHex[u & 15])};
            out.append(reinterpret_cast<const QChar*>(digits), 6);
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('\'');
}

// The multi-argument arg fills %1 to %4 in one pass, so a "%2" inside the page's text is not
// substituted again. %4 takes the hooks' source raw, unquoted.
QString ReplaceDocumentSource(const QString& html, const QString& token, quint64 serial, const QString& hooks)
{
    // Writing into the document clears the listeners of its window, so the
    // hooks that listen there are added again.
    return QStringLiteral(R"JS((function (html, token, serial) {
  document.open();
  document.write(html);
  document.close();
  window.scrollTo(0, 0);
  %4
  var b = document.body, e = document.documentElement;
  return [b ? Math.max(b.scrollHeight, e ? e.scrollHeight : 0) : -1, window.innerHeight];
})(%1, %2, %3);)JS")
        .arg(JsStringLiteral(html), JsStringLiteral(token), QString::number(serial), hooks);
}

QString CollectGarbageSource()
{
    // The collector is reachable only under the name the engine was started
    // with; it runs concurrently and returns at once.
    return QStringLiteral("if (typeof %1 === 'function') %1({type: 'major', execution: 'async'});")
        .arg(QLatin1String(kCollectorName));
}

QString HoldPictures(QString html)
{
    // Our pages write every picture as `<img src="...`; the fields inside
    // them are escaped, so nothing else reads like that.
    return html.replace(QStringLiteral("<img src=\""),
                        QStringLiteral("<img %1=\"").arg(QLatin1String(kHeldPictureAttribute)));
}

QString StartPicturesSource(const QString& token, quint64 serial, int farDelayMs)
{
    // `pending` starts at 1, and the final arrived() releases that 1. So the message fires exactly
    // once, after every picture has been counted, and at once when there are none. Unheld pictures
    // that are already complete are not counted. "Near" means from one pane height above the shown
    // part to two pane heights below its top. After laterMs all remaining pictures start.
    return QStringLiteral(R"JS((function (token, serial, held, laterMs) {
  var pending = 1, later = [], timer = 0;
  function arrived() { if (--pending === 0) console.log(token + 'loaded ' + serial); }
  function listen(img) {
    img.addEventListener('load', arrived, { once: true });
    img.addEventListener('error', arrived, { once: true });
  }
  function start(img) {
    img.setAttribute('src', img.getAttribute(held));
    img.removeAttribute(held);
    if (img.complete) arrived(); else listen(img);
  }
  // Within a pane's height of what the pane shows; an item's own box stands
  // for its picture, whose place may not be laid out yet.
  function near(img) {
    var box = (img.closest('.li') || img).getBoundingClientRect();
    return box.top < 2 * innerHeight && box.bottom > -innerHeight;
  }
  function startNear(all) {
    later = later.filter(function (img) {
      if (!img.isConnected) return false;
      if (!all && !near(img)) return true;
      start(img);
      return false;
    });
    if (later.length) return;
    clearTimeout(timer);
    removeEventListener('scroll', onScroll);
  }
  function onScroll() { startNear(false); }
  Array.prototype.forEach.call(document.images, function (img) {
    if (img.hasAttribute(held)) {
      ++pending;
      later.push(img);
    } else if (!img.complete) {
      ++pending;
      listen(img);
    }
  });
  // The pictures near the shown part start now, the others as the reader
  // scrolls towards them or once the page has been shown for a moment: a
  // reader paging on quickly is not held up by pictures never looked at.
  startNear(false);
  if (later.length) {
    timer = setTimeout(function () { startNear(true); }, laterMs);
    addEventListener('scroll', onScroll);
  }
  arrived();
})(%1, %2, %3, %4);)JS")
        .arg(JsStringLiteral(token), QString::number(serial), JsStringLiteral(QLatin1String(kHeldPictureAttribute)),
             QString::number(farDelayMs));
}

QString ItemAtSource(int x, int y, bool focused)
{
    // The index counts ".li" boxes in document order. The answer is [-1] when the point or the
    // focused element is in no box. The bottom is clipped to the viewport, so a menu opens at the
    // box's visible part.
    return QStringLiteral(R"~((function () {
  var e = %3 ? document.activeElement : document.elementFromPoint(%1, %2);
  var box = e && e.closest ? e.closest('.li') : null;
  if (!box) return [-1];
  var index = Array.prototype.indexOf.call(document.querySelectorAll('.li'), box);
  var r = box.getBoundingClientRect();
  return [index, Math.round(r.left), Math.round(Math.min(r.bottom, window.innerHeight))];
})())~")
        .arg(x)
        .arg(y)
        .arg(focused ? QStringLiteral("true") : QStringLiteral("false"));
}
