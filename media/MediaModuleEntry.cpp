// The module's one exported symbol, and the program's services it borrows.
#include "MediaModule.h"

#include "TemporaryFiles.h"

namespace {

const CMediaModuleHost* g_pHost = nullptr;

const CMediaModuleTable g_table = {MEDIA_MODULE_VERSION, sizeof(CMediaModuleTable), DecodeSound,
                                   EncodeVideo, EncodeAnimatedWebp};

} // namespace

// The safe writer's temporary files go in the program's table, whose handlers are the ones
// installed; without a host they are only removed the usual way.
int RegisterTemporaryFile(const char* path) {
    return g_pHost ? g_pHost->m_pfnRegisterTemporaryFile(path) : -1;
}

void ForgetTemporaryFile(int slot) {
    if (g_pHost)
        g_pHost->m_pfnForgetTemporaryFile(slot);
}

extern "C" __attribute__((visibility("default"))) const CMediaModuleTable*
TavimoroMediaModuleTable(const CMediaModuleHost* host) {
    if (!host || host->m_nVersion != MEDIA_MODULE_VERSION)
        return nullptr;
    g_pHost = host;
    return &g_table;
}
