// The media functions as the rest of the program knows them, each calling into the module.
// Alone in this file so a program that links the codecs themselves never takes these.
#include "MediaModule.h"

CFileResult DecodeSound(const std::vector<std::uint8_t>& bytes, const std::string& name,
                        CSoundPcm& pcm, std::string* extension) {
    const CMediaModuleLoad& module = GetMediaModule();
    if (!module.m_pTable) {
        pcm = CSoundPcm();
        return MakeMediaModuleFailure(module.m_strError);
    }
    return module.m_pTable->m_pfnDecodeSound(bytes, name, pcm, extension);
}

CFileResult EncodeVideo(const std::filesystem::path& path, const CMonoAnimation& animation,
                        const CVideoOptions& options, const CVideoSound& sound,
                        const MediaProgress& progress) {
    const CMediaModuleLoad& module = GetMediaModule();
    if (!module.m_pTable)
        return MakeMediaModuleFailure(module.m_strError);
    return module.m_pTable->m_pfnEncodeVideo(path, animation, options, sound, progress);
}

CFileResult EncodeAnimatedWebp(const std::filesystem::path& path, const CMonoAnimation& animation,
                               const CExportColours& colours, int scale,
                               const MediaProgress& progress) {
    const CMediaModuleLoad& module = GetMediaModule();
    if (!module.m_pTable)
        return MakeMediaModuleFailure(module.m_strError);
    return module.m_pTable->m_pfnEncodeAnimatedWebp(path, animation, colours, scale, progress);
}
