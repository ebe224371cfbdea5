#pragma once

#include <oskan/core/LanguageStandard.h>

namespace Oskan {

/// The tag of a block obtained through the core allocation.
enum MemoryType : int
{
    eGeneralMemory = 0 ///< General memory: everything the libraries allocate.
};

} // namespace Oskan
