#pragma once
// The Range header applied to a finished reply: a single range the body can
// satisfy is kept (206), one it cannot gets 416, and a header that cannot be
// used is ignored, so the whole body is served. Ranges on anything but a
// whole 200 reply are dropped.

#include "HttpReply.h"
#include "HttpRequest.h"

void ApplyRange(THttpRequest& req, THttpReply& res);
