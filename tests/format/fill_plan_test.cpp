// Which sizes a fill makes and from which picture: the rule the writer
// follows and the command reports.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "format/fill_plan.h"

namespace {

// "16x16<-0 ... 1024x1024<-none", plain then dark.
std::string Planned(const std::vector<FillSource> &sources, ULONG profile, BOOL upscale)
{
    FillSlot slots[MostFillSlots];
    const ULONG count = PlanFill(sources.data(), ULONG(sources.size()), profile, upscale, slots);
    std::ostringstream text;
    for (ULONG i = 0; i < count; i++) {
        const FillSlot &s = slots[i];
        text << (i ? " " : "") << (s.fl_Family == EMBLEMFAM_Dark ? "dark " : "") << s.fl_Width << (s.fl_Scale == 2 ? "@2" : "")
             << "<-";
        if (s.fl_Source < 0)
            text << "none";
        else
            text << s.fl_Source;
    }
    return text.str();
}

TEST(FillPlan, EverySizeNotGivenFromTheNearestLarger)
{
    const ULONG P = EMBLEMFAM_Plain, D = EMBLEMFAM_Dark;
    const struct {
        const char *what;
        std::vector<FillSource> sources;
        ULONG profile;
        BOOL upscale;
        const char *planned;
    } cases[] = {
        {"one 512", {{512, 512, 1, P, 32}}, EMBLEMPROFILE_Every, FALSE,
         "16<-0 32<-0 32@2<-0 48<-0 64@2<-0 128<-0 256<-0 256@2<-0 512@2<-0 1024<-none"},
        {"upscaled", {{512, 512, 1, P, 32}}, EMBLEMPROFILE_Every, TRUE,
         "16<-0 32<-0 32@2<-0 48<-0 64@2<-0 128<-0 256<-0 256@2<-0 512@2<-0 1024<-0"},
        {"the nearest larger of several; 1024 at scale 2 holds its size",
         {{64, 64, 1, P, 32}, {1024, 1024, 2, P, 32}, {16, 16, 1, P, 32}}, EMBLEMPROFILE_Modern, FALSE,
         "32<-0 32@2<-0 64@2<-0 128<-1 256<-1 256@2<-1 512<-1 512@2<-1"},
        {"a size no element holds is a source; a non-square one is not", {{100, 100, 1, P, 32}, {300, 200, 1, P, 32}},
         EMBLEMPROFILE_Modern, FALSE, "16<-0 32<-0 32@2<-0 64@2<-0 128<-none 256<-none 256@2<-none 512<-none 512@2<-none 1024<-none"},
        {"of two of one size the deeper", {{128, 128, 1, P, 8}, {128, 128, 1, P, 32}}, EMBLEMPROFILE_Modern, FALSE,
         "16<-1 32<-1 32@2<-1 64@2<-1 256<-none 256@2<-none 512<-none 512@2<-none 1024<-none"},
        {"the dark family from its own", {{32, 32, 1, P, 32}, {64, 64, 2, D, 32}}, EMBLEMPROFILE_Modern, FALSE,
         "16<-0 32@2<-0 64@2<-none 128<-none 256<-none 256@2<-none 512<-none 512@2<-none 1024<-none "
         "dark 16<-1 dark 32<-1 dark 32@2<-1 dark 128<-none dark 256<-none dark 256@2<-none dark 512<-none dark 512@2<-none "
         "dark 1024<-none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Planned(c.sources, c.profile, c.upscale), c.planned);
    }
}

}  // namespace
