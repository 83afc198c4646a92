// libFuzzer target: any bytes as a project file. The loader must refuse them
// with an exception or read them into structs that the checks then judge,
// without reading outside, hanging or allocating by forged counts.
#include "project/ProjectArchive.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProjectInfo info;
    try {
        readProjectArchive(std::string(reinterpret_cast<const char*>(data), size), info);
    } catch (const std::exception&) {
        return 0;
    }
    findProjectInfoFault(info);
    return 0;
}
