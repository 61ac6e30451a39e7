#pragma once
// The port library's exception: no fields of its own; codes 0x8426xxxx or -1.

#include "halvex/Export.h"
#include "ostrel/BaseException.h"

class HALVEX_API PortException : public BaseException {
public:
    explicit PortException(const char *message);
    PortException(const char *message, int code);
    PortException(const PortException &other);
    PortException &operator=(const PortException &other);
    ~PortException() override;
};
