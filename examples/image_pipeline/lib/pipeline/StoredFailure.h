#pragma once

namespace Oskan {
class ExceptionBase;
} // namespace Oskan

namespace ImagePipeline {

// Throws the failure that a controller stored (of a slice, or of a frame) as the program reports
// it: an ImageFileError as itself, anything else as a PipelineError with its text.
[[noreturn]] void throwStoredFailure(const Oskan::ExceptionBase& failure);

} // namespace ImagePipeline
