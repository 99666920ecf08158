// A recovery tick after editing some frames of a 1000-frame 1024 × 1024 animation: the hashes
// that find the changed frames and their copy on the interface thread, then the journal and
// the writes in place in the background. Counters: bytes copied (the memory the tick holds),
// bytes written (journal and copy), and the milliseconds of each half. The peer copies the
// same changed pictures with memcpy. And a tick after a frame inserted in the middle, which
// writes the copy anew: bytes copied from the document and written.
#include "RecoveryStore.h"
#include "RecoveryTracker.h"
#include "TavimoroDoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int FRAMES = 1000;
constexpr int SIDE = 1024;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One animation and its whole copy for all the runs: making them is the slow part.
struct CAnimation {
    CTavimoroDoc doc;
    CRecoveryStore store{std::filesystem::temp_directory_path() / "tavimoro-recovery-tick-bench"};
    CRecoveryTracker tracker;
    bool bOk = false;

    CAnimation() {
        doc.SetAnimSize(SIDE, SIDE);
        doc.OnNewDocument();
        for (int i = 1; i < FRAMES; ++i)
            doc.AppendFrame();
        doc.SetModifiedFlag();
        std::unique_ptr<CRecoveryUpdate> none;
        bOk = store.Open() && tracker.Compare(doc, none) == ERecoveryWrite::Whole;
        tracker.CommitWhole();
        bOk = bOk && store.WriteCopy(*doc.CopyContents()).IsOk();
    }
    ~CAnimation() { store.Close(); }
};

CAnimation& Animation() {
    static CAnimation animation;
    return animation;
}

// Edited frames spread over the animation, each with a new picture: a dot where no earlier
// round put one (the rounds go on from run to run).
void Edit(CTavimoroDoc& doc, int edited) {
    static int round = 0;
    ++round;
    for (int i = 0; i < edited; ++i) {
        const int frame = (i * FRAMES / edited + round) % FRAMES;
        doc.GetFrameDC(frame)->SetPixel(round % SIDE, (round / SIDE + i) % SIDE, CR_BLACK);
    }
}

void RecoveryTickAfterEdits(benchmark::State& state) {
    CAnimation& animation = Animation();
    if (!animation.bOk) {
        state.SkipWithError("no recovery folder");
        return;
    }
    const int edited = static_cast<int>(state.range(0));
    double findMs = 0, writeMs = 0, copied = 0, written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Edit(animation.doc, edited);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CRecoveryUpdate> update;
        if (animation.tracker.Compare(animation.doc, update) != ERecoveryWrite::InPlace) {
            state.SkipWithError("not an update in place");
            animation.tracker.Forget();
            return;
        }
        findMs += MillisecondsSince(start);
        const auto begin = std::chrono::steady_clock::now();
        if (!animation.store.WriteUpdate(*update).IsOk()) {
            state.SkipWithError("write failed");
            animation.tracker.Forget();
            return;
        }
        writeMs += MillisecondsSince(begin);
        copied += static_cast<double>(update->m_nSnapshotBytes);
        // The journal, then its entries once more in place.
        written += 2.0 * static_cast<double>(update->m_pJournal->Bytes().size());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["copied_MB"] = copied / runs / 1e6;
    state.counters["written_MB"] = written / runs / 1e6;
    state.counters["find_ms"] = findMs / runs;
    state.counters["write_ms"] = writeMs / runs;
    state.counters["whole_MB"] =
        static_cast<double>(FRAMES) * animation.doc.GetFrameBitmap(0)->GetByteSize() / 1e6;
}

// The tick after a drawn frame is inserted in the middle: every record after it moves, so the
// copy is written anew from the old one's records, and only the inserted picture comes from
// the document. The frame is taken out again, with its tick, outside the timing.
bool TickAnew(CAnimation& animation, double* copied, double* written) {
    std::unique_ptr<CRecoveryUpdate> update;
    if (animation.tracker.Compare(animation.doc, update) != ERecoveryWrite::Rebuilt ||
        !animation.store.WriteUpdate(*update).IsOk()) {
        animation.tracker.Forget();
        return false;
    }
    *copied += static_cast<double>(update->m_nSnapshotBytes);
    *written += static_cast<double>(std::filesystem::file_size(animation.store.GetCopyPath()));
    return true;
}

void RecoveryTickAfterInsertInTheMiddle(benchmark::State& state) {
    CAnimation& animation = Animation();
    if (!animation.bOk) {
        state.SkipWithError("no recovery folder");
        return;
    }
    static int round = 0;
    double copied = 0, written = 0, ignored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        animation.doc.InsertFrame(FRAMES / 2);
        animation.doc.GetFrameDC(FRAMES / 2)->SetPixel(++round % SIDE, 7, CR_BLACK);
        state.ResumeTiming();
        if (!TickAnew(animation, &copied, &written)) {
            state.SkipWithError("the copy was not written anew");
            return;
        }
        state.PauseTiming();
        animation.doc.DeleteFrame(FRAMES / 2);
        if (!TickAnew(animation, &ignored, &ignored)) {
            state.SkipWithError("the copy was not written anew");
            return;
        }
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["copied_MB"] = copied / runs / 1e6;
    state.counters["written_MB"] = written / runs / 1e6;
}

void MemcpyOfTheChangedFrames(benchmark::State& state) {
    const std::size_t frame = static_cast<std::size_t>(SIDE) * SIDE / 8;
    const auto edited = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> from(frame * edited, 1), to(frame * edited);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * to.size()));
}

} // namespace

BENCHMARK(RecoveryTickAfterEdits)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RecoveryTickAfterInsertInTheMiddle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MemcpyOfTheChangedFrames)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
