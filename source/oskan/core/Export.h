#pragma once

// Symbols of oskan_core are hidden unless marked with this macro.
#define OSKAN_CORE_EXPORT __attribute__((visibility("default")))
