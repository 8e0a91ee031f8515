/*
 * Builds every writer of one snapshot in member declaration order. Later members take earlier ones
 * (fields, search, pages), so those must stay declared first, and the channel and activity pages
 * are rendered once here.
 */
#include "Snapshot.h"

#include <utility>

TSnapshot::TSnapshot(std::shared_ptr<const TCatalog> catalog, const std::string& baseUrl,
                     const TServerOptions& options)
    : catalog_(std::move(catalog)),
      fields(*catalog_, baseUrl),
      itemcats(*catalog_),
      search(*catalog_),
      tbkItems(search, fields),
      tbItems(search, fields),
      convert(*catalog_, fields),
      itemPrices(*catalog_),
      pictures(*catalog_),
      pages(*catalog_, fields.Links(), options.pageCaption),
      channelPage(pages.Channels()),
      activityPage(pages.Activities())
{
}
