// Which picture fills each slot of the profile in `emblem create`: the
// pictures given, each in the slot of its size and scale, and with
// --resize, --from or one picture alone, every other size left to the
// write's fill, which makes it from the nearest larger picture.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/emblem/create_inputs.h"
#include "tools/emblem/options.h"

namespace emblem {

// A size and scale of the profile in a family. 1024 x 1024 is one slot at
// either scale (ic10 is read at scale 2, given as 512x512@2x or as 1024):
// its scale is 0.
struct Slot {
    uint32_t width, height, scale;
    ULONG family;
    auto operator<=>(const Slot &) const = default;
};

// "16x16", "16x16@2x" (the size in points of a picture at twice the scale).
std::string SizeText(uint32_t width, uint32_t height, uint32_t scale);
// "the default profile", "the modern profile", "the legacy profile".
std::string ProfileText(ULONG profile);

class Plan {
public:
    Plan(Session &session, const CreateOptions &options) : session_(session), options_(options) {}

    // Empty, or what is wrong, in one line.
    std::string Choose(Inputs &inputs);

    // The pictures for the write's lists, slot by slot, ended as the write
    // wants them; whether the write is to fill the rest (EMBLEMW_Fill).
    std::vector<EmblemPicture> List(ULONG family) const;
    bool Filling() const { return filling_; }

    // What was left out and why, said always; what was made and from what,
    // and what was passed over, said with -v. Each without the output's name.
    const std::vector<std::string> &LeftOut() const { return leftOut_; }
    const std::vector<std::string> &Made() const { return made_; }

private:
    std::string TakeGiven(Inputs &inputs, bool filling);
    void SayWhatIsHeld();
    std::string Fill(Inputs &inputs);
    // The pictures listed to the write, plain then dark, each family in the
    // order given, with the scale each is listed at: the order the write's
    // fill takes the first of two equal sources by, and so the plan's too.
    struct Listed {
        const Source *source;
        ULONG scale;
    };
    std::vector<Listed> Listing() const;

    Session &session_;
    const CreateOptions &options_;
    std::vector<const Source *> given_;  // every picture read, in order
    std::map<Slot, const Source *> chosen_;
    std::vector<const Source *> extra_;  // given to the fill only, to make other sizes of
    bool filling_ = false;
    std::vector<std::string> leftOut_, made_;
};

}  // namespace emblem
