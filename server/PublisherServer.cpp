/*
 * Answers HTTP requests for the publisher from the current catalog snapshot. Exact paths go
 * through the routes table that AddRoutes fills, and Dispatch handles two picture path prefixes by
 * hand. Answer wraps routing and turns unknown paths and exceptions into replies, ErrorDocument
 * gives bodiless failures a body, and Log writes the access log. Bind must run before Listen,
 * Start or Answer, because it sets the port, the log, the software information, the first snapshot
 * and the routes that request handling reads.
 */
#include "PublisherServer.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <utility>

#include "AccessLog.h"
#include "ApiError.h"
#include "FileBody.h"
#include "HttpReply.h"
#include "HttpRequest.h"
#include "HttpServer.h"
#include "QueryString.h"
#include "RangedReply.h"
#include "Snapshot.h"
#include "SoftInfoScript.h"
#include "Values.h"
#include "XmlWriter.h"

namespace {

using Request = THttpRequest;
using Response = THttpReply;

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// Appended both to the archive's route path and to its file on disk, so the signature is served
// beside the archive.
constexpr const char* kSignatureSuffix = ".minisig";

// True for paths under the script prefix outside its III subtree. An empty path also counts, so
// ErrorDocument gives such a request the XML error reply rather than the page.
bool IsScriptPath(const std::string& path)
{
    // rfind with position 0 only tests for a prefix; it never searches further into the path.
    return path.empty() ||
           (path.rfind("/taobao/", 0) == 0 && path.rfind("/taobao/III/", 0) != 0);
}

// Parameters of a page request; an unreadable query reads as no parameters.
TQueryString PageQuery(const Request& req)
{
    TQueryString q;
    q.Parse(TQueryString::OfTarget(req.target));
    return q;
}

// A missing or unreadable "page" parameter gives page 1; any other range check is left to the page
// writer.
std::int64_t PageNumber(const TQueryString& q)
{
    const auto page = ParsePageNo(q.Get("page"));
    return page ? *page : 1;
}

void NotFound(Response& res) { res.status = 404; }

} // namespace

// Wraps the borrowed catalog in a shared_ptr whose deleter does nothing, so both constructors
// share one path and the caller keeps ownership.
TPublisherServer::TPublisherServer(const TCatalog& catalog, TServerOptions options)
    : TPublisherServer(std::shared_ptr<const TCatalog>(&catalog, [](const TCatalog*) {}),
                       std::move(options))
{
}

TPublisherServer::TPublisherServer(std::shared_ptr<const TCatalog> catalog, TServerOptions options)
    : firstCatalog_(std::move(catalog)), options_(std::move(options))
{
    THttpLimits limits;
    limits.maxConnections = options_.maxConnections;
    limits.maxPerClient = options_.maxPerClient;
    // With threads at 0, hardware_concurrency decides; it may report 0, and the max keeps at least
    // one thread.
    const std::size_t threads =
        options_.threads > 0 ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
    // Both callbacks capture this; http_ is declared last so its threads end before the members
    // they use are destroyed.
    http_ = std::make_unique<THttpServer>(
        limits, threads, [this](Request& req, Response& res) { Answer(req, res); },
        [this](const Request& req, const Response& res, std::int64_t micros) { Log(req, res, micros); });
}

// Stops and joins the serving thread before any member goes away.
TPublisherServer::~TPublisherServer() { Stop(); }

std::string TPublisherServer::BaseUrl() const { return BaseUrlFor(options_, port_); }

std::shared_ptr<const TSnapshot> TPublisherServer::Current() const
{
    // Pairs with the atomic_store in Reload. The returned pointer keeps its snapshot alive for the
    // whole request, even if a reload swaps in another meanwhile.
    return std::atomic_load(&snapshot_);
}

void TPublisherServer::Reload(std::shared_ptr<const TCatalog> catalog)
{
    // The new snapshot is built completely before the swap, so readers see either the old one or
    // the finished new one. BaseUrl reads port_, so addresses are right only after Bind.
    auto next = std::make_shared<const TSnapshot>(std::move(catalog), BaseUrl(), options_);
    std::atomic_store(&snapshot_, std::shared_ptr<const TSnapshot>(std::move(next)));
}

// Without a log (quiet and no file) there is nothing to reopen, which counts as success.
bool TPublisherServer::ReopenLog(std::string& error) { return !log_ || log_->Open(error); }

bool TPublisherServer::Bind(std::string& error)
{
    if (!http_->Bind(options_.listen, options_.port, error))
        return false;
    port_ = http_->Port();
    // A log is kept unless the server is quiet and has no file; quiet with a file still logs.
    if (!options_.quiet || !options_.accessLog.empty()) {
        log_ = std::make_unique<TAccessLog>(options_.accessLog);
        if (!log_->Open(error))
            return false;
    }

    // Made after port_ is known, because it is given BaseUrl.
    softInfo_ = std::make_unique<TSoftInfoScript>(
        TSoftInfo{options_.updateName, options_.announceVersion, options_.pageCaption}, BaseUrl());
    Reload(firstCatalog_);
    // After this the first catalog is held only through the snapshot, so a later reload can
    // release it.
    firstCatalog_.reset();
    // Routes come last: the archive routes ask softInfo_ for their path.
    AddRoutes();
    return true;
}

