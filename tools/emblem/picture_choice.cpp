#include "tools/emblem/picture_choice.h"

#include <functional>

namespace emblem {
namespace {

// The pictures that load, with their headers; those that fail are left to
// the conversion to report, should one of them be chosen by number.
void ForEachPicture(Session &session, const std::string &file, ULONG count, const Directory &directory,
                    const std::function<void(ULONG, const PictureInfo &)> &visit)
{
    for (ULONG i = 0; i < count; i++) {
        Error error;
        if (std::unique_ptr<LoadedPicture> picture = session.Load(file, i, nullptr, &error, directory))
            visit(i, picture->Info());
    }
}

}  // namespace

std::vector<ULONG> PicturesOfSize(Session &session, const std::string &file, ULONG count, const Directory &directory,
                                  Size size, bool best)
{
    std::vector<ULONG> found;
    ULONG bestDepth = 0;
    ForEachPicture(session, file, count, directory, [&](ULONG i, const PictureInfo &info) {
        if (info.width != size.width || info.height != size.height)
            return;
        if (!best) {
            found.push_back(i);
        } else if (found.empty() || info.depth > bestDepth) {
            found = {i};
            bestDepth = info.depth;
        }
    });
    return found;
}

std::vector<ULONG> LargestPicture(Session &session, const std::string &file, ULONG count, const Directory &directory)
{
    std::vector<ULONG> found;
    unsigned long long bestPixels = 0;
    ULONG bestDepth = 0;
    ForEachPicture(session, file, count, directory, [&](ULONG i, const PictureInfo &info) {
        const unsigned long long pixels = 1ull * info.width * info.height;
        if (found.empty() || pixels > bestPixels || (pixels == bestPixels && info.depth > bestDepth)) {
            found = {i};
            bestPixels = pixels;
            bestDepth = info.depth;
        }
    });
    return found;
}

}  // namespace emblem
