#pragma once

#include "brinmor/Export.h"

class BRINMOR_API MathUtil {
public:
    // Halves round away from zero; saturates to the int range; NaN gives 0.
    static int Round(double value);

    MathUtil &operator=(const MathUtil &);
};