void TPublisherServer::AddRoutes()
{
    // Builds a route for one script member of the snapshot. Unlike page routes, its query parse
    // status is checked and a bad query gets the platform's error reply. Script replies are never
    // cached.
    auto script = [](auto member) {
        return [member](const TSnapshot& s, const Request& req, Response& res) {
            TQueryString q;
            const auto error = QueryError(q.Parse(TQueryString::OfTarget(req.target)));
            // The member is taken from the snapshot passed in for this request, so a reload
            // reaches the scripts without rebuilding routes.
            res.SetContent(error ? ErrorReply(error->code, error->msg) : (s.*member).Reply(q), kXml);
            res.SetHeader("Cache-Control", "no-store");
        };
    };
    routes_["/taobao/tb_itemcats.php"] = script(&TSnapshot::itemcats);
    routes_["/taobao/tbk_items.php"] = script(&TSnapshot::tbkItems);
    routes_["/taobao/tb_items.php"] = script(&TSnapshot::tbItems);
    routes_["/taobao/tbk_items_convert.php"] = script(&TSnapshot::convert);
    routes_["/taobao/item_prices.php"] = script(&TSnapshot::itemPrices);

    routes_["/taobao/III/OK/ok_list.php"] = [this](const TSnapshot&, const Request& req, Response& res) {
        // Uses PageQuery, so an unreadable query is answered as if it had no parameters.
        res.SetContent(softInfo_->Reply(PageQuery(req)), "text/plain; charset=utf-8");
        res.SetHeader("Cache-Control", "no-store");
    };
    routes_["/taobao/III/count.html"] = [this](const TSnapshot& s, const Request&, Response& res) {
        // visits_ is atomic and shared by all serving threads; the first visit shows 1.
        res.SetContent(s.pages.Counter(++visits_), kHtml);
        res.SetHeader("Cache-Control", "no-store");
    };
    routes_["/taobao/III/pindao.html"] = [](const TSnapshot& s, const Request&, Response& res) {
        // The channel and activity pages are rendered once per snapshot; no Cache-Control header
        // is set on them.
        res.SetContent(s.channelPage, kHtml);
    };
    routes_["/taobao/III/huodong.html"] = [](const TSnapshot& s, const Request&, Response& res) {
        res.SetContent(s.activityPage, kHtml);
    };
    routes_["/"] = [](const TSnapshot& s, const Request&, Response& res) {
        res.SetContent(s.pages.Index(), kHtml);
    };

    routes_["/click.htm"] = [this](const TSnapshot& s, const Request& req, Response& res) {
        const TQueryString q = PageQuery(req);
        const auto id = ParseId(q.Get("id"));
        const auto sid = ParseId(q.Get("sid"));
        // An item id wins over a seller id when both are given. Neither known gives 404, and the
        // redirect targets are absolute, built on BaseUrl.
        if (id && s.Catalog().FindItem(*id))
            res.Redirect(BaseUrl() + "item.htm?id=" + std::to_string(*id));
        else if (sid && s.Catalog().FindSellerById(*sid))
            res.Redirect(BaseUrl() + "shop.htm?sid=" + std::to_string(*sid));
        else
            NotFound(res);
    };
    routes_["/item.htm"] = [](const TSnapshot& s, const Request& req, Response& res) {
        const auto id = ParseId(PageQuery(req).Get("id"));
        const auto* item = id ? s.Catalog().FindItem(*id) : nullptr;
        // A missing, unreadable or unknown id all end in the same 404.
        if (!item)
            return NotFound(res);
        res.SetContent(s.pages.Item(*item), kHtml);
    };
    routes_["/shop.htm"] = [](const TSnapshot& s, const Request& req, Response& res) {
        const TQueryString q = PageQuery(req);
        const auto sid = ParseId(q.Get("sid"));
        const auto* seller = sid ? s.Catalog().FindSellerById(*sid) : nullptr;
        if (!seller)
            return NotFound(res);
        res.SetContent(s.pages.Shop(*seller, PageNumber(q)), kHtml);
    };
    routes_["/list.htm"] = [](const TSnapshot& s, const Request& req, Response& res) {
        const TQueryString q = PageQuery(req);
        const auto cid = ParseId(q.Get("cid"));
        const auto* category = cid ? s.Catalog().FindCategory(*cid) : nullptr;
        if (!category)
            return NotFound(res);
        res.SetContent(s.pages.Category(*category, PageNumber(q)), kHtml);
    };

    // The update archive and, beside it, its detached signature, streamed
    // from disk on every request (a new archive needs no restart).
    if (!options_.updateArchive.empty()) {
        auto file = [](std::string path, const char* type) {
            return [path = std::move(path), type](const TSnapshot&, const Request&, Response& res) {
                // A missing archive or signature file gives 404 when requested rather than failing
                // at startup.
                if (!TFileBody::Serve(path, type, res))
                    return NotFound(res);
                res.SetHeader("Cache-Control", "no-store");
            };
        };
        routes_[softInfo_->ArchivePath()] = file(options_.updateArchive, "application/zip");
        routes_[softInfo_->ArchivePath() + kSignatureSuffix] =
            file(options_.updateArchive + kSignatureSuffix, "text/plain");
    }
}

