// emblem create: an icns file from PNG files, an iconset, icns files or one
// master picture, written by the class's DTM_WRITE: the command holds no
// icns writer of its own.
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "format/big_endian.h"
#include "format/write_catalogue.h"
#include "standin/services.h"
#include "tools/emblem/commands.h"
#include "tools/emblem/create_inputs.h"
#include "tools/emblem/create_plan.h"
#include "tools/emblem/create_target.h"
#include "tools/emblem/options.h"
#include "tools/emblem/output.h"

namespace emblem {
namespace {

// Two causes are worded here because they say more than the error code; the rest get the session's
// message with the code's number.
std::string WriteFailure(Session &session, LONG code, ULONG cause, const std::string &target)
{
    switch (cause) {
    case EMBLEMWC_NoPixels: return "a picture holds no pixels to read back";
    case EMBLEMWC_SlotTaken: return "two pictures were given for one element";
    default: return session.Message(code, target) + " (error " + std::to_string(code) + ")";
    }
}

// The output is none of the files read: checked before anything is written.
std::string OverwritesAnInput(const std::string &target, const Inputs &inputs)
{
    // A target that does not exist yet fails the stat and so cannot be an input. stat follows
    // links, so a link to an input is caught.
    struct stat out;
    if (target == "-" ? ::fstat(1, &out) != 0 : ::stat(target.c_str(), &out) != 0)
        return "";
    // read is filled as ReadInput goes, files inside folders included, so this check has to come
    // after the last input is read.
    const auto input = inputs.read.find({uint64_t(out.st_dev), uint64_t(out.st_ino)});
    if (input == inputs.read.end())
        return "";
    return (target == "-" ? std::string("standard output") : ShownName(target)) + " is the input " + ShownName(input->second) +
           "; nothing was written";
}

}  // namespace

// Runs in stages: options, target, inputs, plan, the icns file built in memory, and last the real
// output. In between, an empty failure string means success, and each later stage is skipped once
// one has failed, so the first failure is the one said. Nothing goes to the target before
// WriteOutput.
int RunCreate(const std::vector<std::string> &args)
{
    CreateOptions options;
    const std::string wrong = ParseCreateOptions(args, &options);
    if (!wrong.empty())
        return UsageError(wrong, "create");
    if (options.help)
        return PrintHelp("create");
    // An icns file would only garble a terminal, and could drive it.
    if (options.out == "-" && ::isatty(1))
        return UsageError(TerminalOutput, "create");
    // A master logo.png named by mistake is not made an icns file.
    std::vector<std::string> given = options.inputs;
    // given gathers every path named as input. An -o that names one of them skips the message
    // about picture names, leaving it to OverwritesAnInput to say that it is the input.
    given.insert(given.end(), options.dark.begin(), options.dark.end());
    if (options.from)
        given.push_back(*options.from);
    if (options.out && NamesAPicture(*options.out) && !IsOneOf(*options.out, given)) {
        std::fprintf(stderr, "emblem: -o %s names a picture: create writes an icns file (-o %s)\n",
                     ShownName(*options.out).c_str(), ShownName(WithExtension(*options.out, ".icns")).c_str());
        return 1;
    }
    CreateTarget target;
    std::string failure = ChooseCreateTarget(options, &target);
    MadeFolders made(target);
    if (!failure.empty()) {
        std::fprintf(stderr, "emblem: %s\n", failure.c_str());
        return 1;
    }

    // Declared before inputs and plan, and so destroyed after them: sources taken from an icns
    // file hold pictures loaded through this session.
    Session session;
    if (!session.ok()) {
        std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
        return 1;
    }
    Inputs inputs;
    for (const std::string &input : options.inputs)
        if (failure.empty())
            failure = ReadInput(session, input, EMBLEMFAM_Plain, &inputs);
    // Read before the dark files, so that those do not count against the single source required
    // here. A source from an icns file has an empty png and is refused too.
    if (failure.empty() && options.from) {
        failure = ReadInput(session, *options.from, EMBLEMFAM_Plain, &inputs);
        if (failure.empty() && (inputs.sources.size() != 1 || inputs.sources[0]->png.empty()))
            failure = ShownName(*options.from) + ": --from takes one PNG file";
    }
    for (const std::string &input : options.dark)
        if (failure.empty())
            failure = ReadInput(session, input, EMBLEMFAM_Dark, &inputs);
    Plan plan(session, options);
    if (failure.empty())
        failure = OverwritesAnInput(target.path, inputs);
    if (failure.empty())
        failure = plan.Choose(inputs);
    if (!failure.empty()) {
        std::fprintf(stderr, "emblem: %s\n", failure.c_str());
        return 1;
    }

    standin::ProgramInterfaces &program = session.program();
    // The tags below carry bare pointers into these lists, and kept points into the payloads in
    // inputs. None of them may be changed or go out of scope before IDoMethodA has returned.
    const std::vector<EmblemPicture> plain = plan.List(EMBLEMFAM_Plain), dark = plan.List(EMBLEMFAM_Dark);
    std::vector<EmblemRawElement> kept;
    for (const KeptElement &element : inputs.kept)
        kept.push_back({element.type, element.payload.data(), ULONG(element.payload.size())});
    // Type 0 ends the list for the writer, which is why an element of type 0 is never put into
    // inputs.kept.
    kept.push_back({0, nullptr, 0});
    // The writer fills this in through EMBLEMW_GetCause; it starts as None so that a failure
    // without a cause of its own falls to the general message.
    ULONG cause = EMBLEMWC_None;
    TagItem tags[] = {{EMBLEMW_OwnPicture, FALSE},
                      {EMBLEMW_Fill, plan.Filling()},
                      {EMBLEMW_Upscale, options.upscale},
                      {EMBLEMW_Profile, options.profile},
                      {EMBLEMW_Pictures, TagValue(plain.data())},
                      {EMBLEMW_DarkPictures, TagValue(dark.data())},
                      {EMBLEMW_OtherElements, TagValue(kept.data())},
                      {EMBLEMW_TableOfContents, options.toc},
                      {EMBLEMW_Smallest, options.smallest},
                      {EMBLEMW_GetCause, TagValue(&cause)},
                      {TAG_DONE, 0}};
    const std::string shown = target.path == "-" ? "standard output" : ShownName(target.path);
    // Made with no file behind it: the object is there to receive DTM_WRITE, and its pictures come
    // from the tags.
    Object *writer = program.IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
    if (!writer) {
        std::fprintf(stderr, "emblem: %s: %s\n", shown.c_str(), session.Message(program.IDOS->IoErr(), target.path).c_str());
        return 1;
    }
    // Written to memory first, so a failure halfway leaves an existing target as it was, and the
    // finished bytes are at hand for the -v listing.
    const BPTR handle = standin::OpenMemoryOutput();
    dtWrite write = {DTM_WRITE, nullptr, handle, DTWM_RAW, tags};
    const bool written = program.IIntuition->IDoMethodA(writer, &write) != 0;
    // Fetched right after the write, before the calls that clean up can set another error. The
    // bytes likewise have to be taken before the handle is closed.
    const LONG code = program.IDOS->IoErr();
    const std::vector<UBYTE> bytes = standin::TakeMemoryOutput(handle);
    standin::Close(handle);
    program.IDataTypes->DisposeDTObject(writer);
    // A PNG file is decoded only where the writer needs its pixels: one it
    // could not decode is named as a file read.
    const std::string undecodable = !written && cause == EMBLEMWC_PngUndecodable ? UndecodablePng(session, inputs) : "";
    // Empty also when each PNG file decodes on this second try; the general message below then
    // speaks for the failure.
    if (!undecodable.empty()) {
        std::fprintf(stderr, "emblem: %s\n", undecodable.c_str());
        return 1;
    }
    if (!written) {
        std::fprintf(stderr, "emblem: %s: %s; nothing was written\n", shown.c_str(),
                     WriteFailure(session, code, cause, target.path).c_str());
        return 1;
    }
    const OutputResult result = WriteOutput(target.path, target.name, bytes, false);
    if (!result.failure.empty()) {
        std::fprintf(stderr, "emblem: %s: %s\n", CannotWrite(target.path).c_str(), result.failure.c_str());
        return 1;
    }
    // Reached just when the output is written; all the failing returns above leave without it.
    made.Keep();
    // --quiet wins over --verbose, as everything below is skipped. Standard output is still closed
    // and checked, since the icns file may have gone there and a late write error must show in the
    // exit code.
    if (options.quiet)
        return CloseStandardOutput() ? 0 : 1;
    // Notes wait until the file is written, so a run that fails says its failure alone.
    for (const std::string &note : inputs.notes)
        std::fprintf(stderr, "emblem: %s\n", note.c_str());
    // A size the profile has that no picture was large enough for is said,
    // never skipped without a word.
    for (const std::string &line : plan.LeftOut())
        std::fprintf(stderr, "emblem: %s: %s\n", shown.c_str(), line.c_str());
    if (options.verbose) {
        for (const std::string &note : inputs.verboseNotes)
            std::fprintf(stderr, "emblem: %s\n", note.c_str());
        for (const std::string &line : plan.Made())
            std::fprintf(stderr, "emblem: %s: %s\n", shown.c_str(), line.c_str());
        // Walks the finished file past its 8-byte header. Each element starts with a 4-byte type
        // and a 4-byte length that counts those 8 bytes too: one at 8 of length 1000 is followed
        // by the next at 1008.
        for (size_t at = 8; at + 8 <= bytes.size();) {
            const ULONG length = ReadBigEndian32(&bytes[at + 4]);
            const ULONG type = ReadBigEndian32(&bytes[at]);
            std::string name = type == DarkFamilyType ? "the dark family" : TypeName(type);
            while (name.back() == ' ')
                name.pop_back();
            std::fprintf(stderr, "emblem: %s: %s, %lu bytes\n", shown.c_str(), name.c_str(), (unsigned long)length);
            // A length under 8 cannot cover its own header, and 0 would keep the loop in place for
            // good, so such an element ends the walk.
            at += length < 8 ? bytes.size() : length;
        }
    }
    return CloseStandardOutput() ? 0 : 1;
}

}  // namespace emblem
