#pragma once

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t
#include <string>

#include <jpeglib.h>

namespace ImagePipeline {

// The program's own error manager for one libjpeg decompression or compression: nothing is
// printed (libjpeg's default prints to standard error and exits the process). A fatal error
// jumps back to the `guard` that is running, which returns false; its text is kept. Warnings
// (corrupt data that the decoder goes on with) are counted and the first one's text is kept.
//
// libjpeg is C: an error leaves its functions by longjmp, so the steps that `guard` runs may
// hold only objects without destructors; every C++ object they write into is made before.
class JpegErrorManager
{
public:
    JpegErrorManager();
    JpegErrorManager(const JpegErrorManager&) = delete;
    JpegErrorManager& operator=(const JpegErrorManager&) = delete;

    // What libjpeg's `err` field points to.
    jpeg_error_mgr* manager() { return &manager_.fields; }

    // Runs `step(context)`; false when libjpeg stopped it with a fatal error.
    bool guard(void (*step)(void* context), void* context);

    // The fatal error's text; empty when there was none.
    std::string error() const { return error_; }
    // True when the error was libjpeg running out of memory.
    bool outOfMemory() const { return outOfMemory_; }
    // The first warning's text; empty when there was none.
    std::string firstWarning() const { return firstWarning_; }

private:
    // The structure libjpeg sees first, so that its pointer leads back to the manager.
    struct Fields
    {
        jpeg_error_mgr fields;
        JpegErrorManager* owner;
    };

    static JpegErrorManager& ownerOf(j_common_ptr codec);
    static void exitOnError(j_common_ptr codec);
    static void emitMessage(j_common_ptr codec, int level);
    static void outputMessage(j_common_ptr codec);

    Fields manager_;
    std::jmp_buf jump_;
    // Plain buffers: nothing that libjpeg's callbacks fill may throw.
    char error_[JMSG_LENGTH_MAX] = {};
    bool outOfMemory_ = false;
    char firstWarning_[JMSG_LENGTH_MAX] = {};
};

} // namespace ImagePipeline
