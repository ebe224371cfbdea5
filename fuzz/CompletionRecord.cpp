/*
 * Counts callback calls through an untyped pointer, which must point to a CompletionRecord.
 */
#include "CompletionRecord.h"

#include <oskan/core/ParameterException.h>

namespace OskanFuzz {

const char* const CompletionRecord::kFailureText = "fuzz completion callback failure";

bool CompletionRecord::count(void* record)
{
    ++static_cast<CompletionRecord*>(record)->calls_;
    return true;
}

bool CompletionRecord::fail(void* record)
{
    // Counted before the throw, so failing calls are included.
    count(record);
    throw Oskan::ParameterException(__FILE__, __LINE__, kFailureText);
}

} // namespace OskanFuzz
