#include "tools/emblem/help.h"

namespace emblem {

const char Usage[] =
    "usage: emblem info [--json] [-v] [-j JOBS] FILE...\n"
    "       emblem convert [-p N | --size N|WxH | --largest | --all] [-o OUT] [-j JOBS] FILE...\n"
    "       emblem help [info | convert]\n"
    "       emblem --help | --version\n";

namespace {

const char InfoHelp[] =
    "emblem info [--json] [-v] [-j JOBS] FILE...\n"
    "\n"
    "Lists the pictures of each icns FILE: number, element type, payload format\n"
    "(one-bit, indexed, run-length, ARGB, PNG, JPEG 2000), size, depth, masking\n"
    "and colours. The table goes to standard output; a file or picture that\n"
    "cannot be loaded is reported on standard error as\n"
    "  emblem: FILE: MESSAGE (error CODE)            the file itself\n"
    "  emblem: FILE: picture N: MESSAGE (error CODE)  one picture\n"
    "\n"
    "  --json      one JSON object per file and line instead of the table:\n"
    "              {\"file\", \"pictures\", \"error\", \"items\": [{\"picture\", \"error\",\n"
    "              \"type\", \"format\", \"width\", \"height\", \"depth\", \"masking\",\n"
    "              \"colors\", \"name\"}]}, failures inside it\n"
    "  -v, --verbose  also why invalid data is invalid (\"cause\" in JSON)\n"
    "  -j, --jobs JOBS  pictures loaded at once, over all files (default and 0:\n"
    "              one per core); every picture is decoded to know its header\n"
    "  -h, --help  this help\n"
    "\n"
    "FILE - reads the icns file from standard input (a pipe will do).\n";

const char ConvertHelp[] =
    "emblem convert [-p N | --size N|WxH | --largest | --all] [-o OUT] [-j JOBS] FILE...\n"
    "\n"
    "Writes pictures of each icns FILE as 8-bit RGBA PNG files. Without an option\n"
    "that chooses, it converts picture 0, the picture the platform shows.\n"
    "\n"
    "  -p, --picture N    picture N, counted from 0 as info lists them\n"
    "  --size N | WxH     the picture of that size, by its element's bits: 32\n"
    "                     before 8 before 4 before one; with --all, every\n"
    "                     picture of that size\n"
    "  --largest          the largest picture (the most bits of equal sizes)\n"
    "  --all              every picture, into the directory OUT (default .),\n"
    "                     made when the first picture is written\n"
    "  -o, --output OUT   the PNG file (default STEM-N.png in the current\n"
    "                     directory, STEM the FILE's name without its\n"
    "                     extension); with --all the directory; - writes the\n"
    "                     one picture to standard output\n"
    "  -j, --jobs JOBS    pictures converted at once, over all files (default\n"
    "                     and 0: one per core; never more than cores)\n"
    "  --smallest         the smallest PNG files zlib can make, several times\n"
    "                     slower (the default favours speed)\n"
    "  --sync             each file on disk before it is named, and its name\n"
    "                     too, for a run that must survive a power cut\n"
    "  -h, --help         this help\n"
    "\n"
    "Files are written whole or not at all, and never over an input: an output\n"
    "that is one of the inputs is refused before anything is written. A regular\n"
    "file is replaced by a temporary file renamed into place, keeping its mode\n"
    "and owner; one the user may not write is left alone. A name that does not\n"
    "exist is given its file only when the file is whole. OUT is followed\n"
    "through symbolic links by the kernel, as cp follows them; a dangling link\n"
    "is not written through. The names the command makes up are never followed:\n"
    "a link found there is replaced. A device, FIFO or pipe is written into,\n"
    "/dev/stdout and /dev/fd/N too; a directory is refused. Two inputs that\n"
    "would write the same output name are refused before anything is written.\n"
    "An interrupted run leaves no temporary file behind.\n"
    "\n"
    "FILE - reads the icns file from standard input (a pipe will do), at most\n"
    "256 MiB, once its first bytes say icns; its pictures are named stdin-N.png.\n";

const char CommandHelp[] =
    "emblem: the pictures of Apple icns icon files, through emblem.datatype\n"
    "\n"
    "Commands:\n"
    "  info       list the pictures of each file\n"
    "  convert    write pictures as PNG files\n"
    "  help VERB  the help of one command, as VERB --help gives it\n"
    "\n"
    "  --help     this help\n"
    "  --version  the command's version, then the library's\n"
    "\n"
    "Exit status: 0 when everything was done; 1 when a file or picture could not\n"
    "be read or an output not written (the rest is still done); 2 for bad usage,\n"
    "when nothing is done; a run ended by a signal dies of that signal.\n";

}  // namespace

const char *HelpText(const std::string &verb)
{
    if (verb.empty())
        return CommandHelp;
    if (verb == "info")
        return InfoHelp;
    if (verb == "convert")
        return ConvertHelp;
    return nullptr;
}

}  // namespace emblem
