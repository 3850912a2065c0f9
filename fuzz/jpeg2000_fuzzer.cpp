// libFuzzer target: the JPEG 2000 element decoder with the real codec. The
// first byte picks the element's size; the rest is the payload, in a block
// of exactly its size. No codec object may outlive a call.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "class/class_base.h"
#include "class/decoders.h"
#include "standin/faults.h"
#include "standin/platform.h"
#include "standin/program.h"

namespace {

Library *codecLibrary = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Without the tests' rig: no journal grows over a long campaign.
    standin::BootOptions options;
    options.testRig = false;
    standin::Boot(options);
    ExecIFace *IExec = standin::Exec();
    codecLibrary = IExec->OpenLibrary("openjpeg.library", 52);
    IOpenJPEG = reinterpret_cast<OpenJPEGIFace *>(IExec->GetInterface(codecLibrary, "main", 1, nullptr));
    std::atexit([] {
        standin::Exec()->DropInterface(IOpenJPEG);
        standin::Exec()->CloseLibrary(codecLibrary);
        standin::Shutdown();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const UWORD Sides[] = {256, 512, 16, 32, 64, 128, 1024, 1};
    const UWORD side = Sides[data[0] & 7];
    const size_t length = size - 1;
    auto *payload = static_cast<UBYTE *>(std::malloc(length ? length : 1));
    std::memcpy(payload, data + 1, length);
    ElementInfo info{};
    info.ei_Type = MAKE_ID('i', 'c', '0', '8');
    info.ei_Width = side;
    info.ei_Height = side;
    info.ei_Depth = 32;
    info.ei_DataLength = ULONG(length);
    info.ei_Data = payload;
    std::vector<UBYTE> pixels(size_t(side) * side * 4);
    const ULONG result = FillFromJpeg2000(nullptr, BNULL, &info, pixels.data(), ULONG(pixels.size() / 4));
    if (result != 0 && result != DTERROR_INVALID_DATA && result != ERROR_NO_FREE_STORE)
        std::abort();
    if (standin::LiveCount(standin::Resource::CodecObject) != 0 ||
        standin::LiveCount(standin::Resource::CodecNullRelease) != 0)
        std::abort();
    std::free(payload);
    return 0;
}
