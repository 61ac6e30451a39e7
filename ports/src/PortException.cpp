/*
 * Defines PortException's constructors, copy and destructor; each passes its arguments to
 * BaseException or uses the compiler's default.
 */
#include "halvex/PortException.h"

PortException::PortException(const char *message) : BaseException(message) {}
PortException::PortException(const char *message, int code) : BaseException(message, code) {}
PortException::PortException(const PortException &other) = default;
PortException &PortException::operator=(const PortException &other) = default;
PortException::~PortException() = default;
