// This program's own definition of the core layer's tagged operator new. The dynamic linker binds
// every caller's reference to it, the libraries' included, before the core library's definition:
// it counts the request and hands it on to the core library's definition, found with
// dlsym(RTLD_NEXT), so that the core layer still counts the block as live.
#include "allocation_counts/TaggedAllocationCounter.h"

#include <oskan/core/Allocation.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace {

using TaggedNew = void* (*)(std::size_t, Oskan::MemoryType, const char*, int);

// The mangled name of operator new(std::size_t, Oskan::MemoryType, const char*, int).
static_assert(std::is_same_v<std::size_t, unsigned long>, "the mangled name below spells size_t as unsigned long");
const char* const kTaggedNewSymbol = "_ZnwmN5Oskan10MemoryTypeEPKci";

std::atomic<std::size_t> gTaggedAllocations{0};

TaggedNew coreTaggedNew()
{
    static const TaggedNew core = [] {
        void* symbol = dlsym(RTLD_NEXT, kTaggedNewSymbol);
        if (symbol == nullptr)
        {
            std::fprintf(stderr, "the core library's %s was not found\n", kTaggedNewSymbol);
            std::abort();
        }
        return reinterpret_cast<TaggedNew>(symbol);
    }();
    return core;
}

} // namespace

void* operator new(std::size_t size, Oskan::MemoryType type, const char* file, int line)
{
    gTaggedAllocations.fetch_add(1, std::memory_order_relaxed);
    return coreTaggedNew()(size, type, file, line);
}

namespace OskanTest {

std::size_t taggedAllocationsSoFar()
{
    return gTaggedAllocations.load(std::memory_order_relaxed);
}

} // namespace OskanTest
