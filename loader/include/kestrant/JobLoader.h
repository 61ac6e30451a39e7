#pragma once
// The loader a job drives, shared between the job, its worker and whoever
// stops the job: every read and change goes through one small lock, so a
// loader is never interrupted while its holder is releasing it.

#include <memory>
#include <mutex>

#include "kestrant/Export.h"
#include "kestrant/LoaderBase.h"

class KESTRANT_API JobLoader {
public:
    JobLoader();
    // A copy shares the original's slot: both see the same loader.
    JobLoader(const JobLoader &other);
    JobLoader &operator=(const JobLoader &) = delete;

    JobLoader &operator=(LoaderBase *loader);
    operator LoaderBase *() const;
    LoaderBase *operator->() const;
    LoaderBase *Get() const;
    // Returns the loader and forgets it in one step; release it afterwards.
    LoaderBase *Take();
    // Breaks off the loader's port I/O, if there is a loader.
    void Interrupt();

private:
    struct Slot {
        std::mutex mutex;
        LoaderBase *loader = nullptr;
    };
    std::shared_ptr<Slot> m_Slot;
};
