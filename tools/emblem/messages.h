// How the emblem command tells of files and what went wrong with them: the
// names shown, the failure lines, and the problems of a file found before
// the class is asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/types.h"

namespace emblem {

struct Error {
    LONG code;  // 0 when the message says all
    std::string message;
    ULONG cause = 0;  // with invalid data: why, an EMBLEMIC_ value
};

// A name as every message shows it: as it is, or where it holds what the
// locale's encoding does not print (control characters, C1 controls, bytes
// of no character) quoted as GNU ls --quoting-style=shell-escape quotes it
// ('a'$'\n''b.icns', $'\302\233'), so that a name cannot split or forge a
// line, nor drive a terminal.
std::string ShownName(const std::string &name);
// A word the user typed, as a message shows it: 'WORD', or ShownName's
// quoting where it holds what does not print.
std::string QuotedWord(const std::string &word);
// How much of why invalid data is invalid a failure says: nothing, a few
// words (ShortCauseText), or all (CauseText).
enum class CauseWords { None, Short, Whole };
// "FILE: MESSAGE (error CODE)", with "picture N: " when one picture failed,
// and the cause in those words.
std::string Failure(const std::string &file, std::optional<ULONG> picture, const Error &error,
                    CauseWords words = CauseWords::None);
// An element type's four characters, '?' for those that do not print.
std::string TypeName(ULONG type);
// An EMBLEMFAM_ value's name: "plain", "selected", "template", "dark".
const char *FamilyName(ULONG family);

// What an EMBLEMIC_ value means, in words; empty for none.
std::string CauseText(ULONG cause);
// The same in at most 21 columns, for a line that names a file and its
// picture besides.
std::string ShortCauseText(ULONG cause);

// "-", or a FIFO, terminal or socket: read as a stream, not as a file.
bool IsStream(const std::string &path);
// What is wrong with a file in the words Unix tools use ("No such file or
// directory", "Permission denied", "Is a directory", "not an icns file");
// none when it opens and begins as an icns file.
std::optional<std::string> FileProblem(const std::string &path);
inline const char NotIcns[] = "not an icns file";
// "icns" and a length: what an icns file, and standard input, begin with.
inline constexpr uint8_t IconHeaderBytes[8] = {'i', 'c', 'n', 's'};
// Said once for a file whose name came to stand for another file, or whose
// file was rewritten, after its first picture was read.
inline const char ChangedWhileRead[] = "it changed while it was read; the rest of it was not";
// For a PNG file or an iconset given where an icns file is wanted, what
// makes one of it ("; emblem create makes icns files"); else empty.
std::string CreateHint(const std::string &path);
// For a first word that is iconutil's or a file, not a verb, what to type
// ("-c is iconutil's: emblem create App.iconset"); else empty.
std::string HabitHint(const std::string &word, const std::vector<std::string> &rest);
// The code a problem is reported with, one of its own meaning for each:
// "not an icns file" (an empty file too) DTERROR_UNKNOWN_DATATYPE, the code
// the datatypes system gives data of no type it knows; "Is a directory"
// ERROR_OBJECT_WRONG_TYPE, what the platform's Open says of one; any other
// the code the class gave.
LONG CodeOfProblem(const std::string &problem, LONG code);

}  // namespace emblem
