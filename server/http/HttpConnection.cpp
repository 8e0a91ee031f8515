#include "HttpConnection.h"

#include <algorithm>
#include <cstring>

#include <poll.h>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "FileBody.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

namespace {

// What a closing connection still reads and drops, at most, so that the
// client gets its reply before the connection is reset.
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr std::chrono::milliseconds kLingerTime{1000};
// How long a compute thread with nothing else to do waits for the next
// request of the connection it just answered.
constexpr std::chrono::nanoseconds kAwaitNext{200'000};

} // namespace

THttpConnection::THttpConnection(asio::ip::tcp::socket socket, THttpServer& server,
                                 std::unique_ptr<TConnectionCounter::TSlot> slot)
    : stream_(std::move(socket)), server_(server), slot_(std::move(slot)), client_(slot_->Client()),
      buffer_(server.Limits().headBytes)
{
}

THttpConnection::~THttpConnection() = default;

void THttpConnection::Start()
{
    // Writes that the socket cannot take at once come back at once, to be
    // finished asynchronously.
    error_code ec;
    stream_.socket().non_blocking(true, ec);
    headStart_ = Clock::now();
    Read();
}

void THttpConnection::Read()
{
    const auto& limits = server_.Limits();
    auto deadline = headStart_ + limits.headDeadline;
    if (have_ == 0)
        deadline = std::min(deadline, Clock::now() + limits.idle);
    stream_.expires_at(deadline);
    stream_.async_read_some(asio::buffer(buffer_.data() + have_, buffer_.size() - have_),
                            [self = shared_from_this()](error_code ec, std::size_t n) {
                                if (ec)
                                    return; // closed, reset or out of time: the socket goes with us
                                self->have_ += n;
                                self->Parse();
                            });
}

void THttpConnection::Parse()
{
    req_ = THttpRequest{};
    req_.remoteAddr = client_;
    const auto head = ReadHead(std::string_view(buffer_.data(), have_), server_.Limits(), req_);
    if (head.kind == THeadResult::TKind::NeedMore)
        return Read();
    Answer(head);
}

void THttpConnection::Answer(const THeadResult& head)
{
    refused_ = head.kind == THeadResult::TKind::Failed;
    consumed_ = head.consumed;
    close_ = head.close || refused_ || ++requests_ >= server_.Limits().requestsPerConnection;
    reply_ = THttpReply{};
    if (refused_) {
        reply_.status = head.status;
        req_.ranges.clear();
    }
    answerStart_ = Clock::now();
    stream_.expires_never();
    server_.Compute().Post([self = shared_from_this()] {
        try {
            self->server_.Answer(self->req_, self->reply_);
        } catch (...) {
            self->reply_ = THttpReply{};
            self->reply_.status = 500;
        }
        // Nothing else of this connection is under way while its reply is
        // built, so the reply starts out from here: on a kept-alive
        // connection it reaches the client without waiting for an I/O thread.
        self->WriteHead(true);
    });
}

void THttpConnection::WriteHead(bool onCompute)
{
    const auto& limits = server_.Limits();
    const bool headOnly = req_.method == "HEAD";
    toSend_ = headOnly ? 0 : reply_.SentLength();
    sent_ = 0;
    const std::string keepAlive = "timeout=" + std::to_string(limits.idle.count() / 1000) +
                                  ", max=" + std::to_string(limits.requestsPerConnection);
    head_ = reply_.Head(reply_.SentLength(), headOnly, close_, keepAlive);
    WriteBody(onCompute);
}

void THttpConnection::WriteBody(bool onCompute)
{
    // Whatever the socket takes at once goes out from the calling thread (a
    // kept-alive connection's reply then needs no I/O thread at all); the
    // rest waits for the socket asynchronously.
    while (!(head_.empty() && sent_ == toSend_)) {
        std::array<asio::const_buffer, 2> pieces;
        if (!Pieces(pieces))
            return;
        error_code ec;
        const std::size_t written = stream_.socket().write_some(pieces, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again)
            return WriteLater(pieces);
        if (ec)
            return;
        Sent(written);
    }
    Finish(onCompute);
}

bool THttpConnection::Pieces(std::array<asio::const_buffer, 2>& pieces)
{
    // The head goes out with the first piece of the body, in one write.
    const std::size_t at = reply_.SentOffset() + sent_;
    const std::size_t n = std::min(kSlice, toSend_ - sent_);
    pieces = {asio::buffer(head_), asio::const_buffer()};
    if (n == 0)
        return true; // the head alone
    if (const auto* file = reply_.File()) {
        slice_.resize(kSlice);
        const ssize_t got = file->Read(at, slice_.data(), n);
        // A file cut short while being sent ends the connection rather
        // than sending a body shorter than announced.
        if (got <= 0)
            return false;
        pieces[1] = asio::buffer(slice_.data(), static_cast<std::size_t>(got));
    } else {
        pieces[1] = asio::buffer(reply_.body.data() + at, n);
    }
    return true;
}

void THttpConnection::Sent(std::size_t written)
{
    const std::size_t fromHead = std::min(written, head_.size());
    head_.erase(0, fromHead);
    sent_ += written - fromHead;
}

void THttpConnection::WriteLater(const std::array<asio::const_buffer, 2>& pieces)
{
    stream_.expires_after(server_.Limits().writeDeadline);
    asio::async_write(stream_, pieces, [self = shared_from_this()](error_code ec, std::size_t written) {
        if (ec)
            return;
        self->Sent(written);
        self->WriteBody(false);
    });
}

void THttpConnection::Finish(bool onCompute)
{
    const auto micros =
        refused_ ? -1
                 : std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - answerStart_).count();
    server_.Log(req_, reply_, micros);
    slice_.clear();
    slice_.shrink_to_fit();
    if (close_)
        return Linger();
    // The next request may already be here, behind this one.
    std::memmove(buffer_.data(), buffer_.data() + consumed_, have_ - consumed_);
    have_ -= consumed_;
    reply_ = THttpReply{};
    headStart_ = Clock::now();
    if (have_ > 0 || (onCompute && AwaitNext()))
        Parse();
    else
        Read();
}

bool THttpConnection::AwaitNext()
{
    // A kept-alive client sends its next request within moments of a reply.
    // While no other reply waits to be built, the thread that built this one
    // waits that moment for it, which spares the hand-over from an I/O
    // thread; past it, the I/O threads wait as usual.
    if (!server_.Compute().Idle() || have_ == buffer_.size())
        return false;
    const int fd = stream_.socket().native_handle();
    pollfd p{fd, POLLIN, 0};
    const timespec wait{0, kAwaitNext.count()};
    if (::ppoll(&p, 1, &wait, nullptr) != 1 || !(p.revents & POLLIN))
        return false;
    error_code ec;
    const std::size_t n =
        stream_.socket().read_some(asio::buffer(buffer_.data() + have_, buffer_.size() - have_), ec);
    if (ec || n == 0)
        return false;
    have_ += n;
    return true;
}

void THttpConnection::Linger()
{
    error_code ec;
    if (lingered_ == 0) {
        stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
        stream_.expires_after(kLingerTime);
    }
    if (lingered_ >= kLingerBytes)
        return;
    stream_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](error_code e, std::size_t n) {
        if (e)
            return;
        self->lingered_ += n + 1;
        self->Linger();
    });
}
