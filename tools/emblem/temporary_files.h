// The temporary files the command writes its outputs into, beside their
// targets until they are renamed into place, and their removal when a
// signal ends the run meanwhile.
#pragma once

#include <filesystem>
#include <string>

namespace emblem {

struct Temporary;

// The folder a file is made in: its parent, or the current one.
std::filesystem::path DirectoryOf(const std::filesystem::path &path);

// A new file of a name no one else has: .NAME.XXXXXX beside the target,
// NAME cut short where the whole would be longer than a name may be; its
// descriptor, or -1 with errno. Until Unregister, a signal that ends the
// run removes it.
int CreateTemporary(const std::filesystem::path &target, std::string *name, Temporary **slot);
// Renamed into place or removed: no longer the signal handler's to remove.
void Unregister(Temporary *slot);

// Removes the temporary files still being written when a signal that ends
// the process arrives (INT, TERM, HUP, QUIT, PIPE and the rest), then dies
// of that signal. Called once, before any thread.
void RemoveTemporariesOnSignals();

}  // namespace emblem
