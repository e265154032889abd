// What stat says of a file, to tell whether it changed since it was last read: a rename over it
// or a rewrite of it changes the stamp.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kez::escl {

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;  // -1: no such file
    long mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;

    bool operator==(const FileStamp &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime_s == o.mtime_s && mtime_ns == o.mtime_ns &&
               ctime_s == o.ctime_s && ctime_ns == o.ctime_ns;
    }
};

inline FileStamp file_stamp(const struct stat &st)
{
    FileStamp f;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtime_s = long(st.st_mtim.tv_sec);
    f.mtime_ns = st.st_mtim.tv_nsec;
    f.ctime_s = long(st.st_ctim.tv_sec);
    f.ctime_ns = st.st_ctim.tv_nsec;
    return f;
}

inline FileStamp file_stamp(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? file_stamp(st) : FileStamp{};
}

}  // namespace kez::escl
