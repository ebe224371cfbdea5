#include "io/BinaryFile.h"

#include "io/ImageFileError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace ImagePipeline {

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string systemError()
{
    return std::strerror(errno);
}

void writeAll(const std::string& path, const char* data, std::size_t size)
{
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw ImageFileError(path, "cannot create: " + systemError());
    if (std::fwrite(data, 1, size, file.get()) != size || std::fflush(file.get()) != 0)
        throw ImageFileError(path, "cannot write: " + systemError());
    if (std::fclose(file.release()) != 0)
        throw ImageFileError(path, "cannot write: " + systemError());
}

void replaceWith(const std::string& path, const char* data, std::size_t size)
{
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    try
    {
        writeAll(temporary, data, size);
        if (std::rename(temporary.c_str(), path.c_str()) != 0)
            throw ImageFileError(path, "cannot replace: " + systemError());
    }
    catch (...)
    {
        std::remove(temporary.c_str());
        throw;
    }
}

} // namespace

BinaryFile::Bytes BinaryFile::read(const std::string& path)
{
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ImageFileError(path, "cannot open: " + systemError());
    Bytes bytes;
    std::uint8_t buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    if (std::ferror(file.get()))
        throw ImageFileError(path, "cannot read: " + systemError());
    return bytes;
}

void BinaryFile::replace(const std::string& path, const Bytes& bytes)
{
    replaceWith(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void BinaryFile::replace(const std::string& path, const std::string& text)
{
    replaceWith(path, text.data(), text.size());
}

} // namespace ImagePipeline
