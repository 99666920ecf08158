// Fuzzes opening a GIF as a document. A file that can be read twice is counted first and
// then decoded; a stream that cannot is kept in memory as it is read. Beyond not crashing:
// both ways end alike, with the same frames, times and size or the same refusal.
#include "DocumentBudget.h"
#include "DocumentErrors.h"
#include "TavimoroDoc.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// A source that cannot start again, as a pipe.
class CStreamSource : public CMemorySource {
public:
    using CMemorySource::CMemorySource;
    std::optional<std::uint64_t> GetLength() const override { return std::nullopt; }
    bool Rewind() override { return false; }
};

// What opening came to: the refusal's text, or the frames' bits and times.
std::string Open(CByteSource& source) {
    CArchive ar(source, "fuzz.gif");
    CTavimoroDoc doc;
    try {
        doc.ReadGif(ar, 1, 0);
    } catch (const CArchiveException& e) {
        return std::string("refused: ") + e.what();
    } catch (const std::bad_alloc&) {
        return "no memory";
    }
    std::string outcome =
        std::to_string(doc.GetAnimSize().cx) + "x" + std::to_string(doc.GetAnimSize().cy) + ":";
    for (int i = 0; i < doc.GetFrameCount(); ++i) {
        const CBitmap& bitmap = *doc.GetFrameBitmap(i);
        outcome += std::to_string(doc.GetFrameTime(i)) + ",";
        outcome.append(reinterpret_cast<const char*>(bitmap.GetBits()), bitmap.GetByteSize());
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Documents of up to 256 MB may be made; larger ones are refused for want of memory.
    static const AvailableMemoryQuery previous =
        SetAvailableMemoryQuery([] { return std::uint64_t{256} << 20; });
    (void)previous;
    CMemorySource file(data, size);
    CStreamSource stream(data, size);
    if (Open(file) != Open(stream))
        std::abort();
    return 0;
}
