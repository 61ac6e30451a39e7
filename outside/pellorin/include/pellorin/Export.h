/*
 * Defines PELLORIN_API, which gives declarations default symbol visibility.
 */
#pragma once

#define PELLORIN_API __attribute__((visibility("default")))
