/*
 * Marks classes and functions declared with BRINMOR_API as exported from the shared library with
 * default visibility.
 */
#pragma once

#define BRINMOR_API __attribute__((visibility("default")))
