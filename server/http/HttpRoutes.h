#pragma once
// Handlers of a server by exact request path: nothing is ever routed by a
// pattern over the path. Each handler also gets the arguments its server
// passes per request (the catalog snapshot a request is answered from).

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "HttpReply.h"
#include "HttpRequest.h"

template <typename... TArgs>
class THttpRoutes {
public:
    using THandler = std::function<void(TArgs..., const THttpRequest&, THttpReply&)>;

    THandler& operator[](const std::string& path) { return routes_[path]; }

    // The handler of `path`; nullptr when none.
    const THandler* Find(const std::string& path) const
    {
        const auto it = routes_.find(path);
        return it == routes_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, THandler> routes_;
};
