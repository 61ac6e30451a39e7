/*
 * LoaderException gives its message to BaseException and uses default copying, assignment and
 * destruction.
 */
#include "kestrant/LoaderException.h"

LoaderException::LoaderException(const char *message) : BaseException(message) {}
LoaderException::LoaderException(const LoaderException &other) = default;
LoaderException &LoaderException::operator=(const LoaderException &other) = default;
LoaderException::~LoaderException() = default;
