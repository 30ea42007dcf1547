// The postal service's XML replies.
#include "FuzzTarget.h"
#include "zipcode/PostalQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PostalQuery::Page page = PostalQuery::parse(Fuzz::bytes(data, size));
    // Only a page read whole reaches the list.
    Fuzz::require(page.status == PostalQuery::Page::Status::Rows || page.rows.isEmpty());
    for (const PostalQuery::Row &row : page.rows) {
        const PostalQuery::Lines lines = PostalQuery::splitRoadAddress(row.roadAddress);
        Fuzz::require(lines.line1.size() + lines.line2.size() <= row.roadAddress.size());
    }
    return 0;
}