bool TPublisherServer::Dispatch(const TSnapshot& s, const Request& req, Response& res) const
{
    // Exact routes are tried first; the picture prefixes are checked only when no route matches.
    if (const auto* route = routes_.Find(req.path)) {
        (*route)(s, req, res);
        return true;
    }
    const std::string_view path = req.path;
    constexpr std::string_view kRank = "/newrank/";
    constexpr std::string_view kPictures = "/bao/uploaded/";
    // substr on a path shorter than the prefix returns the whole path, which then compares
    // unequal.
    if (path.substr(0, kRank.size()) == kRank) {
        const auto svg = TPictureWriter::CreditPicture(path.substr(kRank.size()));
        if (!svg) {
            NotFound(res);
            // Returns true even for 404, so the request counts as routed and keeps its 404 rather
            // than being reset by Answer.
            return true;
        }
        res.SetContent(*svg, TPictureWriter::kCreditContentType);
        // The credit picture is made from the path alone, so it may be cached for a day.
        res.SetHeader("Cache-Control", "max-age=86400");
        return true;
    }
    if (path.substr(0, kPictures.size()) == kPictures) {
        const auto picture = TPictureWriter::ParsePath(path.substr(kPictures.size()));
        // A picture is served only if its path parses and its item is in this snapshot's catalog.
        const auto* item = picture ? s.Catalog().FindItem(picture->num_iid) : nullptr;
        if (!item) {
            NotFound(res);
            return true;
        }
        res.SetContent(s.pictures.ItemPicture(*item, picture->size),
                        TPictureWriter::kItemContentType);
        res.SetHeader("Cache-Control", "max-age=86400");
        return true;
    }
    return false;
}

bool TPublisherServer::Route(Request& req, Response& res) const
{
    // Only GET and HEAD are routed; any other method ends in 404 from Answer.
    if ((req.method != "GET" && req.method != "HEAD") || !Dispatch(*Current(), req, res))
        return false;
    // Ranges are fitted only on routed replies, after the full body is set.
    ApplyRange(req, res);
    return true;
}

void TPublisherServer::Answer(Request& req, Response& res) const
{
    try {
        // A negative status means no status yet. A reply whose status is already set skips routing
        // and only gets its error document. An unrouted request is reset to a bare 404, dropping
        // any partial headers.
        if (res.status < 0 && !Route(req, res)) {
            res = Response{};
            res.status = 404;
        }
        ErrorDocument(req, res);
    } catch (const std::exception&) {
        const auto e = TApiError::Internal();
        res = Response{};
        res.status = 500;
        res.SetContent(ErrorReply(e.code, e.msg), kXml);
    }
}

// Replies for failures without a body of their own: the platform's error
// document under the script paths, a small page elsewhere.
void TPublisherServer::ErrorDocument(const Request& req, Response& res) const
{
    // Left alone: successes, 416, and replies that already carry a body or a file.
    if (res.status < 400 || res.status == 416 || !res.body.empty() || res.HasFile())
        return;
    // Under script paths every failure but 404 gets the XML error, with 414 saying "request too
    // long"; 404 everywhere, and all failures elsewhere, get the not-found page.
    if (IsScriptPath(req.path) && res.status != 404) {
        const auto e = TApiError::Invalid(res.status == 414 ? "request too long" : "request");
        res.SetContent(ErrorReply(e.code, e.msg), kXml);
    } else {
        res.SetContent(Current()->pages.NotFound(), kHtml);
    }
}

void TPublisherServer::Log(const Request& req, const Response& res, std::int64_t micros) const
{
    if (!log_)
        return;
    TAccessEntry e;
    e.time = std::time(nullptr);
    e.client = req.remoteAddr;
    e.requestLine = req.requestLine;
    // A reply that never got a status is logged as 200.
    e.status = res.status < 0 ? 200 : res.status;
    // HEAD sends no body, so its byte count stays unset.
    if (req.method != "HEAD")
        e.bytes = static_cast<std::int64_t>(res.SentLength());
    e.referer = req.Header("Referer");
    e.userAgent = req.Header("User-Agent");
    e.micros = micros;
    // The API error code is read from the body only when the body is in memory, not a file.
    if (!res.HasFile())
        e.apiError = ApiErrorCode(res.body);
    log_->Write(e);
}

void TPublisherServer::Listen() { http_->Run(); }

bool TPublisherServer::Start(std::string& error)
{
    if (!Bind(error))
        return false;
    // Bind runs on the caller's thread so its error can be returned; only serving moves to the new
    // thread.
    thread_ = std::thread([this] { Listen(); });
    return true;
}

void TPublisherServer::Stop()
{
    // Stopping http_ first lets Run return so the join can finish. The joinable check makes a
    // second call, or a server that never started a thread, skip the join.
    http_->Stop();
    if (thread_.joinable())
        thread_.join();
}
