#pragma once

/// @file
/// The core allocation: tagged operator new and delete, the live-block count, OSKAN_NEW and
/// OSKAN_DELETE.

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Export.h>
#include <oskan/core/MemoryType.h>

#include <cstddef>
#include <type_traits>

/// Tagged allocation: every block is counted, so that tests and hosts can prove that everything
/// obtained here was released again. Never returns null: it throws std::bad_alloc instead.
/// Each block carries a small header that marks it live. `file` and `line` name the allocating
/// code.
OSKAN_CORE_EXPORT void* operator new(std::size_t size, Oskan::MemoryType type, const char* file, int line);
/// Releases a block obtained through the tagged operator new; a null `block` is ignored.
/// Releasing a pointer that is not a live block of this allocation (one made with plain new or
/// malloc, or a block released already) stops the process with a message that names the
/// releasing file and line, before the heap or the live count can be harmed; the count
/// therefore never wraps.
OSKAN_CORE_EXPORT void operator delete(void* block, Oskan::MemoryType type, const char* file, int line) noexcept;

namespace Oskan {
namespace Core {

/// Number of blocks obtained through the tagged operator new and not yet released.
OSKAN_CORE_EXPORT std::size_t liveAllocations() noexcept;

/// True when `block` is the start of a live block of the tagged operator new. A block released
/// already, or one that never came from there, gives false; so does a pointer into a block
/// (for instance to a base part of an object at an offset). Never touches memory that may be
/// unmapped.
OSKAN_CORE_EXPORT bool isLiveBlock(const void* block) noexcept;

/// Stops the process with the message of a release that is not of a live block, naming the
/// releasing `file` and `line`.
[[noreturn]] OSKAN_CORE_EXPORT void stopOnBadRelease(const char* file, int line, const void* block) noexcept;

/// Runs the destructor of an object made with the tagged operator new and releases its block.
/// For polymorphic types the block of the most-derived object is released. A null `object` is
/// ignored. `file` and `line` name the releasing code.
///
/// The block is checked before the destructor runs, so that releasing an object twice stops
/// the process with the bad-release message instead of destroying it twice. What the check
/// cannot see: a block released and then handed out again at the same address (the second
/// release then destroys the new object), and a pointer to a base part, at an offset, of a
/// polymorphic object released already (finding its block reads the released object).
template <class T>
void destroyObject(T* object, const char* file, int line) noexcept
{
    if (object == nullptr)
        return;
    void* const given = const_cast<std::remove_cv_t<T>*>(object);
    void* block = given;
    if (!isLiveBlock(given))
    {
        // Only a base part at an offset of a polymorphic object may start elsewhere than its block.
        if constexpr (std::is_polymorphic_v<T>)
            block = dynamic_cast<void*>(const_cast<std::remove_cv_t<T>*>(object));
        if (block == given)
            stopOnBadRelease(file, line, given);
    }
    object->~T();
    ::operator delete(block, eGeneralMemory, file, line);
}

} // namespace Core
} // namespace Oskan

/// `OSKAN_NEW T(args)` allocates a T through the core allocation with the caller's file and line.
#define OSKAN_NEW new (::Oskan::eGeneralMemory, __FILE__, __LINE__)
/// `OSKAN_DELETE(p)` destroys an object made with OSKAN_NEW and releases its block.
#define OSKAN_DELETE(object) ::Oskan::Core::destroyObject((object), __FILE__, __LINE__)
