/*
 * Points the standard error descriptor at a temporary file for the object's lifetime, which also
 * catches output from C libraries. The lock is taken before the redirection and released after it
 * is undone, so redirections never overlap. If the setup fails, standard error stays as it was and
 * the text is empty.
 */
#include "io/DecoderMessages.h"

#include <unistd.h>

namespace ImagePipeline {

namespace {

std::string firstLine(const std::string& text)
{
    const std::size_t start = text.find_first_not_of("\r\n");
    if (start == std::string::npos)
        return "";
    // Without a later line break the count is npos - start, which substr cuts at the end of the
    // text.
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// "... error: (-2:Unspecified error) Unexpected end of input stream in function 'readBlock'"
// becomes "Unexpected end of input stream".
std::string withoutOpenCvFraming(std::string line)
{
    const std::size_t error = line.find(" error: (");
    if (error != std::string::npos)
    {
        const std::size_t close = line.find(") ", error);
        if (close != std::string::npos)
            line = line.substr(close + 2);
    }
    const std::size_t function = line.rfind(" in function ");
    return function == std::string::npos ? line : line.substr(0, function);
}

std::string withoutPrefix(const std::string& line, const std::string& prefix)
{
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
}

} // namespace

std::mutex& DecoderMessages::exclusive()
{
    static std::mutex mutex;
    return mutex;
}

DecoderMessages::DecoderMessages() : lock_(exclusive())
{
    // Sends output still buffered from earlier to the old destination, so that it is not taken for
    // a decoder's message.
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (file_ == nullptr)
        return;
    savedDescriptor_ = ::dup(STDERR_FILENO);
    if (savedDescriptor_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0)
    {
        if (savedDescriptor_ >= 0)
            ::close(savedDescriptor_);
        // Marks the redirection as not in force; text() and the destructor go by this value.
        savedDescriptor_ = -1;
    }
}

DecoderMessages::~DecoderMessages()
{
    // Must come before the descriptor is restored, or buffered messages would reach the terminal
    // after all.
    std::fflush(stderr);
    if (savedDescriptor_ >= 0)
    {
        ::dup2(savedDescriptor_, STDERR_FILENO);
        ::close(savedDescriptor_);
    }
    if (file_ != nullptr)
        std::fclose(file_);
}

std::string DecoderMessages::text() const
{
    std::fflush(stderr);
    if (file_ == nullptr || savedDescriptor_ < 0)
        return "";
    std::string text;
    char buffer[4096];
    std::size_t count;
    std::rewind(file_);
    // Stops after 16 full buffers, so a flood of messages yields at most 65536 bytes.
    while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0 && text.size() < 65536)
        text.append(buffer, count);
    // The redirected descriptor shares its file offset with this stream; without going back to the
    // end, later messages would overwrite earlier ones.
    std::fseek(file_, 0, SEEK_END);
    return text;
}

std::string DecoderMessages::summary() const
{
    std::string line = firstLine(text());
    line = withoutPrefix(withoutPrefix(line, "libpng error: "), "libpng warning: ");
    return withoutOpenCvFraming(line);
}

} // namespace ImagePipeline
