#pragma once

#define KESTRANT_API __attribute__((visibility("default")))
