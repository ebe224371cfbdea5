#pragma once

#include <oskan/core/InternalException.h>

// One-line checks that raise an InternalException carrying the file, the line and a text.
//   OSKAN_CHECK(pSink)                 -> "pSink"
//   OSKAN_ENFORCE(root != NULL)        -> "Enforce root != NULL"
//   OSKAN_RANGE_CHECK(i < v.size())    -> "Range error: i < v.size()"
//   OSKAN_CHECK_TEXT(cond, "text")     -> "text"
#define OSKAN_CHECK_TEXT(condition, text)                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            throw ::Oskan::InternalException(__FILE__, __LINE__, text);                                      \
    } while (false)

#define OSKAN_CHECK(condition) OSKAN_CHECK_TEXT(condition, #condition)
#define OSKAN_ENFORCE(condition) OSKAN_CHECK_TEXT(condition, "Enforce " #condition)
#define OSKAN_RANGE_CHECK(condition) OSKAN_CHECK_TEXT(condition, "Range error: " #condition)
