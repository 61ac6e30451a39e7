#pragma once
// The main dialog as its logic sees it.

#include <string>

namespace tarrowin {

class IMainView {
public:
    virtual ~IMainView() = default;
    virtual std::string ImageFolderText() const = 0;
    virtual void SetImageFolderText(const std::string &text) = 0;
    virtual void SetStatusLine(const std::string &text) = 0;
    virtual std::string InfoLineText() const = 0;
    virtual void SetInfoLine(const std::string &text) = 0;
    virtual void DisableStart() = 0;
    // Empties the slot's PCB/IMEI edit.
    virtual void ClearSlotEdit(int slotIndex) = 0;
    virtual void StartRepaintTimer() = 0;
};

} // namespace tarrowin
