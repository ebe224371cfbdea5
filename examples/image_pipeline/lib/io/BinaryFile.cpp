/*
 * Reads and replaces whole files through system calls. A read opens the path once and takes type,
 * size and bytes from that one descriptor, so all three describe the same file even if the path is
 * renamed meanwhile. A replacement makes the folder, fills and closes a new file beside the
 * target, checks the target and renames over it; until the rename the target is untouched, and a
 * failure while writing, checking or renaming removes the new file.
 */
#include "io/BinaryFile.h"

#include "io/ImageFileError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ImagePipeline {

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Owns one open descriptor and closes it on every way out, exceptions included; a negative value
// means there is nothing to close. It cannot be copied, because two owners would close the same
// number twice.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    int release() { return std::exchange(descriptor_, -1); }

private:
    int descriptor_;
};

std::string systemError()
{
    // Reads errno, so it must be called before another library call can change it.
    return std::strerror(errno);
}

std::string byteCount(std::uint64_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

// Makes `bytes` `size` long and reads into it from its former end on.
void readRest(const std::string& path, int descriptor, BinaryFile::Bytes& bytes, std::uint64_t size)
{
    // With 4 bytes already read of a 10-byte file, done starts at 4, the vector grows to 10 and
    // the loop asks for the remaining 6. The descriptor's own position must also be at 4, as it is
    // after the earlier read.
    std::size_t done = bytes.size();
    try
    {
        bytes.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        throw ImageFileError(path, "not enough memory to read its " + byteCount(size));
    }
    while (done < bytes.size())
    {
        // One call may deliver fewer bytes than asked for, hence the loop; a call interrupted by a
        // signal is simply repeated.
        const ssize_t count = ::read(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw ImageFileError(path, "cannot read: " + systemError());
        // End of file before the measured size is reached; without this check the loop would never
        // end. Bytes appended after the size was taken are not read.
        if (count == 0)
            throw ImageFileError(path, "cannot read: the file shrank while it was read");
        done += std::size_t(count);
    }
}

BinaryFile::Bytes readExactly(const std::string& path, int descriptor, std::uint64_t size)
{
    BinaryFile::Bytes bytes;
    readRest(path, descriptor, bytes, size);
    return bytes;
}

// Opens without waiting for a writer (a named pipe would block) and refuses anything but a
// regular file.
int openRegularFile(const std::string& path)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        throw ImageFileError(path, "cannot open: " + systemError());
    // Asks about the open descriptor rather than the path, so the type checked is that of the file
    // that will be read.
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0)
        throw ImageFileError(path, "cannot read: " + systemError());
    if (!S_ISREG(status.st_mode))
        throw ImageFileError(path, S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file");
    return file.release();
}

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return S_ISSOCK(mode) ? "a socket" : "something else";
}

std::uint64_t sizeOf(const std::string& path, int descriptor)
{
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        throw ImageFileError(path, "cannot read: " + systemError());
    return std::uint64_t(status.st_size);
}

// A new file only: never through a link, nor into anything already there.
FileHandle createNew(const std::string& path, const std::string& temporary)
{
    Descriptor created(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (created.get() < 0)
        throw ImageFileError(path, "cannot create: " + systemError());
    // fdopen takes over the descriptor only when it succeeds. Until then created still closes it,
    // and afterwards created must let go or it would be closed twice.
    FileHandle file(::fdopen(created.get(), "wb"));
    if (!file)
        throw ImageFileError(path, "cannot create: " + systemError());
    created.release();
    return file;
}

void writeAll(const std::string& path, FileHandle file, const char* data, std::size_t size)
{
    // Flushing brings out errors of data still held in the buffer, which fwrite alone would not
    // report.
    if (std::fwrite(data, 1, size, file.get()) != size || std::fflush(file.get()) != 0)
        throw ImageFileError(path, "cannot write: " + systemError());
    // The handle gives up the file first, so its deleter does not close it again, and a failure of
    // the close itself is still reported.
    if (std::fclose(file.release()) != 0)
        throw ImageFileError(path, "cannot write: " + systemError());
}

void createFolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // A bare name such as "out.png" has no parent part and needs no folder made.
    if (folder.empty() || std::filesystem::is_directory(folder, error))
        return;
    // False, without an error, also when another thread made the folder in the meantime.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        throw ImageFileError(path, "cannot create its folder: " + error.message());
}

void replaceWith(const std::string& path, const char* data, std::size_t size)
{
    createFolderOf(path);
    // Stays in the target's folder because rename cannot cross file systems: "out/a.png" in
    // process 42 becomes "out/a.png.tmp42".
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    FileHandle file = createNew(path, temporary); // when it fails, there is nothing of ours to remove
    try
    {
        writeAll(path, std::move(file), data, size);
        BinaryFile::requireReplaceable(path); // checked last: nothing may appear there meanwhile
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

BinaryFile::Bytes BinaryFile::read(const std::string& path, std::uint64_t limit)
{
    return read(path, limit, StartCheck{0, nullptr});
}

BinaryFile::Bytes BinaryFile::read(const std::string& path, std::uint64_t limit, const StartCheck& checkStart)
{
    const Descriptor file(openRegularFile(path));
    const std::uint64_t size = sizeOf(path, file.get());
    if (size > limit)
        throw ImageFileError(path, "file of " + byteCount(size) + " exceeds the limit of " + byteCount(limit));
    if (!checkStart.check)
        return readExactly(path, file.get(), size);
    // If the check wants 64 bytes and the file has 40, all 40 are read and checked, and readRest
    // then finds nothing left to do.
    Bytes bytes = readExactly(path, file.get(), std::min<std::uint64_t>(checkStart.bytes, size));
    checkStart.check(bytes);
    readRest(path, file.get(), bytes, size);
    return bytes;
}

BinaryFile::Bytes BinaryFile::readStart(const std::string& path, std::size_t count)
{
    try
    {
        const Descriptor file(openRegularFile(path));
        return readExactly(path, file.get(), std::min<std::uint64_t>(count, sizeOf(path, file.get())));
    }
    catch (const ImageFileError&)
    {
        // A missing or refused file gives the same result as an empty one, so callers cannot tell
        // them apart here.
        return Bytes();
    }
}

void BinaryFile::requireReplaceable(const std::string& path)
{
    struct stat status = {};
    // lstat looks at a symbolic link itself, where stat would follow it and report the target's
    // type.
    if (::lstat(path.c_str(), &status) != 0)
    {
        // Also the case when the parent folder does not exist, which replaceWith creates
        // beforehand but a check made earlier may meet.
        if (errno == ENOENT)
            return;
        throw ImageFileError(path, "cannot look at what is there: " + systemError());
    }
    if (!S_ISREG(status.st_mode))
        throw ImageFileError(path, std::string("not replaced: ") + kindOf(status.st_mode) + ", not a regular file");
}

bool BinaryFile::sameFile(const std::string& first, const std::string& second)
{
    const std::optional<Identity> firstIdentity = identityOf(first);
    const std::optional<Identity> secondIdentity = identityOf(second);
    // Identity has only a less-than, so equality means that neither is less: device 1 with inodes
    // 5 and 7 differ because 5 is less than 7.
    return firstIdentity && secondIdentity && !(*firstIdentity < *secondIdentity) &&
           !(*secondIdentity < *firstIdentity);
}

std::optional<BinaryFile::Identity> BinaryFile::identityOf(const std::string& path)
{
    struct stat status = {};
    // stat follows links, so a link whose target is gone has no identity and matches nothing.
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return Identity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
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
