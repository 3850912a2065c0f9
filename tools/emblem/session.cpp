#include "tools/emblem/session.h"

#include "library/emblem_attributes.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace emblem {
namespace {

const char LibraryName[] = "datatypes/emblem.datatype";
const ULONG NoCount = 0xFFFFFFFF;

// Next to the command in the build tree, or under its install prefix.
std::string FindLibsDirectory()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "";
    const std::filesystem::path here = self.parent_path();
    for (const std::filesystem::path &candidate : {here / "libs", here.parent_path() / "lib" / "emblem"})
        if (std::filesystem::exists(candidate / LibraryName, error))
            return candidate.string();
    return "";
}

}  // namespace

LoadedPicture::LoadedPicture(standin::ProgramInterfaces &program, Object *object) : program_(program), object_(object) {}

LoadedPicture::~LoadedPicture()
{
    program_.IIntuition->DisposeObject(object_);
}

namespace {

std::string TypeName(ULONG type)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(type >> shift);
        name += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return name;
}

const char *FormatName(ULONG format)
{
    switch (format) {
    case EMBLEMPF_OneBit: return "one-bit";
    case EMBLEMPF_Indexed: return "indexed";
    case EMBLEMPF_RunLength: return "run-length";
    case EMBLEMPF_Argb: return "ARGB";
    case EMBLEMPF_Png: return "PNG";
    case EMBLEMPF_Jpeg2000: return "JPEG 2000";
    default: return "unknown";
    }
}

}  // namespace

PictureInfo LoadedPicture::Info() const
{
    BitMapHeader *header = nullptr;
    IPTR colors = 0, type = 0, format = 0;
    CONST_STRPTR name = nullptr;
    program_.IDataTypes->GetDTAttrs(object_, PDTA_BitMapHeader, &header, PDTA_NumColors, &colors, DTA_ObjName, &name,
                                    EMBLEMA_ElementType, &type, EMBLEMA_PayloadFormat, &format, TAG_DONE);
    return PictureInfo{header->bmh_Width, header->bmh_Height, header->bmh_Depth, header->bmh_Masking, ULONG(colors),
                       name ? name : "", TypeName(ULONG(type)), FormatName(ULONG(format))};
}

std::vector<uint8_t> LoadedPicture::ReadRgba() const
{
    const PictureInfo info = Info();
    std::vector<uint8_t> rgba(size_t(info.width) * info.height * 4);
    pdtBlitPixelArray read = {PDTM_READPIXELARRAY, rgba.data(), PBPAFMT_RGBA, info.width * 4, 0, 0, info.width, info.height};
    if (!program_.IIntuition->IDoMethod(object_, &read))
        rgba.clear();
    return rgba;
}

Session::Session()
{
    standin::BootOptions options;
    options.libsDirectory = FindLibsDirectory();
    if (options.libsDirectory.empty()) {
        startError_ = "cannot find emblem.datatype next to the command or under its install prefix";
        return;
    }
    standin::Boot(options);
    program_ = std::make_unique<standin::ProgramInterfaces>();
    library_ = program_->IExec->OpenLibrary(LibraryName, 52);
    auto main = reinterpret_cast<DTClassIFace *>(program_->IExec->GetInterface(library_, "main", 1, nullptr));
    if (main)
        cl_ = main->ObtainEngine();
    program_->IExec->DropInterface(main);
    if (!cl_)
        startError_ = "cannot open emblem.datatype";
}

Session::~Session()
{
    if (!program_)
        return;
    program_->IExec->CloseLibrary(library_);
    program_.reset();
    standin::Shutdown();
}

std::string Session::LibraryVersion() const
{
    std::string id = library_->lib_IdString;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

std::unique_ptr<LoadedPicture> Session::Load(const std::string &path, ULONG index, std::optional<ULONG> *count, Error *error)
{
    ULONG stored = NoCount;
    TagItem tags[] = {
        {DTA_Name, TagValue(path.c_str())},
        {DTA_SourceType, DTST_FILE},
        {PDTA_WhichPicture, index},
        {count ? Tag(PDTA_GetNumPictures) : Tag(TAG_IGNORE), TagValue(&stored)},
        {TAG_DONE, 0},
    };
    Object *o = program_->IIntuition->NewObjectA(cl_, nullptr, tags);
    const LONG code = o ? 0 : program_->IDOS->IoErr();
    if (count)
        *count = stored == NoCount ? std::nullopt : std::optional<ULONG>(stored);
    if (!o) {
        *error = Error{code, Message(code, path)};
        return nullptr;
    }
    return std::make_unique<LoadedPicture>(*program_, o);
}

std::string Session::Message(LONG code, const std::string &path) const
{
    if (CONST_STRPTR text = program_->IDataTypes->GetDTString(ULONG(code))) {
        char formatted[512];
        std::snprintf(formatted, sizeof formatted, text, path.c_str());
        return formatted;
    }
    char fault[256];
    program_->IDOS->Fault(code, nullptr, fault, sizeof fault);
    return fault;
}

}  // namespace emblem
