// Fuzzes reading animation files. Beyond not crashing: a file that loads must save, and what
// was saved must load and save again to the same bytes.
#include "Archive.h"
#include "DocumentErrors.h"
#include "TavimoroDoc.h"

#include <cstdlib>

namespace {

bool Load(CTavimoroDoc& doc, const std::uint8_t* data, std::size_t size) {
    CMemorySource source(data, size);
    CArchive ar(source, "fuzz.tvm");
    try {
        doc.Serialize(ar);
        return true;
    } catch (const CArchiveException&) {
        return false;
    }
}

std::vector<std::uint8_t> Save(CTavimoroDoc& doc) {
    CMemorySink sink;
    CArchive ar(sink, "fuzz.tvm");
    doc.Serialize(ar);
    return sink.m_bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Sizes past the editor's own limits only make the fuzzer spend its memory on frames.
    if (size >= 18 && data[0] == 11) {
        const int width = data[14] | data[15] << 8;
        const int height = data[16] | data[17] << 8;
        if (width > 1024 || height > 1024)
            return 0;
    }
    CTavimoroDoc doc;
    if (!Load(doc, data, size))
        return 0;
    const std::vector<std::uint8_t> first = Save(doc);
    CTavimoroDoc again;
    if (!Load(again, first.data(), first.size()) || Save(again) != first)
        std::abort();
    return 0;
}
