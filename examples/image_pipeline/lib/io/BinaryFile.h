#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ImagePipeline {

// Whole-file reads and writes. Failures throw ImageFileError naming the file as the caller gave
// it, and the cause.
class BinaryFile
{
public:
    using Bytes = std::vector<std::uint8_t>;
    // What read hands the first `bytes` bytes of a file (all of a shorter one) before it reads
    // the rest; what `check` throws ends the read.
    // What tells a file from every other one, whatever names lead to it.
    struct Identity
    {
        std::uint64_t device;
        std::uint64_t inode;
        bool operator<(const Identity& other) const
        {
            return device != other.device ? device < other.device : inode < other.inode;
        }
    };
    struct StartCheck
    {
        std::size_t bytes;
        std::function<void(const Bytes& start)> check;
    };

    // Reads a regular file of at most `limit` bytes. Anything else (a folder, a device such as
    // /dev/zero, a pipe) is refused without reading, and so is a larger file; the file is
    // opened without waiting for a writer, so a named pipe cannot block the read. With a
    // `checkStart`, the file's start is checked before the rest is read.
    static Bytes read(const std::string& path, std::uint64_t limit);
    static Bytes read(const std::string& path, std::uint64_t limit, const StartCheck& checkStart);
    // The first `count` bytes (fewer for a shorter file) of a regular file, read as `read`
    // does; empty when the file cannot be read.
    static Bytes readStart(const std::string& path, std::size_t count);
    // Writes the bytes to a new temporary file beside `path` ("<path>.tmp<pid>", created only
    // where nothing is, never through a link) and renames it to `path`, so that
    // `path` holds either its old content or the complete new one, never a partial file. The
    // temporary file is removed when anything fails. Creates the folder `path` lies in when it
    // does not exist yet. Only a regular file is replaced (requireReplaceable).
    static void replace(const std::string& path, const Bytes& bytes);
    static void replace(const std::string& path, const std::string& text);
    // Throws ImageFileError naming `path` when something other than a regular file is there: a
    // folder, a named pipe, a device, a socket or a symbolic link, which a write must not
    // replace (renaming a file over /dev/null would replace the device itself).
    static void requireReplaceable(const std::string& path);
    // True when both paths lead to one existing file (the same device and inode), whatever
    // their names: a hard link or a symbolic link to a file is that file.
    static bool sameFile(const std::string& first, const std::string& second);
    // The identity of the existing file `path` leads to (through links); nothing when there is none.
    static std::optional<Identity> identityOf(const std::string& path);
};

} // namespace ImagePipeline
