// Fuzzes the merge import: any file brought into an animation of the size its header names.
// Beyond not crashing: every frame and memory entry afterwards has the animation's size, and
// the document is marked modified exactly when the import brought something in.
#include "DocumentBudget.h"
#include "TavimoroDoc.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 18 || data[0] != 11)
        return 0;
    const int width = data[14] | data[15] << 8;
    const int height = data[16] | data[17] << 8;
    if (width < 1 || height < 1 || width > 1024 || height > 1024)
        return 0;
    // Imports of up to 256 MB may be made; larger ones are refused for want of memory.
    static const AvailableMemoryQuery previous =
        SetAvailableMemoryQuery([] { return std::uint64_t{256} << 20; });
    (void)previous;
    static const std::string path = "/tmp/tavimoro-import-fuzz-" + std::to_string(::getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CTavimoroDoc doc;
    doc.SetAnimSize(width, height);
    doc.OnNewDocument();
    doc.AppendFrame();
    doc.SetModifiedFlag(false);
    doc.ImportAnimation(path, data[size - 1] % 4);
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        if (doc.GetFrameBitmap(i)->GetSize() != CSize(width, height))
            std::abort();
    for (const auto& memory : doc.GetMemoryList())
        if (memory->GetSize() != CSize(width, height))
            std::abort();
    const bool bChanged =
        doc.GetFrameCount() != 2 || !doc.GetMemoryList().empty() || doc.GetDefaultTime() != 10;
    if (doc.IsModified() != bChanged)
        std::abort();
    return 0;
}
