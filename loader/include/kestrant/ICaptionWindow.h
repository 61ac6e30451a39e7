#pragma once
// A dialog as the caption table sees it: its child controls in child order,
// each with a control id and a settable text. The station's Qt side
// implements it; the library stays free of any UI toolkit.

#include <cstddef>
#include <string>

#include "kestrant/Export.h"

class KESTRANT_API ICaptionWindow {
public:
    virtual ~ICaptionWindow();
    virtual size_t ChildCount() const = 0;
    virtual unsigned ChildId(size_t index) const = 0;
    virtual void SetChildText(size_t index, const std::string &text) = 0;
};
