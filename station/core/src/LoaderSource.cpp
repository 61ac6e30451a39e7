/*
 * Adapts LoaderManager's static calls to the LoaderManagerSource methods. GetLoader passes the
 * port setting, logger and mode word through unchanged, and ReleaseLoader hands the loader back.
 */
#include "tarrowin/LoaderSource.h"

#include "kestrant/LoaderManager.h"

namespace tarrowin {

LoaderBase *LoaderManagerSource::GetLoader(const Port::PortSetting &setting, ILogger *logger,
                                           unsigned long modeWord) {
    return LoaderManager::GetVrdnKestrant(setting, logger, modeWord);
}

void LoaderManagerSource::ReleaseLoader(LoaderBase *loader) { LoaderManager::ReleaseLoader(loader); }

} // namespace tarrowin
