#pragma once
// Test tables are written once in narrow text and run on both character types.

#include <string>

template <class C> std::basic_string<C> As(const std::string &text) {
    return std::basic_string<C>(text.begin(), text.end());
}
