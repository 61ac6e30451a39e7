#pragma once
// Partition-stage operations that record their calls and answer as told:
// one of them may fail, throw, or wait until the loader's port is interrupted.

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tarrowin/PartitionStage.h"
#include "tarrowin_fakes/FakeLoader.h"

namespace tarrowin::fakes {

class FakeStage : public IPartitionStage {
public:
    // What the named operation does.
    std::string failing;  // returns its failure
    std::string throwing; // throws
    std::string blocking; // waits for the port interrupt (or release)
    // Only this many calls of the blocking operation wait.
    std::atomic<int> blockBudget{1 << 30};
    // The wait ignores the interrupt: only release ends it.
    bool ignoreInterrupt = false;
    std::atomic<bool> release{false};
    std::atomic<int> blocked{0};

    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

    int ProcessXMLScriptFilePre(FlashDevice &, LoaderBase *l) override { return Int("Pre", l); }
    bool UploadReserveParameters(FlashDevice &, LoaderBase *l) override { return Bool("Upload", l); }
    int CleanPartition(FlashDevice &, LoaderBase *l) override { return Int("CleanPartition", l); }
    bool RestoreReserveParameters(FlashDevice &, LoaderBase *l) override { return Bool("Restore", l); }
    int ProcessXMLScriptCommand(FlashDevice &, LoaderBase *l) override { return Int("Command", l); }
    int ProcessXMLScriptFileEx(FlashDevice &, LoaderBase *l) override { return Int("FileEx", l); }
    int ProcessXMLScriptRpmbFileEx(FlashDevice &, LoaderBase *l) override { return Int("Rpmb", l); }
    int ProcessXMLScriptFilePost(FlashDevice &, LoaderBase *l) override { return Int("Post", l); }

private:
    // True: the operation fails.
    bool Act(const std::string &name, LoaderBase *loader) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(name);
        }
        if (name == throwing) {
            throw std::runtime_error("thrown by " + name);
        }
        if (name == blocking && blockBudget.fetch_sub(1) > 0) {
            ++blocked;
            auto *fake = dynamic_cast<FakeLoader *>(loader);
            while (!release.load() && !(!ignoreInterrupt && fake && fake->Interrupted())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        }
        return name == failing;
    }
    int Int(const std::string &name, LoaderBase *loader) { return Act(name, loader) ? 7 : 0; }
    bool Bool(const std::string &name, LoaderBase *loader) { return !Act(name, loader); }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

} // namespace tarrowin::fakes
