/*
 * Stands in for a device loader in job tests. The constructor gives LoaderBase a setting with just
 * the port number and COM kind, then points m_pPort at the loader's own FakePort, so interrupts on
 * the loader's port reach a flag a test can read. The answer queue is guarded by a mutex and the
 * counters are atomic, so a test thread can set answers and read counts while a job thread calls
 * in. Every operation other than GetPort and CleanWholeFlash returns 0 and touches no buffer.
 */
#pragma once
// A loader without a phone: GetPort answers from a list, CleanWholeFlash
// with a set result; its port only records an interrupt.

#include <atomic>
#include <deque>
#include <mutex>

#include "kestrant/LoaderBase.h"
#include "tarrowin_fakes/FakePort.h"

namespace tarrowin::fakes {

class FakeLoader : public LoaderBase {
public:
    // Only the port number and kind are set; the kind defaults to COM.
    static Port::PortSetting Setting(int port, int kind = Port::kKindCom) {
        Port::PortSetting setting;
        setting.portNumber = port;
        setting.portKind = kind;
        return setting;
    }

    explicit FakeLoader(int port, ILogger *logger = nullptr) : LoaderBase(Setting(port), logger) {
        // port_ is a member, so the port pointer stays valid for the loader's whole lifetime.
        m_pPort = &port_;
    }

    // Answers of the next GetPort calls; 0 once they are used up.
    void SetPortAnswers(std::deque<int> answers) {
        // Locked because GetPort may be running on a job thread at the same moment.
        std::lock_guard<std::mutex> lock(mutex_);
        portAnswers_ = std::move(answers);
    }
    int GetPort() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counts every call, including those answered 0 once the queue is empty.
        ++portCalls;
        if (portAnswers_.empty()) {
            return 0;
        }
        const int answer = portAnswers_.front();
        portAnswers_.pop_front();
        return answer;
    }
    // Not locked: wholeErases is atomic, but wholeEraseResult is a plain int, so set it before a
    // job can call.
    int CleanWholeFlash() override {
        ++wholeErases;
        return wholeEraseResult;
    }
    bool Interrupted() const { return port_.interrupted.load(); }

    std::atomic<int> portCalls{0};
    std::atomic<int> wholeErases{0};
    int wholeEraseResult = 0;

    // All remaining operations return 0 at once.
    int FlashBuffer(unsigned char *, const Descriptor &, uint64_t, int) override { return 0; }
    int Flash(const Descriptor &, int, uint64_t) override { return 0; }
    int CleanFlash(const Descriptor &) override { return 0; }
    int CaptureDescriptor(unsigned char *, const Descriptor &, uint32_t) override { return 0; }
    int Capture(const Descriptor &, uint64_t, int) override { return 0; }
    int USBTargetReset() override { return 0; }
    int USBTargetAutoClose() override { return 0; }
    int USBDirCmd(const char *) override { return 0; }
    int USBDownloadRpmbKey() override { return 0; }
    int USBUploadIMEIData(unsigned char *, bool) override { return 0; }
    int USBUploadIMEIData(bool, const char *) override { return 0; }
    int USBDownloadIMEIData(const unsigned char *, bool) override { return 0; }
    int USBDownloadIMEIData(bool, const char *) override { return 0; }
    int USBDownloadKeyBox(const unsigned char *, int) override { return 0; }
    int USBDownloadKeyBox(const char *) override { return 0; }
    int USBUploadKeyBox(unsigned char *, int) override { return 0; }
    int USBUploadKeyBox(const char *) override { return 0; }
    int USBDownloadCkdata(const unsigned char *, int) override { return 0; }
    int USBDownloadCkdata(const char *) override { return 0; }
    int USBUploadCkdata(unsigned char *, int) override { return 0; }
    int USBUploadCkdata(const char *) override { return 0; }
    int USBDownloadDevInfo(const unsigned char *, int) override { return 0; }
    int USBDownloadDevInfo(const char *) override { return 0; }
    int USBUploadDevInfo(unsigned char *, int) override { return 0; }
    int USBUploadDevInfo(const char *) override { return 0; }

private:
    FakePort port_;
    std::mutex mutex_;
    std::deque<int> portAnswers_;
};

} // namespace tarrowin::fakes
