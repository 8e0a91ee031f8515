/*
 * Opens a file as a reply body and reads it by position; the descriptor is shared with the reply
 * and closed with its last owner.
 */
#include "FileBody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "HttpReply.h"

TOpenFile::~TOpenFile()
{
    if (fd_ >= 0)
        close(fd_);
}

ssize_t TOpenFile::Read(std::size_t offset, char* out, std::size_t size) const
{
    // pread leaves the descriptor's own offset alone, so replies sharing one open file can read it
    // at once.
    return pread(fd_, out, size, static_cast<off_t>(offset));
}

bool TFileBody::Serve(const std::string& path, const char* contentType, THttpReply& res)
{
    // The descriptor is owned before it is checked, so a failed fstat or a non-regular file still
    // closes it on return.
    auto file = std::make_shared<const TOpenFile>(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st{};
    if (file->Get() < 0 || fstat(file->Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    res.SetFile(std::move(file), static_cast<std::size_t>(st.st_size), contentType);
    return true;
}
