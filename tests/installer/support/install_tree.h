#pragma once

// What an installation leaves in a directory, described so that two states
// compare as text: each path's kind, owner, mode, links, size, times, link
// target, extended attributes (an ACL among them), the inode flags an owner
// may set, and a digest of its bytes. With the calls a test makes to give a
// file an ACL or flags without the command-line tools (the ACL attributes
// and FS_IOC_GETFLAGS/SETFLAGS), each answering whether the file system
// under the test keeps them.

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/installer/support/zip_builder.h"
#include "tests/installer/support/zip_tools.h"

namespace installtree {

// The inode flags a test sets or compares: those an owner or root may set
// on a file or directory (the file system's own, such as extents, left out).
constexpr unsigned kFlagsShown = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_IMMUTABLE_FL |
                                 FS_APPEND_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOMP_FL | FS_JOURNAL_DATA_FL |
                                 FS_NOTAIL_FL | FS_DIRSYNC_FL | FS_NOCOW_FL | FS_DAX_FL;

// The flags of a regular file or directory (not followed), or -1 with errno
// set where the file system keeps none.
inline long Flags(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    int flags = 0;
    const bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    const int error = errno;
    if (fd >= 0)
        close(fd);
    errno = error;
    return ok ? static_cast<long>(static_cast<unsigned>(flags)) : -1;
}

// Sets (on) or clears the flags; false where the file system refuses.
inline bool SetFlags(const std::string& path, unsigned flags, bool on)
{
    const long now = Flags(path);
    if (now < 0)
        return false;
    int next = static_cast<int>(on ? static_cast<unsigned>(now) | flags : static_cast<unsigned>(now) & ~flags);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    const bool ok = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &next) == 0;
    if (fd >= 0)
        close(fd);
    return ok && (static_cast<unsigned>(Flags(path)) & flags) == (on ? flags : 0u);
}

// An ACL as its attribute holds it: entries of (tag, permissions, id).
inline std::string Acl(const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>& entries)
{
    std::string a;
    ziptest::Put32(a, 2);
    for (const auto& [tag, perm, id] : entries) {
        ziptest::Put16(a, tag);
        ziptest::Put16(a, perm);
        ziptest::Put32(a, id);
    }
    return a;
}
// The tags of an ACL entry.
constexpr uint16_t kOwner = 0x01, kUser = 0x02, kGroupOwner = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;

// One path as a line: kind, owner, mode, links (unless withLinks is
// false); and for what is not a directory its size, modification time, link
// target, extended attributes, flags and a digest of its bytes.
inline std::string Describe(const std::string& path, bool withLinks = true)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "absent";
    const char kind = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : S_ISREG(st.st_mode) ? 'f' : 'o';
    char head[128];
    std::snprintf(head, sizeof head, "%c %u:%u %o %lu", kind, st.st_uid, st.st_gid, st.st_mode & 07777,
                  withLinks ? static_cast<unsigned long>(st.st_nlink) : 0UL);
    std::string out = head;
    const long flags = Flags(path);
    if (flags > 0 && (static_cast<unsigned long>(flags) & kFlagsShown) != 0) {
        char shown[32];
        std::snprintf(shown, sizeof shown, " flags=%lx", static_cast<unsigned long>(flags) & kFlagsShown);
        out += shown;
    }
    if (S_ISDIR(st.st_mode))
        return out;
    out += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        out += " -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    char names[4096] = {};
    const ssize_t n = llistxattr(path.c_str(), names, sizeof names);
    std::vector<std::string> attributes;
    for (ssize_t i = 0; i < n; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
        char value[4096];
        const ssize_t v = lgetxattr(path.c_str(), names + i, value, sizeof value);
        std::string hex;
        for (ssize_t j = 0; j < v; ++j) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(value[j]));
            hex += b;
        }
        attributes.push_back(std::string(names + i) + "=" + hex);
    }
    std::sort(attributes.begin(), attributes.end());
    for (const std::string& a : attributes)
        out += " " + a;
    if (S_ISREG(st.st_mode))
        out += " #" + std::to_string(std::hash<std::string>{}(ziptest::ReadFile(path)));
    return out;
}

// Every path below a directory with its description: a whole tree to
// compare.
inline std::string State(const std::string& dir, const std::string& below = "")
{
    std::vector<std::string> lines;
    DIR* d = opendir((dir + below).c_str());
    while (d != nullptr) {
        const dirent* e = readdir(d);
        if (e == nullptr)
            break;
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string rel = below + "/" + name;
        lines.push_back(rel + " " + Describe(dir + rel) + "\n");
        struct stat st;
        if (lstat((dir + rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            lines.push_back(State(dir, rel));
    }
    if (d != nullptr)
        closedir(d);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

}  // namespace installtree
