// emblem create: an icns file from PNG files, an iconset, icns files or one
// master picture, written by the class's DTM_WRITE: the command holds no
// icns writer of its own.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "format/big_endian.h"
#include "format/write_catalogue.h"
#include "standin/services.h"
#include "tools/emblem/commands.h"
#include "tools/emblem/create_inputs.h"
#include "tools/emblem/options.h"
#include "tools/emblem/output.h"
#include "tools/emblem/parallel.h"
#include "tools/emblem/resample.h"

namespace emblem {
namespace {

// Keys the map of chosen pictures. Width and height are pixels, not points, so 32x32 at scale 2
// (16x16@2x) and 32x32 at scale 1 are separate slots. The defaulted comparison goes member by
// member in this order, which sorts the map by width first and family last.
struct Slot {
    uint32_t width, height, scale;
    ULONG family;
    auto operator<=>(const Slot &) const = default;
};

// Takes pixels and gives points for scale 2: 32, 32, 2 becomes "16x16@2x", while 32, 32, 1 becomes
// "32x32".
std::string SizeText(uint32_t width, uint32_t height, uint32_t scale)
{
    if (scale == 2)
        return std::to_string(width / 2) + "x" + std::to_string(height / 2) + "@2x";
    return std::to_string(width) + "x" + std::to_string(height);
}

bool Fits(ULONG profile, uint32_t width, uint32_t height, uint32_t scale)
{
    return std::any_of(std::begin(WriteCatalogue), std::end(WriteCatalogue),
                       [&](const WriteEntry &e) { return EntryHolds(e, profile, width, height, scale); });
}

// The sizes and scales the profile's elements hold, smallest first.
std::vector<Slot> ProfileSlots(ULONG profile)
{
    // The set both sorts and drops repeats, since entries with the same size and scale give one
    // slot. An entry with scale 0 counts as scale 1. The family is plain throughout; Choose
    // overwrites it when it goes through the dark slots.
    std::set<Slot> slots;
    for (const WriteEntry &e : WriteCatalogue)
        if (e.we_Profiles & ProfileBit(profile))
            slots.insert({e.we_Width, e.we_Height, e.we_Scale ? e.we_Scale : 1u, EMBLEMFAM_Plain});
    return {slots.begin(), slots.end()};
}

std::string SizesThatFit(ULONG profile)
{
    // Index 0 collects the sizes at scale 1 and index 1 those at scale 2, so the text reads like
    // "16x16, 32x32; at twice the scale 16x16@2x".
    std::string lists[2];
    for (const Slot &slot : ProfileSlots(profile)) {
        std::string &list = lists[slot.scale == 2];
        list += (list.empty() ? "" : ", ") + SizeText(slot.width, slot.height, slot.scale);
    }
    return lists[0] + (lists[1].empty() ? "" : "; at twice the scale " + lists[1]);
}

std::string OriginFile(const Source &source)
{
    // ReadIcns builds an origin as the path, " picture " and an index, so the cut gives back the
    // path. An origin without that separator, as a PNG has, comes back whole: find gives npos and
    // substr then takes everything.
    return source.origin.substr(0, source.origin.find(" picture "));
}

// Decides which picture fills which slot. Choose must run before List and Skipped, which only
// report what it stored. The plan points into the Inputs given to Choose and into the pictures it
// made itself, so both must stay alive until the write is over.
class Plan {
public:
    Plan(Session &session, const CreateOptions &options) : session_(session), options_(options) {}

