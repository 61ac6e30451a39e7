#pragma once
// Where the station gets and gives back loaders: the loader manager, or a
// fake in tests.

#include "halvex/Port.h"
#include "kestrant/LoaderBase.h"
#include "ostrel/ILogger.h"

namespace tarrowin {

class ILoaderSource {
public:
    virtual ~ILoaderSource() = default;
    // May throw LoaderException; may return null.
    virtual LoaderBase *GetLoader(const Port::PortSetting &setting, ILogger *logger,
                                  unsigned long modeWord) = 0;
    virtual void ReleaseLoader(LoaderBase *loader) = 0;
};

class LoaderManagerSource : public ILoaderSource {
public:
    LoaderBase *GetLoader(const Port::PortSetting &setting, ILogger *logger, unsigned long modeWord) override;
    void ReleaseLoader(LoaderBase *loader) override;
};

} // namespace tarrowin
