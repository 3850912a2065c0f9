// The element kinds as the catalogue gives them, for tests that loop over
// kinds: sizes, depths and partners are never written out a second time.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "format/catalogue.h"

namespace testing_support {

struct CatalogueKind {
    std::string type;
    int width, height, bits;
    std::string mask;  // the element holding its mask, empty when none
    UWORD formats;
    bool newer;
};

inline std::string TypeName(ULONG code)
{
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The kinds the predicate keeps, in catalogue order, or smallest first.
inline std::vector<CatalogueKind> CatalogueKinds(const std::function<bool(const CatalogueEntry &)> &keep,
                                                 bool smallestFirst = false)
{
    std::vector<CatalogueKind> kinds;
    for (const CatalogueEntry &e : ElementCatalogue)
        if (keep(e))
            kinds.push_back({TypeName(e.ce_Type), e.ce_Width, e.ce_Height, e.ce_Depth,
                             e.ce_MaskType ? TypeName(e.ce_MaskType) : "", e.ce_Formats, e.ce_Numbering != ClassicNumbering});
    if (smallestFirst)
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const CatalogueKind &a, const CatalogueKind &b) { return a.width * a.height < b.width * b.height; });
    return kinds;
}

}  // namespace testing_support
