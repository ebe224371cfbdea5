#pragma once

/// @file
/// One-line checks that throw an InternalException carrying the file, the line and a text:
/// <!-- snippet: check-macros -->
/// @code
/// OSKAN_CHECK(pSink);              // "pSink"
/// OSKAN_ENFORCE(root != NULL);     // "Enforce root != NULL"
/// OSKAN_RANGE_CHECK(i < v.size()); // "Range error: i < v.size()"
/// OSKAN_CHECK_TEXT(cond, "text");  // "text"
/// @endcode

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/ExceptionContext.h>
#include <oskan/core/InternalException.h>

#include <string>

/// Throws an InternalException with `text` when `condition` is false.
#define OSKAN_CHECK_TEXT(condition, text)                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            throw ::Oskan::InternalException(__FILE__, __LINE__, text);                                                \
    } while (false)

/// Throws an InternalException whose text is the condition as written, when it is false.
#define OSKAN_CHECK(condition) OSKAN_CHECK_TEXT(condition, #condition)

/// As OSKAN_CHECK_TEXT, with `context` (a std::string, evaluated only when the check fails; see
/// ExceptionContext) as the exception's context().
#define OSKAN_CHECK_TEXT_WHERE(condition, text, context)                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            throw ::Oskan::InternalException(__FILE__, __LINE__, text, ::std::string(context).c_str());                \
    } while (false)

/// As OSKAN_CHECK, with `context` as the exception's context().
#define OSKAN_CHECK_WHERE(condition, context) OSKAN_CHECK_TEXT_WHERE(condition, #condition, context)
/// Throws an InternalException with the text "Enforce " and the condition, when it is false.
#define OSKAN_ENFORCE(condition) OSKAN_CHECK_TEXT(condition, "Enforce " #condition)
/// Throws an InternalException with the text "Range error: " and the condition, when it is false.
#define OSKAN_RANGE_CHECK(condition) OSKAN_CHECK_TEXT(condition, "Range error: " #condition)
