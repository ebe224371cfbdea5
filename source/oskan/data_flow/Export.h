#pragma once

/// @file
/// The export macro of oskan_data_flow.

#include <oskan/core/LanguageStandard.h>

/// Marks a class or function of oskan_data_flow as exported; everything else is hidden.
#define OSKAN_DATA_FLOW_EXPORT __attribute__((visibility("default")))
/// Keeps a member of an exported class out of the library's exports: its private helpers, which
/// only the library calls.
#define OSKAN_DATA_FLOW_LOCAL __attribute__((visibility("hidden")))
