#pragma once

/// @file
/// The export macro of oskan_data_flow.

/// Marks a class or function of oskan_data_flow as exported; everything else is hidden.
#define OSKAN_DATA_FLOW_EXPORT __attribute__((visibility("default")))