    // Each picture given in its slot, then with --resize or --from every
    // slot left made from the nearest larger picture. Empty, or what is wrong.
    std::string Choose(Inputs &inputs)
    {
        const bool resizing = options_.resize || options_.from;
        for (const auto &source : inputs.sources) {
            const Slot slot{source->width, source->height, source->scale, source->family};
            // With --from no picture claims a slot here. The slots are filled below through
            // Nearest, so a 1024x1024 master still serves the 1024-pixel slots unchanged.
            if (options_.from)
                break;
            if (!Fits(options_.profile, slot.width, slot.height, slot.scale)) {
                // A picture that fits no slot, say 2048x2048, is no error when resizing: it stays
                // in the inputs as a candidate for Nearest.
                if (resizing)
                    continue;
                return source->origin + ": " + SizeText(slot.width, slot.height, slot.scale) + " is no size an element of the " +
                       ProfileNames[options_.profile] + " profile holds; the sizes that fit: " + SizesThatFit(options_.profile) +
                       " (--resize makes them from a larger picture)";
            }
            const auto taken = chosen_.find(slot);
            if (taken != chosen_.end()) {
                // Two kinds of one file for one slot are one icon: the first is kept.
                if (source->loaded && taken->second->loaded && OriginFile(*source) == OriginFile(*taken->second))
                    continue;
                // Reached by a PNG path named twice. An icns file named twice was already passed
                // over above, because both of its pictures are loaded and share a file.
                if (source->origin == taken->second->origin)
                    return source->origin + " is given twice";
                return taken->second->origin + " and " + source->origin + " are both " +
                       SizeText(slot.width, slot.height, slot.scale) + (slot.family == EMBLEMFAM_Dark ? " (dark)" : "") +
                       ": give one picture for each size";
            }
            chosen_[slot] = source.get();
        }
        if (!resizing)
            return "";
        // Each size made once from its picture, every size on a core of its
        // own; one picture of a size serves both scales (ic09 and ic14).
        struct Making {
            const Source *from;
            uint32_t width, height;
            std::vector<uint8_t> rgba;
        };
        std::vector<Making> making;
        // Pairs a slot with an index into making, because the pictures themselves exist only after
        // the resampling. Two slots may share one index.
        std::vector<std::pair<Slot, size_t>> madeSlots;
        for (ULONG family : {EMBLEMFAM_Plain, EMBLEMFAM_Dark})
            for (Slot slot : ProfileSlots(options_.profile)) {
                slot.family = family;
                // Only square slots are made, and a slot filled by a given picture keeps it.
                if (slot.width != slot.height || chosen_.count(slot))
                    continue;
                const Source *from = Nearest(inputs, slot);
                if (!from) {
                    // A missing dark size is reported only if some dark picture was given. Without
                    // one the icon simply has no dark family, and listing each of its sizes would
                    // be noise.
                    if (family == EMBLEMFAM_Plain || HasFamily(inputs, family))
                        skipped_.push_back(SizeText(slot.width, slot.height, slot.scale) + (family == EMBLEMFAM_Dark ? " (dark)" : ""));
                    continue;
                }
                // The pixel size already matches, so no resampling is needed. A 32x32 picture
                // given for scale 1 also fills the 16x16@2x slot this way.
                if (from->width == slot.width && from->height == slot.height) {
                    chosen_[slot] = from;
                    continue;
                }
                const auto same = std::find_if(making.begin(), making.end(), [&](const Making &m) {
                    return m.from == from && m.width == slot.width && m.height == slot.height;
                });
                // When no equal job was found, the index equals making.size(), the very place the
                // push_back below fills. The index has to be taken first, since push_back may
                // invalidate the iterator.
                madeSlots.emplace_back(slot, size_t(same - making.begin()));
                if (same == making.end())
                    making.push_back({from, slot.width, slot.height, {}});
            }
        // Each source is read back once, before the threads start, however many sizes are made
        // from it. An empty result means the read failed.
        std::map<const Source *, std::vector<uint8_t>> pixels;
        for (const Making &m : making)
            if (!pixels.count(m.from) && (pixels[m.from] = m.from->Rgba()).empty())
                return m.from->origin + ": its pixels could not be read back";
        // No lock is needed: a worker only looks up pixels and writes the rgba of its own job, and
        // neither container changes size meanwhile.
        InParallel(making.size(), ThreadsFor(0, making.size()), [&](size_t i) {
            Making &m = making[i];
            m.rgba = ResizeRgba(pixels.at(m.from), m.from->width, m.from->height, m.width, m.height);
        });
        std::vector<const Source *> made(making.size());
        for (size_t i = 0; i < making.size(); i++) {
            // The picture objects are created one after another on the calling thread, once the
            // parallel part is over.
            std::unique_ptr<Source> picture = NewPicture(session_.program(), making[i].rgba, making[i].width, making[i].height);
            if (!picture)
                return "not enough memory for the " + std::to_string(making[i].width) + "x" +
                       std::to_string(making[i].height) + " picture";
            picture->origin = making[i].from->origin + " resized";
            picture->family = making[i].from->family;
            // The raw pointer stays valid after the move into made_, because only the owning
            // pointer moves and not the Source.
            made[i] = picture.get();
            made_.push_back(std::move(picture));
        }
        for (const auto &[slot, index] : madeSlots)
            chosen_[slot] = made[index];
        if (chosen_.empty())
            return "no picture is large enough for any size of the profile (--upscale makes them anyway)";
        return "";
    }

    // The pictures for the write's lists, plain then dark, slot by slot.
    std::vector<EmblemPicture> List(ULONG family) const
    {
        std::vector<EmblemPicture> list;
        // The scale comes from the slot and not from the source, since one picture can serve both
        // scales. PNG bytes are offered only for a picture read from a PNG file; loaded and
        // resized ones have none and pass a null pointer with size 0. Everything in the list is
        // borrowed.
        for (const auto &[slot, source] : chosen_)
            if (slot.family == family)
                list.push_back({source->object, slot.scale, source->png.empty() ? nullptr : source->png.data(),
                                ULONG(source->png.size())});
        // An empty entry ends the list, so a family without pictures still gives a valid list of
        // one entry.
        list.push_back({});
        return list;
    }

