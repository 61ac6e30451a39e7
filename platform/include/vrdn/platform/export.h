/*
 * Marks platform library symbols as exported with default visibility.
 */
#pragma once

#define VRDN_PLATFORM_API __attribute__((visibility("default")))
