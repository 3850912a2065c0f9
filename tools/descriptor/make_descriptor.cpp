// Writes a datatype descriptor file from its table: make_descriptor
// emblem|png FILE.
#include <cstdio>
#include <fstream>
#include <string>

#include "class/descriptor.h"
#include "standin/descriptors.h"

// The first argument picks a header table, whose file image is built in memory before the output
// is opened, so a bad call leaves FILE untouched.
int main(int argc, char **argv)
{
    // Any other argument count leaves this empty, which matches neither name and so reaches the
    // usage exit too.
    const std::string which = argc == 3 ? argv[1] : "";
    const DataTypeHeader *header = which == "emblem" ? &EmblemDescriptor : which == "png" ? &standin::PngDescriptor : nullptr;
    if (!header) {
        std::fprintf(stderr, "usage: make_descriptor emblem|png FILE\n");
        return 2;
    }
    const std::vector<UBYTE> file = standin::DescriptorFile(*header);
    std::ofstream out(argv[2], std::ios::binary);
    // After a failed open this writes nothing and the stream stays failed, giving exit code 1.
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
}
