// Document files of the GET handlers.
#include "document_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "davuH.h"
#include "davuparser.h"
#include "common/paths.hpp"

namespace kez::davu {

BindingContext::BindingContext(int mode) : soap_(soap_new2(mode, mode)) {}

BindingContext::~BindingContext()
{
    if (soap_) {
        soap_destroy(soap_);
        soap_end(soap_);
        soap_done(soap_);
        soap_free(soap_);
    }
}

std::string ticket_path(const std::string &service, const std::string &name)
{
    return kez::path("/tmp/xml_tickets/" + service + "/" + name);
}

int write_document(const std::string &path, int mode, mode_t permission,
                   const std::function<void(struct soap *)> &write, char **out, int *length)
{
    if (!out)
        return -1;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, permission);
    if (fd < 0)
        return -1;
    bool locked = common_lock_file(fd, "WRITE", LOCK_EX, "write_document") == 0;
    if (ftruncate(fd, 0) == 0) {
        BindingContext ctx(mode);
        if (ctx) {
            ctx.get()->sendfd = fd;
            write(ctx.get());
        }
    }
    int rc = read_whole_fd(fd, out, length);
    if (locked)
        common_lock_file(fd, "WRITE", LOCK_UN, "write_document");
    close(fd);
    return rc;
}

}  // namespace kez::davu
