#pragma once
// The addresses of an item and of a seller's shop as replies and pages write
// them: an imported item or seller may bring its own, everything else points
// at this server's base address.

#include <string>
#include <utility>

#include "Catalog.h"

class TItemLinks {
public:
    explicit TItemLinks(std::string baseUrl) : base_(std::move(baseUrl)) {}

    std::string PicUrl(const TCatalog::TItem& item) const;
    std::string ClickUrl(const TCatalog::TItem& item) const;
    std::string ShopClickUrl(const TCatalog::TSeller& seller) const;
    std::string DetailUrl(const TCatalog::TItem& item) const;
    const std::string& BaseUrl() const { return base_; }

private:
    std::string base_;
};
