/*
 * Turns libjpeg's callbacks into state of the object that owns them: a fatal error is formatted,
 * then longjmp returns to the setjmp in guard, while warnings are counted and the first one's text
 * is kept.
 */
#include "io/JpegErrorManager.h"

#include <jerror.h>

namespace ImagePipeline {

JpegErrorManager::JpegErrorManager()
{
    // Fills in all of libjpeg's default callbacks, so the replacements below must come after it.
    jpeg_std_error(&manager_.fields);
    manager_.fields.error_exit = &JpegErrorManager::exitOnError;
    manager_.fields.emit_message = &JpegErrorManager::emitMessage;
    manager_.fields.output_message = &JpegErrorManager::outputMessage;
    manager_.owner = this;
}

bool JpegErrorManager::guard(void (*step)(void* context), void* context)
{
    if (setjmp(jump_) != 0)
        return false;
    step(context);
    return true;
}

JpegErrorManager& JpegErrorManager::ownerOf(j_common_ptr codec)
{
    // The cast holds because `fields` is the first member of Fields, so both have one address.
    return *reinterpret_cast<Fields*>(codec->err)->owner;
}

void JpegErrorManager::exitOnError(j_common_ptr codec)
{
    JpegErrorManager& owner = ownerOf(codec);
    owner.outOfMemory_ = codec->err->msg_code == JERR_OUT_OF_MEMORY;
    codec->err->format_message(codec, owner.error_);
    std::longjmp(owner.jump_, 1);
}

void JpegErrorManager::emitMessage(j_common_ptr codec, int level)
{
    if (level >= 0)
        return; // trace messages
    JpegErrorManager& owner = ownerOf(codec);
    if (codec->err->num_warnings++ == 0)
        codec->err->format_message(codec, owner.firstWarning_);
}

void JpegErrorManager::outputMessage(j_common_ptr) {}

} // namespace ImagePipeline