    const std::vector<std::string> &Skipped() const { return skipped_; }

private:
    static bool HasFamily(const Inputs &inputs, ULONG family)
    {
        return std::any_of(inputs.sources.begin(), inputs.sources.end(), [&](const auto &s) { return s->family == family; });
    }

    // The smallest picture of the family at least the slot's size; with
    // --upscale, else the largest.
    const Source *Nearest(const Inputs &inputs, const Slot &slot) const
    {
        // With square pictures of 64, 256 and 512 pixels, a 128 slot gets 256. A 1024 slot gets
        // nothing, or 512 with --upscale. Comparing widths is enough because both sides are
        // square, and of equal widths the first one read is kept.
        const Source *best = nullptr, *largest = nullptr;
        for (const auto &source : inputs.sources) {
            if (source->family != slot.family || source->width != source->height)
                continue;
            if (!largest || source->width > largest->width)
                largest = source.get();
            if (source->width >= slot.width && (!best || source->width < best->width))
                best = source.get();
        }
        return best ? best : options_.upscale ? largest : nullptr;
    }

    Session &session_;
    const CreateOptions &options_;
    // Does not own its pictures: they belong to the Inputs or to made_.
    std::map<Slot, const Source *> chosen_;
    std::vector<std::unique_ptr<Source>> made_;
    std::vector<std::string> skipped_;
};

std::string WriteFailure(Session &session, LONG code, ULONG cause, const std::string &target)
{
    // Two causes have a plainer explanation than the error code gives; the rest fall back to the
    // session's message for the code.
    switch (cause) {
    case EMBLEMWC_NoDeflate: return "no deflate library to make the PNG elements these sizes need";
    case EMBLEMWC_NoPixels: return "a picture holds no pixels to read back";
    default: return session.Message(code, target) + " (error " + std::to_string(code) + ")";
    }
}

// The output is none of the files read: checked before anything is written.
std::string OverwritesAnInput(const std::string &target, const Inputs &inputs)
{
    struct stat out, in;
    // An output that cannot be examined, usually because it does not exist yet, overwrites
    // nothing. For "-" the descriptor itself is examined, which also finds a file the shell
    // redirected output to.
    if (target == "-" ? ::fstat(1, &out) != 0 : ::stat(target.c_str(), &out) != 0)
        return "";
    // Device and inode are compared instead of the paths, so a link or another spelling of the
    // same path is recognised too.
    for (const std::string &file : inputs.files)
        if (::stat(file.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return (target == "-" ? std::string("standard output") : target) + " is the input " + file + "; nothing was written";
    return "";
}

}  // namespace

// Everything is read, chosen and written to memory before the target is touched, so a failure in
// those steps leaves an existing output as it was.
int RunCreate(const std::vector<std::string> &args)
{
    CreateOptions options;
    const std::string wrong = ParseCreateOptions(args, &options);
    if (!wrong.empty())
        return UsageError(wrong, "create");
    if (options.help)
        return PrintHelp("create");
    const std::string target = options.out ? *options.out : *DefaultCreateOutput(options);
    // An icns file would only garble a terminal, and could drive it.
    if (target == "-" && ::isatty(1))
        return UsageError("standard output is a terminal; send it to a file or a pipe (> FILE, | ...), or give -o FILE",
                          "create");

    // Declared before the inputs and the plan so that it is destroyed after them: their Source
    // destructors dispose of objects through the session's program.
    Session session;
    if (!session.ok()) {
        std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
        return 1;
    }
    Inputs inputs;
    std::string failure;
    const bool large = options.resize || options.from;
    for (const std::string &input : options.inputs)
        if (failure.empty())
            failure = ReadInput(session, input, EMBLEMFAM_Plain, large, &inputs);
    if (failure.empty() && options.from) {
        failure = ReadInput(session, *options.from, EMBLEMFAM_Plain, true, &inputs);
        // Checked before the dark pictures are read, while the sources hold plain ones only. A
        // count other than one therefore also catches ordinary inputs given beside --from, and
        // empty PNG bytes reveal a picture that came from an icns file.
        if (failure.empty() && (inputs.sources.size() != 1 || inputs.sources[0]->png.empty()))
            failure = *options.from + ": --from takes one PNG file";
    }
    for (const std::string &input : options.dark)
        if (failure.empty())
            failure = ReadInput(session, input, EMBLEMFAM_Dark, large, &inputs);
    Plan plan(session, options);
    // Needs the file list that ReadInput filled, so it comes after all reading.
    if (failure.empty())
        failure = OverwritesAnInput(target, inputs);
    if (failure.empty())
        failure = plan.Choose(inputs);
    if (!failure.empty()) {
        std::fprintf(stderr, "emblem: %s\n", failure.c_str());
        return 1;
    }

    standin::ProgramInterfaces &program = session.program();
    // The tags below carry bare pointers to these arrays, so the arrays must live until the write
    // returns.
    const std::vector<EmblemPicture> plain = plan.List(EMBLEMFAM_Plain), dark = plan.List(EMBLEMFAM_Dark);
    std::vector<EmblemRawElement> kept;
    for (const KeptElement &element : inputs.kept)
        kept.push_back({element.type, element.payload.data(), ULONG(element.payload.size())});
    // Type 0 ends the list.
    kept.push_back({0, nullptr, 0});
    // Filled in by the class during the write, through the two Get tags.
    ULONG cause = EMBLEMWC_None, leftOut = 0;
    TagItem tags[] = {{EMBLEMW_OwnPicture, FALSE},
                      {EMBLEMW_Profile, options.profile},
                      {EMBLEMW_Pictures, TagValue(plain.data())},
                      {EMBLEMW_DarkPictures, TagValue(dark.data())},
                      {EMBLEMW_OtherElements, TagValue(kept.data())},
                      {EMBLEMW_TableOfContents, options.toc},
                      {EMBLEMW_Smallest, options.smallest},
                      {EMBLEMW_GetCause, TagValue(&cause)},
                      {EMBLEMW_GetLeftOut, TagValue(&leftOut)},
                      {TAG_DONE, 0}};
    // This object has no picture of its own, as EMBLEMW_OwnPicture says; it exists to receive the
    // write method, and the pictures come in through the tags.
    Object *writer = program.IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
    if (!writer) {
        std::fprintf(stderr, "emblem: %s: %s\n", target.c_str(), session.Message(program.IDOS->IoErr(), target).c_str());
        return 1;
    }
    const BPTR handle = standin::OpenMemoryOutput();
    dtWrite write = {DTM_WRITE, nullptr, handle, DTWM_RAW, tags};
    const bool written = program.IIntuition->IDoMethod(writer, &write) != 0;
    // Fetched straight after the method, before the calls that follow can replace it.
    const LONG code = program.IDOS->IoErr();
    const std::vector<UBYTE> bytes = standin::TakeMemoryOutput(handle);
    standin::Close(handle);
    program.IDataTypes->DisposeDTObject(writer);
    if (!written) {
        std::fprintf(stderr, "emblem: %s: %s; nothing was written\n", target.c_str(),
                     WriteFailure(session, code, cause, target).c_str());
        return 1;
    }
    const OutputResult result = WriteOutput(target, OutputName::Given, bytes, false);
    if (!result.failure.empty()) {
        std::fprintf(stderr, "emblem: %s\n", result.failure.c_str());
        return 1;
    }
    // Notes and warnings come only after the output succeeded, so a failed run prints just its
    // failure. They do not change the exit status.
    for (const std::string &note : inputs.notes)
        std::fprintf(stderr, "emblem: %s\n", note.c_str());
    if (leftOut)
        std::fprintf(stderr, "emblem: %s: %lu PNG element%s left out: no deflate library\n", target.c_str(),
                     (unsigned long)leftOut, leftOut == 1 ? "" : "s");
    const std::string shown = target == "-" ? "standard output" : target;
    // A size the profile has that no picture was large enough for is said,
    // never skipped without a word.
    for (const std::string &size : plan.Skipped())
        std::fprintf(stderr, "emblem: %s: %s left out: no picture given is that large (--upscale makes it)\n", shown.c_str(),
                     size.c_str());
    if (options.verbose) {
        // Starts past the 8-byte file header. Each element has a 4-byte type and a 4-byte length
        // that includes those 8 bytes, so one of length 1000 at offset 8 is followed by the next
        // at 1008.
        for (size_t at = 8; at + 8 <= bytes.size();) {
            const ULONG length = ReadBigEndian32(&bytes[at + 4]);
            const ULONG type = ReadBigEndian32(&bytes[at]);
            std::string name = type == DarkFamilyType ? "the dark family" : TypeName(type);
            // Type codes are padded to four characters, as 'TOC ' is.
            while (name.back() == ' ')
                name.pop_back();
            std::fprintf(stderr, "emblem: %s: %s, %lu bytes\n", shown.c_str(), name.c_str(), (unsigned long)length);
            // A length below 8 cannot cover the element's own header, and 0 would loop forever, so
            // the walk ends there.
            at += length < 8 ? bytes.size() : length;
        }
    }
    // Output may fail as late as the close, and that too must give a failing exit status.
    return CloseStandardOutput() ? 0 : 1;
}

}  // namespace emblem
