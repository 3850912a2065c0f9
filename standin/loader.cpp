// The loader: a library file is a loadable module that exports nothing.
// Its resident tag is found as the platform finds it, by scanning the
// loaded image for the match word followed by a pointer to itself.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <set>

#include "standin/internal.h"
#include "standin/libraries.h"
#include "standin/services.h"

namespace standin {
namespace {

struct alignas(16) SegmentList {
    void *module;
};

// Every segment list handed out, as the loader's own record of what is
// loaded: a library holds its list only as a BPTR, which no leak checker
// can follow.
std::mutex segmentLock;
std::set<SegmentList *> loadedSegments;

struct ScanRequest {
    ElfW(Addr) base;
    const Resident *found;
};

// Reads the whole image byte by byte, the gaps between variables included:
// the address sanitizer's red zones there are none of its business.
template <typename T>
[[gnu::no_sanitize_address]] T ReadUnaligned(const UBYTE *p)
{
    T value;
    auto *out = reinterpret_cast<UBYTE *>(&value);
    for (size_t i = 0; i < sizeof value; i++)
        out[i] = p[i];
    return value;
}

[[gnu::no_sanitize_address]] const Resident *ScanRange(const UBYTE *start, size_t length)
{
    for (size_t offset = 0; offset + sizeof(Resident) <= length; offset += alignof(Resident)) {
        const UBYTE *p = start + offset;
        if (ReadUnaligned<UWORD>(p) != RTC_MATCHWORD)
            continue;
        if (ReadUnaligned<const Resident *>(p + offsetof(Resident, rt_MatchTag)) == reinterpret_cast<const Resident *>(p))
            return reinterpret_cast<const Resident *>(p);
    }
    return nullptr;
}

int ScanModule(dl_phdr_info *info, size_t, void *data)
{
    auto request = static_cast<ScanRequest *>(data);
    if (info->dlpi_addr != request->base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum && !request->found; i++) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_R))
            request->found =
                ScanRange(reinterpret_cast<const UBYTE *>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz);
    }
    return 1;
}

const Resident *FindResident(void *module)
{
    link_map *map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    ScanRequest request = {map->l_addr, nullptr};
    dl_iterate_phdr(ScanModule, &request);
    return request.found;
}

Interface *MakeInterface(const TagItem *tags, Library *base)
{
    auto name = reinterpret_cast<CONST_STRPTR>(GetTagData(MIT_Name, 0, tags));
    auto vectors = reinterpret_cast<const APTR *>(GetTagData(MIT_VectorTable, 0, tags));
    if (!name || !vectors)
        return nullptr;
    size_t slots = 0;
    while (vectors[slots] != reinterpret_cast<APTR>(IPTR(-1)))
        slots++;
    auto iface = static_cast<Interface *>(std::calloc(1, sizeof(InterfaceData) + slots * sizeof(APTR)));
    iface->Data.Link.ln_Name = const_cast<STRPTR>(name);
    iface->Data.LibBase = base;
    iface->Data.Version = ULONG(GetTagData(MIT_Version, 0, tags));
    std::memcpy(reinterpret_cast<UBYTE *>(iface) + offsetof(Interface, vObtain), vectors, slots * sizeof(APTR));
    return iface;
}

}  // namespace

void FreeLoadedInterfaces(Interface **interfaces)
{
    for (Interface **i = interfaces; i && *i; i++)
        std::free(*i);
    std::free(interfaces);
}

void UnloadSegList(BPTR segList)
{
    if (segList == BNULL)
        return;
    auto segments = BADDR<SegmentList>(segList);
    {
        std::lock_guard<std::mutex> guard(segmentLock);
        loadedSegments.erase(segments);
    }
    dlclose(segments->module);
    delete segments;
}

bool LoadLibraryFile(const std::string &path, LoadedLibrary *loaded, ExecIFace *exec)
{
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    const Resident *resident = FindResident(module);
    if (!resident || !(resident->rt_Flags & RTF_AUTOINIT) || !resident->rt_Init) {
        dlclose(module);
        return false;
    }
    auto tags = static_cast<const TagItem *>(resident->rt_Init);
    const auto dataSize = size_t(GetTagData(CLT_DataSize, 0, tags));
    auto init = reinterpret_cast<LibraryInitFunc>(GetTagData(CLT_InitFunc, 0, tags));
    auto interfaceTags = reinterpret_cast<const TagItem *const *>(GetTagData(CLT_Interfaces, 0, tags));
    if (dataSize < sizeof(Library) || !init || !interfaceTags) {
        dlclose(module);
        return false;
    }

    auto base = static_cast<Library *>(std::calloc(1, dataSize));
    size_t count = 0;
    while (interfaceTags[count])
        count++;
    auto interfaces = static_cast<Interface **>(std::calloc(count + 1, sizeof(Interface *)));
    LibraryManagerInterface *manager = nullptr;
    for (size_t i = 0; i < count; i++) {
        interfaces[i] = MakeInterface(interfaceTags[i], base);
        if (interfaces[i] && std::strcmp(interfaces[i]->Data.Link.ln_Name, "__library") == 0)
            manager = static_cast<LibraryManagerInterface *>(interfaces[i]);
    }

    auto segments = new SegmentList{module};
    if (!manager || !init(base, MKBADDR(segments), exec)) {
        // The library closed what it opened; the loader frees what it made.
        FreeLoadedInterfaces(interfaces);
        std::free(base);
        delete segments;
        dlclose(module);
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(segmentLock);
        loadedSegments.insert(segments);
    }
    *loaded = LoadedLibrary{base, interfaces, manager};
    return true;
}

}  // namespace standin
