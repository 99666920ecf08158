/*
 * Finds and loads the audio module once per process. Candidate paths are tried in order: missing
 * ones are collected for the message, the first whose table loads is used, and otherwise the last
 * load's error is kept. A load opens the library, calls its entry symbol and accepts the table
 * only when its version and size match this build.
 */
#include "AudioOutput.h"

#include "MediaModule.h"

#include <dlfcn.h>
#include <system_error>

namespace {

CAudioModuleLoad FindAudioModule() {
    CAudioModuleLoad last;
    QString searched;
    for (const std::filesystem::path& candidate :
         GetModuleCandidates(AUDIO_MODULE_FILE_NAME, TAVIMORO_AUDIO_BUILD_PATH)) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            searched += (searched.isEmpty() ? "" : ", ") +
                        QString::fromLocal8Bit(candidate.lexically_normal().c_str());
            continue;
        }
        CAudioModuleLoad load = LoadAudioModule(candidate);
        if (load.m_pTable)
            return load;
        last = std::move(load);
    }
    // With no error recorded, no candidate existed, so the message lists the paths searched; an
    // empty list means there were no candidates at all.
    if (last.m_strError.isEmpty())
        last.m_strError = searched.isEmpty() ? QStringLiteral("the program's own folder is unknown")
                                             : QStringLiteral("none found at ") + searched;
    return last;
}

} // namespace

CAudioModuleLoad LoadAudioModule(const std::filesystem::path& path) {
    CAudioModuleLoad load;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        // When dlerror gives nothing, the path itself stands as the message.
        load.m_strError = QString::fromLocal8Bit(reason ? reason : path.c_str());
        return load;
    }
    const auto entry = reinterpret_cast<PfnAudioModuleEntry>(::dlsym(handle, AUDIO_MODULE_ENTRY));
    const CAudioModuleTable* table = entry ? entry() : nullptr;
    if (!table || table->m_nVersion != AUDIO_MODULE_VERSION ||
        table->m_nSize != sizeof(CAudioModuleTable)) {
        load.m_strError = QString::fromLocal8Bit(path.c_str()) +
                          QStringLiteral(" is not the version this program was built with");
        ::dlclose(handle);
        return load;
    }
    // Never closed: a sink's callbacks may still be queued until the process ends.
    load.m_pTable = table;
    return load;
}

const CAudioModuleLoad& GetAudioModule() {
    // A function-local static: the search runs on the first call, and its result, success or
    // failure, is returned on every later call without trying again.
    static const CAudioModuleLoad module = FindAudioModule();
    return module;
}
