#pragma once

/// @file
/// The export macro of oskan_core.

#include <oskan/core/LanguageStandard.h>

/// Marks a class or function of oskan_core as exported; everything else is hidden.
#define OSKAN_CORE_EXPORT __attribute__((visibility("default")))
