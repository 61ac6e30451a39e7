#pragma once
#include <Qt>

namespace rfcal::ui {

// A column alignment (0 left, 1 centre, 2 right) as Qt flags, vertically centred.
inline Qt::Alignment CellAlignment(int alignment) {
    switch (alignment) {
    case 1:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace rfcal::ui
