#pragma once

namespace Oskan {

// Tag of a block obtained through the core allocation; 0 is general memory.
enum MemoryType : int
{
    eGeneralMemory = 0
};

} // namespace Oskan
