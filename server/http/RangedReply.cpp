/*
 * Applies a request's Range header to a built reply. ParseRangeHeader yields at most one range and
 * ResolveRange fits it to BodyLength. req.ranges ends up holding only the absolute range actually
 * sent, and it is left empty when the whole body or a 416 goes out.
 */
#include "RangedReply.h"

#include <string>

#include "RangeHeader.h"

void ApplyRange(THttpRequest& req, THttpReply& res)
{
    req.ranges.clear();
    if (req.HasHeader("Range"))
        ParseRangeHeader(req.Header("Range"), req.ranges); // one that cannot be read is ignored
    if (req.ranges.empty())
        return;
    const auto range = req.ranges.front();
    req.ranges.clear();
    if (res.status != -1 && res.status != 200)
        return;
    const std::size_t length = res.BodyLength();
    if (const auto fitted = ResolveRange(range, length)) {
        req.ranges.push_back(*fitted);
        res.SendRange(static_cast<std::size_t>(fitted->first), static_cast<std::size_t>(fitted->second));
        return;
    }
    res = THttpReply{};
    res.status = 416;
    res.SetHeader("Content-Range", "bytes */" + std::to_string(length));
}
