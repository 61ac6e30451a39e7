/*
 * Fakes for the main window, device monitor, launcher and caption window; each one records calls
 * in public fields that tests set and read. FakeView stores the folder and info texts it is given
 * and returns them. FakeMonitor either throws a PortException carrying throwCode or takes a device
 * as giveOne says, and logs register, unregister and release in order in steps. FakeLauncher
 * records each program and runs onStart inside Start. FakeCaptions serves child ids and texts from
 * a vector.
 */
#pragma once
// The main dialog's view, device monitor and launcher as tests see them.

#include <functional>
#include <string>
#include <vector>

#include "halvex/PortException.h"
#include "kestrant/ICaptionWindow.h"
#include "tarrowin/DeviceMonitor.h"
#include "tarrowin/Launcher.h"
#include "tarrowin/MainView.h"

namespace tarrowin::fakes {

class FakeView : public IMainView {
public:
    std::string ImageFolderText() const override { return imageFolder; }
    void SetImageFolderText(const std::string &text) override { imageFolder = text; }
    void SetStatusLine(const std::string &text) override { statusLines.push_back(text); }
    std::string InfoLineText() const override { return infoLine; }
    void SetInfoLine(const std::string &text) override { infoLine = text; }
    void DisableStart() override { startEnabled = false; }
    void ClearSlotEdit(int slot) override { clearedEdits.push_back(slot); }
    void StartRepaintTimer() override { timerStarted = true; }

    std::string imageFolder;
    std::vector<std::string> statusLines;
    std::string infoLine = "INFO: ";
    bool startEnabled = true;
    std::vector<int> clearedEdits;
    bool timerStarted = false;
};

class FakeMonitor : public IDeviceMonitor {
public:
    bool Acquire(Port::PortSetting &setting, ILogger *) override {
        // acquired and lastSetting are updated before the throw, so a failed Acquire still counts
        // and shows the setting it was given.
        ++acquired;
        lastSetting = setting;
        if (throwCode != 0) {
            throw PortException("[PortNA]DM->Failed to GetWinusbList!", throwCode);
        }
        // held follows giveOne, so Held() is false after an Acquire when giveOne is false, and
        // again after Release.
        held = giveOne;
        return held;
    }
    bool Held() const override { return held; }
    void Register(RemoveableDeviceEventHandler h) override {
        handler = h;
        steps.push_back("register");
    }
    void Unregister() override {
        // Nulling the handler lets tests check that nothing is registered after Unregister.
        handler = nullptr;
        steps.push_back("unregister");
    }
    void Release() override {
        held = false;
        steps.push_back("release");
    }

    int throwCode = 0;
    bool giveOne = true;
    bool held = false;
    int acquired = 0;
    Port::PortSetting lastSetting;
    RemoveableDeviceEventHandler handler = nullptr;
    std::vector<std::string> steps;
};

class FakeLauncher : public ILauncher {
public:
    bool Start(const std::string &program) override {
        started.push_back(program);
        if (onStart) {
            // Runs before Start returns, so a test can inspect the state at the moment of launch.
            onStart();
        }
        return true;
    }
    std::vector<std::string> started;
    std::function<void()> onStart;
};

class FakeCaptions : public ICaptionWindow {
public:
    struct Child {
        unsigned id;
        std::string text;
    };
    size_t ChildCount() const override { return children.size(); }
    // The index is not checked; it must be below ChildCount().
    unsigned ChildId(size_t index) const override { return children[index].id; }
    void SetChildText(size_t index, const std::string &text) override { children[index].text = text; }
    std::vector<Child> children;
};

} // namespace tarrowin::fakes
