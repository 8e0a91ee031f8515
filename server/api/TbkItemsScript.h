#pragma once
// taobao/tbk_items.php: the affiliate item search with every condition of the
// search panel, 40 items a page, titles with the keyword highlighted.

#include <string>

#include "Catalog.h"
#include "ItemFields.h"
#include "ItemSearch.h"
#include "QueryString.h"

class TTbkItemsScript {
public:
    static constexpr std::size_t kPageSize = 40;
    static constexpr std::size_t kMaxPlaces = 64;

    // `search` and `fields` must outlive the script.
    TTbkItemsScript(const TItemSearch& search, const TItemFields& fields)
        : catalog_(search.Catalog()), fields_(fields), search_(search)
    {
    }
    std::string Reply(const TQueryString& query) const;

private:
    const TCatalog& catalog_;
    const TItemFields& fields_;
    const TItemSearch& search_;
};
