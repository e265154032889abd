// Locked, whole-file storage of the service documents (see service_files.hpp).
#include "service_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"

namespace kez::davu {

ServiceLock::ServiceLock(const std::string &service)
{
    fd_ = open(ticket_path(service, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    if (common_lock_file(fd_, service.c_str(), LOCK_EX, __func__) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

ServiceLock::~ServiceLock()
{
    if (fd_ >= 0)
        close(fd_);  // closing the only descriptor of the open file releases the lock
}

int read_stored_text(const std::string &path, std::string *text)
{
    text->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0)
            break;
        text->append(buffer, (size_t)n);
    }
    close(fd);
    return text->empty() ? 0 : 1;
}

int replace_document(const std::string &path, int mode, const std::function<void(struct soap *)> &write)
{
    static std::atomic<unsigned> serial{0};
    const std::string temporary = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(++serial);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    bool written = false;
    {
        BindingContext ctx(mode);
        if (ctx) {
            ctx.get()->sendfd = fd;
            write(ctx.get());
            written = ctx.get()->error == SOAP_OK;
        }
    }
    if (close(fd) != 0)
        written = false;
    if (written && rename(temporary.c_str(), path.c_str()) == 0)
        return 0;
    std::printf("replace_document: %s not written\n", path.c_str());
    unlink(temporary.c_str());
    return -1;
}

void cut_text(char *text, size_t size)
{
    if (!text || size == 0)
        return;
    size_t length = std::strlen(text);
    if (length < size)
        return;
    size_t end = size - 1;
    // Back off the continuation bytes of the character the cut would split.
    while (end > 0 && ((unsigned char)text[end] & 0xC0) == 0x80)
        --end;
    text[end] = '\0';
}

}  // namespace kez::davu
