#pragma once

namespace ImagePipeline {

// OpenCV's codecs say why they failed in OpenCV's log, on standard error, where the pipeline
// says it itself in one line. keepWarningsQuiet leaves only OpenCV's errors in its log, for the
// whole process (the level is the process's), the first time it is called; the decoder and the
// encoder call it before they use OpenCV.
class OpenCvLog
{
public:
    static void keepWarningsQuiet();
};

} // namespace ImagePipeline
