/*
 * Finds and loads the media module once per process. GetMediaModule runs FindMediaModule under
 * call_once, which tries GetModuleCandidates in order. The first existing file whose entry returns
 * a table of this version and size is taken. The host table lends the module the program's
 * temporary-file registry. A failure keeps the last loader's reason, or else lists the paths
 * searched.
 */
#include "MediaModule.h"

#include "TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// The module's entry keeps a pointer to this table, so it needs static storage.
const CMediaModuleHost g_host = {MEDIA_MODULE_VERSION, RegisterTemporaryFile, ForgetTemporaryFile};

std::filesystem::path GetProgramFolder() {
    std::error_code error;
    // An unreadable /proc/self/exe gives an empty folder, and then there are no candidates at all.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

// Only a program inside the build tree looks for the module where the build made it, so an
// installed or copied program never loads code from a build folder.
bool IsInBuildTree(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path tree =
        std::filesystem::weakly_canonical(TAVIMORO_MEDIA_BUILD_TREE, error);
    if (error || folder.empty())
        return false;
    // This is a prefix test on whole path components: tree /a/b matches folder /a/b/bin but not
    // /a/bc.
    const auto mismatch = std::mismatch(tree.begin(), tree.end(), folder.begin(), folder.end());
    return mismatch.first == tree.end();
}

CMediaModuleLoad FindMediaModule() {
    CMediaModuleLoad last;
    std::string searched;
    for (const std::filesystem::path& candidate :
         GetModuleCandidates(MEDIA_MODULE_FILE_NAME, TAVIMORO_MEDIA_BUILD_PATH)) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            // Missing files are only listed here for the message; a later candidate may still
            // succeed.
            searched += (searched.empty() ? "" : ", ") + candidate.lexically_normal().string();
            continue;
        }
        CMediaModuleLoad load = LoadMediaModule(candidate);
        if (load.m_pTable)
            return load;
        // A file that exists but fails to load keeps its reason, and that reason outranks the list
        // of missing paths.
        last = std::move(load);
    }
    if (last.m_strError.empty())
        last.m_strError =
            searched.empty() ? "the program's own folder is unknown" : "none found at " + searched;
    return last;
}

} // namespace

std::vector<std::filesystem::path> GetModuleCandidates(const char* fileName,
                                                       const std::filesystem::path& buildPath) {
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path folder = GetProgramFolder();
    if (folder.empty())
        return candidates;
    candidates.push_back(folder / fileName);
    // Relative to the program, so an installation under any prefix (a package, ~/.local, a
    // staging folder) finds the module it installed with it.
    candidates.push_back(folder / TAVIMORO_MEDIA_INSTALL_RELATIVE / fileName);
    if (IsInBuildTree(folder))
        candidates.push_back(buildPath);
    return candidates;
}

CMediaModuleLoad LoadMediaModule(const std::filesystem::path& path) {
    CMediaModuleLoad load;
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // in the middle of a call. RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        load.m_strError = reason ? reason : path.string() + " could not be opened";
        return load;
    }
    const auto entry = reinterpret_cast<PfnMediaModuleEntry>(::dlsym(handle, MEDIA_MODULE_ENTRY));
    // The entry returns null for a host of another version, which lands in the same refusal as a
    // wrong table.
    const CMediaModuleTable* table = entry ? entry(&g_host) : nullptr;
    if (!table || table->m_nVersion != MEDIA_MODULE_VERSION ||
        table->m_nSize != sizeof(CMediaModuleTable)) {
        load.m_strError = path.string() + " is not the version this program was built with";
        ::dlclose(handle);
        return load;
    }
    // Never closed: its code may be running on another thread until the process ends.
    load.m_pTable = table;
    return load;
}

const CMediaModuleLoad& GetMediaModule() {
    static std::once_flag once;
    static CMediaModuleLoad module;
    // Concurrent first calls wait for one search, and its result, success or failure, is kept for
    // the process's life.
    std::call_once(once, [] { module = FindMediaModule(); });
    return module;
}

CFileResult MakeMediaModuleFailure(const std::string& error) {
    CFileResult result;
    // This errno means a shared library could not be accessed.
    result.m_nError = ELIBACC;
    result.m_strMessage = "The sound and video libraries could not be loaded: " + error + ".";
    return result;
}
