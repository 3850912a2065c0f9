// Writes the class's descriptor file from its table: make_descriptor FILE.
#include <cstdio>
#include <fstream>

#include "class/descriptor.h"
#include "standin/descriptors.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_descriptor FILE\n");
        return 2;
    }
    const std::vector<UBYTE> file = standin::DescriptorFile(EmblemDescriptor);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
}
