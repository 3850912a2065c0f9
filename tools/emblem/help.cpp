/*
 * Holds the command's wording as constant character arrays and picks one whole help text by verb.
 * The short texts (usage lines, exit status, examples, description) have external linkage, so
 * other sources can print them directly; the long help texts sit in an unnamed namespace and are
 * reached through HelpText alone. Nothing is composed at run time: synopses, limits and the exit
 * statuses are written out again in each text that needs them, so a changed option has to be
 * changed in several places. There is no state to set up and no order of calls to keep.
 */
#include "tools/emblem/help.h"

namespace emblem {

// The header's extern declaration is what gives this array external linkage: a const at namespace
// scope is otherwise private to its source, and users elsewhere would fail to link. Other sources
// see the array without a length, so sizeof does not work there and the end is found by the
// terminating zero. The synopsis of each verb is repeated in that verb's own usage below and at
// the top of its help, so an option added here belongs in those two as well.
const char Usage[] =
    "usage: emblem info [--json] [-v] [--check] [-j JOBS] FILE...\n"
    "       emblem convert [-p N | --size SIZE | --type TYPE | --largest | --all\n"
    "                      | --iconset DIR] [-o OUT] [--numbered] [--keep-paths]\n"
    "                      [-v] [-j JOBS] [--recompress] [--smallest] [--sync]\n"
    "                      FILE...\n"
    "       emblem create [-o OUT.icns] [--profile every|modern|legacy] [--resize]\n"
    "                     [--upscale] [--dark INPUT]... [--smallest] [--no-toc]\n"
    "                     [-v] INPUT... | --from PICTURE.png\n"
    "       emblem help [info | convert | create]\n"
    "       emblem --help | --version | -V | version\n";

// The info synopsis again, word for word as in Usage, but with the "usage: " prefix of its own and
// a closing newline, so that it can be printed by itself.
const char InfoUsage[] = "usage: emblem info [--json] [-v] [--check] [-j JOBS] FILE...\n";

// Continuation lines are indented by 22 spaces, the width of "usage: emblem convert " (7 + 15), so
// that the alternatives line up under the first bracket. ConvertHelp has no "usage: " prefix and
// indents the same lines by 15, which is why its lines also break at other places and cannot
// simply be copied from here.
const char ConvertUsage[] =
    "usage: emblem convert [-p N | --size SIZE | --type TYPE | --largest | --all\n"
    "                      | --iconset DIR] [-o OUT] [--numbered] [--keep-paths]\n"
    "                      [-v] [-j JOBS] [--recompress] [--smallest] [--sync]\n"
    "                      FILE...\n";

// The indent here is 21, one less than for convert, since "usage: emblem create " is one letter
// shorter. The bar before --from separates two ways of calling: a list of inputs, or one picture
// that every size is made from.
const char CreateUsage[] =
    "usage: emblem create [-o OUT.icns] [--profile every|modern|legacy] [--resize]\n"
    "                     [--upscale] [--dark INPUT]... [--smallest] [--no-toc]\n"
    "                     [-v] INPUT... | --from PICTURE.png\n";

// Starts in lower case and without a heading because it continues one that its user prints.
// CommandHelp gives the same statuses after "Exit status: " with other line breaks, so the two
// have to be changed together. RunInfo shows the rule at work: bad options return before a Session
// is made, while a picture that fails sets the status to 1 and the loop goes on to the rest.
const char ExitStatusText[] =
    "0 when everything was done; 1 when a file or picture could not be read or an\n"
    "output not written (the rest is still done); 2 for bad usage, when nothing is\n"
    "done; a run ended by a signal dies of that signal.\n";

const char ExamplesText[] =
    "# The largest picture, as App-512x512@2x.png:\n"
    "$ emblem convert App.icns\n"
    "# Every picture, named by size, into out/:\n"
    "$ emblem convert --all -o out/ App.icns\n"
    "# Apple's iconset layout, App.iconset beside App.icns, as iconutil makes it:\n"
    "$ emblem convert --iconset App.icns\n"
    "# A batch of same-named files, kept apart under icons/:\n"
    "$ emblem convert --keep-paths -o icons/ */AppIcon.icns\n"
    "# From a pipe to a pipe:\n"
    "$ cat App.icns | emblem convert -o - - > app.png\n"
    "# What each file holds, and why a picture fails:\n"
    "$ emblem info -v --json App.icns\n"
    "# App.icns again from the iconset, as iconutil -c icns makes it:\n"
    "$ emblem create App.iconset\n"
    "# Every size from one picture:\n"
    "$ emblem create --from icon.png -o Made.icns\n"
    "# The same icon, complete for the oldest systems:\n"
    "$ emblem create --profile legacy -o Old.icns App.icns\n";

// Paragraphs are parted by a string that holds a newline alone; without it the two would run
// together, since adjacent literals are joined with nothing between them.
const char DescriptionText[] =
    "emblem lists the pictures of Apple icns icon files, converts them to PNG\n"
    "files, and makes icns files of PNG files, iconsets and icns files. It does\n"
    "each through emblem.datatype, the picture class that opens icns files for\n"
    "every program of AmigaOS 4's datatypes system, here on a stand-in for that\n"
    "platform: what emblem shows and writes is what the class reads and writes.\n"
    "\n"
    "It reads every element type of the format, from the one-bit icons of the\n"
    "first systems to the PNG and JPEG 2000 icons of today's, and writes the\n"
    "elements every reader shows. Output files are written whole or not at all,\n"
    "never over an input.\n";

namespace {

// The JSON keys here are a contract with PrintJson, which writes them in this order; a key added
// there must be added here. Sizes differ between the two outputs: a picture 32 pixels wide at
// scale 2 has "width": 32 in JSON, but SizeText divides by the scale and the table shows "16 x 16
// @2x". The default for -j mirrors Examine: with --check the given number is passed on, 0
// included, and without it 0 becomes one thread. The element listing under -v belongs to the
// table, as RunInfo skips it for JSON.
const char InfoHelp[] =
    "emblem info [--json] [-v] [--check] [-j JOBS] FILE...\n"
    "\n"
    "Lists the pictures of each icns FILE: number, element type, payload format\n"
    "(one-bit, indexed, run-length, ARGB, PNG, JPEG 2000), size (in points with\n"
    "@2x for a picture drawn at twice the scale: ic11 is 16 x 16 @2x), the\n"
    "object's depth and masking, its payload's bytes and its family (plain,\n"
    "selected, template, dark), all read from the file's element headers and\n"
    "the PNG or JPEG 2000 headers, without decoding. What the file's structure\n"
    "and headers show fails here as in a whole load (a payload or mask past the\n"
    "file's end, a mask shorter than its picture, a size its kind cannot hold);\n"
    "only damage inside compressed data (PNG or JPEG 2000 data, run-length\n"
    "channels, ARGB planes) needs --check. The table goes to standard output; a\n"
    "file or picture that cannot be loaded is reported on standard error as\n"
    "  emblem: FILE: MESSAGE (error CODE)            the file itself\n"
    "  emblem: FILE: picture N: MESSAGE (error CODE)  one picture\n"
    "with a file's trouble in the words Unix tools use, each with a code of its\n"
    "own: No such file or directory (205), Permission denied (224), Is a\n"
    "directory (212), not an icns file (2000, an empty file too). A file\n"
    "damaged after its good pictures lists those, and the damage once.\n"
    "\n"
    "  --json      one JSON object per file and line instead of the table:\n"
    "              {\"file\", \"pictures\", \"error\", \"items\": [{\"picture\", \"error\",\n"
    "              \"type\", \"format\", \"width\", \"height\", \"depth\", \"masking\",\n"
    "              \"colors\", \"name\", \"family\", \"scale\", \"bits\", \"bytes\"}],\n"
    "              \"checked\"}, failures inside it; width and height in pixels;\n"
    "              checked is true when every picture was decoded (--check)\n"
    "  -v, --verbose  also why invalid data is invalid (\"cause\" in JSON), a\n"
    "              file length other than its header's (\"length\" and\n"
    "              \"declared_length\" in JSON); in the table the colors and\n"
    "              the element's own bits (an icl4 holds 4 in an 8-bit object),\n"
    "              then every element of the file in order, pictures, masks\n"
    "              and the rest, with its offset, length and what it is\n"
    "  --check     decodes every picture, so that damage inside a payload is\n"
    "              reported too, not only what the headers show\n"
    "  -j, --jobs JOBS  pictures loaded at once, over all files; with --check\n"
    "              default and 0 are one per core, without it one\n"
    "  -h, --help  this help\n"
    "\n"
    "FILE - reads the icns file from standard input (a pipe will do), as a FIFO,\n"
    "/dev/stdin or <(...) given as FILE is read.\n";

const char ConvertHelp[] =
    "emblem convert [-p N | --size SIZE | --type TYPE | --largest | --all\n"
    "               | --iconset DIR] [-o OUT] [--numbered] [--keep-paths] [-v]\n"
    "               [-j JOBS] [--recompress] [--smallest] [--sync] FILE...\n"
    "\n"
    "Writes pictures of each icns FILE as 8-bit RGBA PNG files. Without an option\n"
    "that chooses, it writes the largest picture (most pixels, then the element's\n"
    "most bits, then the first), or where that fails to load, the next largest\n"
    "that loads, saying which failed. Sizes are the pictures' own: a PNG or JPEG\n"
    "2000 payload of a size of its own is chosen and named by it. A payload that\n"
    "is a whole, valid 8-bit RGBA PNG of its picture (not interlaced, every\n"
    "chunk's CRC right, its image data exactly its rows, IEND last with nothing\n"
    "after it, no animation) is written as the bytes the class read, its other\n"
    "chunks (colour profile, text) included; any other is decoded and encoded.\n"
    "\n"
    "  -p, --picture N    picture N, counted from 0 as info lists them; picture 0\n"
    "                     is the one the platform shows\n"
    "  --size SIZE        the picture of that size, by its element's bits: 32\n"
    "                     before 8 before 4 before one; with --all, every\n"
    "                     picture of that size. SIZE is N or WxH in pixels, or\n"
    "                     N@2x or WxH@2x in points at twice the scale\n"
    "  --type TYPE        the picture of that element type, as info lists it\n"
    "                     (is32, ic10); with --all, every one of it\n"
    "  --largest          the largest picture, as by default\n"
    "  --all              every picture\n"
    "  --iconset DIR      Apple's iconset layout in DIR (icon_16x16.png to\n"
    "                     icon_512x512@2x.png), each slot from the best picture\n"
    "                     for it; slots the file cannot fill are left out\n"
    "  --iconset FILE.icns  as iconutil: FILE.iconset beside each FILE given,\n"
    "                     or under -o DIR; any number of files\n"
    "  -o, --output OUT   the PNG file, - for standard output (not a terminal);\n"
    "                     or a directory (an existing one, or a name ending\n"
    "                     in /), which takes any choice of any number of files\n"
    "  --numbered         names STEM-N.png, N the picture number, instead of\n"
    "                     names that say the picture's size\n"
    "  --keep-paths       each FILE's own folder under the output directory, so\n"
    "                     that same-named files stay apart; its root and every\n"
    "                     .. are dropped, and no link inside is followed\n"
    "  -v, --verbose      names every file written and the slots left out, and\n"
    "                     ends with the files, pictures written, failed, seconds\n"
    "  -j, --jobs JOBS    pictures converted at once, over all files (default\n"
    "                     and 0: one per core; never more than cores)\n"
    "  --recompress       encodes a picture whose payload already is an 8-bit\n"
    "                     RGBA PNG, instead of writing the payload as it is\n"
    "  --smallest         every filter on each row and the best compression,\n"
    "                     several times slower (the default favours speed);\n"
    "                     encodes PNG payloads too\n"
    "  --sync             each file on disk before it is named, and its name\n"
    "                     too, for a run that must survive a power cut\n"
    "  -h, --help         this help\n"
    "\n"
    "Names: STEM-16x16.png, STEM-16x16@2x.png for a picture drawn at twice the\n"
    "scale, STEM-32x32-icl8.png where two pictures written share size and scale,\n"
    "STEM-128x128-dark.png for a nested family's; STEM is the FILE's name\n"
    "without its extension, stdin for -.\n"
    "\n"
    "Files are written whole or not at all, and never over an input: an output\n"
    "that is one of the inputs is refused before anything is written. A regular\n"
    "file is replaced by a temporary file renamed into place, keeping its mode\n"
    "and owner; one the user may not write is left alone. A name that does not\n"
    "exist is given its file only when the file is whole. OUT is followed\n"
    "through symbolic links by the kernel, as cp follows them; a dangling link\n"
    "is not written through. The names the command makes up are never followed:\n"
    "a link found there is replaced. A device, FIFO or pipe is written into,\n"
    "/dev/stdout and /dev/fd/N too; standard input and output are compared as\n"
    "named files are. Two inputs that would write the same names\n"
    "are refused before anything is written. An interrupted run leaves no\n"
    "temporary file behind.\n"
    "\n"
    "FILE - reads the icns file from standard input, as a FIFO, /dev/stdin or\n"
    "<(...) given as FILE is read: at most 256 MiB, once its first bytes say\n"
    "icns; messages name it standard input. A cause that stops a whole run (a\n"
    "folder that takes no new file, a failing standard output) is said once.\n"
    "On a terminal, a run longer than a second shows one line of progress on\n"
    "standard error, updated in place and cleared at the end.\n";

// The limit of 1024 a side stands twice, under --resize and in the closing paragraph, and matches
// the large argument of ReadInput; change them together. By this text a PNG of 1500 a side is
// refused in a plain run and taken with --resize or --from, while one of 9000 is refused in both
// cases, being over 8192.
const char CreateHelp[] =
    "emblem create [-o OUT.icns] [--profile every|modern|legacy] [--resize]\n"
    "              [--upscale] [--dark INPUT]... [--smallest] [--no-toc] [-v]\n"
    "              INPUT... | --from PICTURE.png\n"
    "\n"
    "Writes an icns file of the pictures given, through the class, in elements\n"
    "every reader shows. Each INPUT is a PNG file (of any colour type, depth or\n"
    "interlacing; its size is the image's, NAME@2x.png at twice the scale), an\n"
    "iconset folder in iconutil's layout (icon_16x16.png to icon_512x512@2x.png),\n"
    "or an icns file, whose pictures are written again (its elements that hold no\n"
    "picture, such as icnV, name or info, kept as they are). A PNG that is a\n"
    "whole, valid 8-bit RGBA PNG of its picture is stored as it is in the PNG\n"
    "elements; any other picture is encoded. By default only the sizes given are\n"
    "written; one no element holds is refused, with the sizes that fit.\n"
    "\n"
    "  -o, --output OUT.icns  the file, - for standard output (not a terminal);\n"
    "                     App.icns beside App.iconset when that is the input\n"
    "  --profile every    is32 to it32 with their masks, ic04 and ic05 (ARGB),\n"
    "                     PNG from ic07 up: what every reader shows (default)\n"
    "  --profile modern   the ARGB and PNG elements alone\n"
    "  --profile legacy   every's, and the one-bit and indexed elements of the\n"
    "                     oldest systems (ICN#, icl4, icl8, ics#, ich#, ...)\n"
    "  --resize           each size of the profile not given made from the\n"
    "                     nearest larger picture (Lanczos-3, in premultiplied\n"
    "                     alpha); a PNG larger than 1024 may then be given\n"
    "  --from PICTURE.png  every size of the profile made from one picture\n"
    "  --upscale          with --resize or --from, sizes larger than any picture\n"
    "                     given too, which are otherwise left out\n"
    "  --dark INPUT       a PNG file or iconset of the dark icon, nested as\n"
    "                     today's writers nest it; any number of them\n"
    "  --smallest         every PNG element in the fewest bytes: every filter and\n"
    "                     the strongest deflate, a given PNG stored only when\n"
    "                     smaller; several times slower\n"
    "  --no-toc           no table of contents, which the platform's own tools\n"
    "                     write first\n"
    "  -v, --verbose      each element written with its bytes, and the sizes\n"
    "                     left out\n"
    "  -h, --help         this help\n"
    "\n"
    "Refused, with nothing written: a file that is neither PNG nor icns, a PNG\n"
    "over 1024 a side without --resize or --from (over 8192 always), two\n"
    "inputs for one size, an empty iconset. The file is written whole or not at\n"
    "all, never over an input, as convert writes its files.\n";

// The verbs listed here are kept by hand in step with the tests in HelpText: a verb named here but
// not tested there has no help of its own. That is so for help and version, which are commands
// without a text.
const char CommandHelp[] =
    "emblem: the pictures of Apple icns icon files, through emblem.datatype\n"
    "\n"
    "Commands:\n"
    "  info       list the pictures of each file\n"
    "  convert    write pictures as PNG files\n"
    "  create     write an icns file of PNG files, an iconset or icns files\n"
    "  help VERB  the help of one command, as VERB --help gives it\n"
    "\n"
    "  --help     this help\n"
    "  version, --version, -V  the command's version, then the library's\n"
    "\n"
    "Exit status: 0 when everything was done; 1 when a file or picture could not\n"
    "be read or an output not written (the rest is still done); 2 for bad usage,\n"
    "when nothing is done; a run ended by a signal dies of that signal.\n"
    "\n"
    "See 'emblem help info', 'emblem help convert', 'emblem help create', and\n"
    "emblem(1).\n";

}  // namespace

// The pointer returned is to a constant array that lasts as long as the program, so the caller
// neither frees it nor copies it. The match is exact and case counts. A caller with a verb typed
// by a user must test for NULL before printing or making a std::string of the result, as both are
// undefined on a null pointer.
const char *HelpText(const std::string &verb)
{
    // No verb at all is a request for the general help, not a mistake, so it must not fall through
    // to the NULL at the end.
    if (verb.empty())
        return CommandHelp;
    // A new verb needs a test like this one, a help text above, a line in CommandHelp and its name
    // in the "emblem help" line of Usage.
    if (verb == "info")
        return InfoHelp;
    if (verb == "convert")
        return ConvertHelp;
    if (verb == "create")
        return CreateHelp;
    // Reached by "Info", "version" or "help" as much as by a misspelt verb. NULL rather than the
    // general help lets the caller tell an unknown verb from an empty one.
    return nullptr;
}

}  // namespace emblem
