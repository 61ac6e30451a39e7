#pragma once

#include "kestrant/Export.h"
#include "ostrel/BaseException.h"

// The loader library's exception; thrown by value, caught by reference to
// LoaderException or BaseException.
class KESTRANT_API LoaderException : public BaseException {
public:
    explicit LoaderException(const char *message);
    LoaderException(const LoaderException &other);
    LoaderException &operator=(const LoaderException &other);
    ~LoaderException() override;
};
