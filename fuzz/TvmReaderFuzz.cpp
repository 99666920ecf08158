// Fuzzes reading animation files. Beyond not crashing: a file that loads must save, and what
// was saved must load and save again to the same bytes.
#include "Archive.h"
#include "DocumentBudget.h"
#include "DocumentErrors.h"
#include "TavimoroDoc.h"

#include <cstdlib>
#include <new>

namespace {

bool Load(CTavimoroDoc& doc, const std::uint8_t* data, std::size_t size) {
    CMemorySource source(data, size);
    CArchive ar(source, "fuzz.tvm");
    try {
        doc.Serialize(ar);
        return true;
    } catch (const CArchiveException&) {
        return false;
    } catch (const std::bad_alloc&) {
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

// The machine as the fuzzer should see it: documents of up to 256 MB may be made, larger
// ones are refused as they would be on a machine without the memory.
std::uint64_t FuzzMemory() {
    return std::uint64_t{256} << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AvailableMemoryQuery previous = SetAvailableMemoryQuery(FuzzMemory);
    (void)previous;
    CTavimoroDoc doc;
    if (!Load(doc, data, size))
        return 0;
    const std::vector<std::uint8_t> first = Save(doc);
    CTavimoroDoc again;
    if (!Load(again, first.data(), first.size()) || Save(again) != first)
        std::abort();
    return 0;
}
