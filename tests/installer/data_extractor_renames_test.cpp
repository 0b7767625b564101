// The installation's last step, the renames onto the final names, where an
// earlier install stands: a rename that fails part-way puts every earlier
// file back, with its owner, mode, extended attributes, ACL and times, on
// a file system with hard links or without (where a copy keeps it aside);
// when even that fails, the message says which file holds which version and
// no earlier file is lost; two runs at once never mix their versions, and a
// run that cannot lock at all is refused; what a killed run left is dealt
// with by the next, before it counts the free space. Where the test may
// (root, a file system that keeps the marks, a mount namespace) the
// failures are the system's own: an immutable file or directory, an
// append-only sub-directory, a file mounted over, a read-only remount, a
// small file system; otherwise a fault is injected at the call.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "installer/data_extractor.h"
#include "tests/installer/support/install_tree.h"
#include "tests/installer/support/zip_builder.h"
#include "tests/installer/support/zip_tools.h"

namespace {

// Faults at the system's calls, as a file system or the kernel gives them.
// The test program's own definitions below come before the C library's and
// pass through to it unless their fault is set.
struct Faults
{
    // flock fails with this errno.
    int flockErrno = 0;
    // link(2) fails as on a file system without hard links (vfat).
    bool noHardLinks = false;
    // A file system of smallBytes: the free space of the directory
    // smallDir (by device and inode) is that less what lies below it.
    uint64_t smallBytes = 0;
    std::string smallDir;
    dev_t smallDev = 0;
    ino_t smallIno = 0;
} faults;

template <typename F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The bytes the files below a directory take.
uint64_t BytesBelow(const std::string& dir)
{
    uint64_t total = 0;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return 0;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (lstat((dir + "/" + name).c_str(), &st) != 0)
            continue;
        total += static_cast<uint64_t>(st.st_blocks) * 512;
        if (S_ISDIR(st.st_mode))
            total += BytesBelow(dir + "/" + name);
    }
    closedir(d);
    return total;
}

}  // namespace

extern "C" int flock(int fd, int operation) noexcept
{
    if (faults.flockErrno != 0) {
        errno = faults.flockErrno;
        return -1;
    }
    static const auto real = Next<int (*)(int, int)>("flock");
    return real(fd, operation);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    if (faults.noHardLinks) {
        errno = EPERM;
        return -1;
    }
    static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int fstatvfs64(int fd, struct statvfs64* st) noexcept
{
    static const auto real = Next<int (*)(int, struct statvfs64*)>("fstatvfs64");
    const int result = real(fd, st);
    struct stat self;
    if (result != 0 || faults.smallBytes == 0 || fstat(fd, &self) != 0 || self.st_dev != faults.smallDev ||
        self.st_ino != faults.smallIno)
        return result;
    const uint64_t used = BytesBelow(faults.smallDir);
    const uint64_t free = used < faults.smallBytes ? faults.smallBytes - used : 0;
    st->f_bfree = st->f_bavail = free / (st->f_frsize != 0 ? st->f_frsize : 4096);
    return result;
}

namespace {

using ziptest::Archive;
using ziptest::Entry;
using ziptest::Wide;

// What the seam is asked, with the final path (narrow) and whether the
// rename puts an earlier file back; an errno value fails it.
using Hook = std::function<int(const std::string& path, bool back)>;

std::string Narrow(const wchar_t* path)
{
    std::string narrow;
    for (const wchar_t* q = path; *q != 0; ++q)
        narrow += static_cast<char>(*q);  // the test's paths are ASCII
    return narrow;
}

int CallHook(void* p, const wchar_t* path, bool back)
{
    return (*static_cast<Hook*>(p))(Narrow(path), back);
}

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool Has(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

using installtree::Describe;
using installtree::State;

// chattr where the test may use it: root, on a file system that keeps the
// marks (tmpfs, for one, may not).
bool Chattr(const std::string& flags, const std::string& path)
{
    return geteuid() == 0 && std::system(("chattr " + flags + " '" + path + "' 2>/dev/null").c_str()) == 0;
}

// A private mount namespace for the test program, where it may mount.
bool PrivateMounts()
{
    return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// An access ACL: the owner rw, user 4321 r, group none, mask r, others r.
std::string Acl()
{
    using namespace installtree;
    return installtree::Acl({{kOwner, 6, kNoId}, {kUser, 4, 4321}, {kGroupOwner, 0, kNoId}, {kMask, 4, kNoId},
                             {kOther, 4, kNoId}});
}

class InstallRenames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        ASSERT_FALSE(dir.Path().empty());
        target = dir / "rt";
        uid = geteuid() == 0 ? 1234 : geteuid();
        gid = geteuid() == 0 ? 2345 : getegid();
        ziptest::WriteFile(dir / "outside", "outside");
        MakeEarlierInstall();
    }
    void TearDown() override
    {
        faults = Faults();
        // An immutable or append-only mark left by a failed check would keep
        // the scratch directory.
        if (geteuid() == 0)
            std::system(("chattr -R -i -a '" + dir.Path() + "' 2>/dev/null").c_str());
    }

    // An earlier install in the target: files of several owners and modes
    // (one set-group-id), an extended attribute and an ACL where the file
    // system keeps them, times of their own, a link to a file outside, one
    // file the archive does not name. Its state in before, the description
    // of each file the archive names in earlier.
    void MakeEarlierInstall()
    {
        ASSERT_EQ(0, std::system(("mkdir -p '" + target + "/vxmysql' && cd '" + target +
                                  "' && printf 'old driver' > vxmysql.so && printf 'old readme' > vxmysql/readme.txt"
                                  " && printf 'kept cfg' > vxmysql/empty.cfg && printf mine > other.txt && ln -s '" +
                                  dir.Path() + "/outside' link.so && chmod 0604 vxmysql/readme.txt && chmod 0640 "
                                  "vxmysql/empty.cfg")
                                     .c_str()));
        const std::string driver = target + "/vxmysql.so", readme = target + "/vxmysql/readme.txt";
        if (geteuid() == 0) {
            ASSERT_EQ(0, chown(driver.c_str(), 1234, 2345));
            ASSERT_EQ(0, chown(readme.c_str(), 4321, 5432));
        }
        ASSERT_EQ(0, chmod(driver.c_str(), 02750));
        const std::string acl = Acl();
        setxattr(readme.c_str(), "user.origin", "earlier", 7, 0);
        setxattr(readme.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0);
        for (const char* name : {"vxmysql.so", "vxmysql/readme.txt", "link.so"})
            SetTimes(target + "/" + name);
        before = State(target);
        for (const char* name : {"vxmysql.so", "vxmysql/readme.txt", "vxmysql/empty.cfg", "link.so"})
            earlier[name] = Describe(target + "/" + name, false);
    }
    // The earlier files' own times (a link's own, not its target's).
    static void SetTimes(const std::string& path)
    {
        const timespec times[2] = {{1000000000, 123456789}, {1000000000, 987654321}};
        utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    // Back to the earlier install, whatever a case left.
    void Reset()
    {
        if (geteuid() == 0)
            std::system(("chattr -R -i -a '" + target + "' 2>/dev/null").c_str());
        ASSERT_EQ(0, std::system(("rm -rf '" + target + "'").c_str()));
        MakeEarlierInstall();
    }

    // The new version, in archive order: the renames follow it.
    static Archive NewVersion(const std::string& tag = "new", const std::string& big = "")
    {
        Archive a;
        std::vector<std::pair<std::string, std::string>> files = {{"vxmysql.so", tag + " driver"},
                                                                  {"vxmysql/readme.txt", tag + " readme"},
                                                                  {"vxmysql/empty.cfg", ""},
                                                                  {"link.so", tag + " link"},
                                                                  {"fresh/sub/x.so", tag + " x"}};
        if (!big.empty())
            files.emplace_back("big.so", big);
        for (const auto& [name, data] : files) {
            Entry e;
            e.name = name;
            e.data = data;
            a.entries.push_back(e);
        }
        return a;
    }

    // One run into the target; the seam when given. Its result, its
    // messages in *err.
    int Run(const Archive& a, Hook* hook, std::string* err, const std::string& zip = "a.zip")
    {
        ziptest::WriteFile(dir / zip, ziptest::Build(a));
        CDataExtractor x(0);
        if (!x.bOuvre(Wide(dir / zip).c_str()))
            return -1;
        if (hook != nullptr)
            x.SetAuRenommage(CallHook, hook);
        testing::internal::CaptureStderr();
        const int result = x.bInstall(Wide(target).c_str(), 0755, geteuid(), getegid(), 0640, uid, gid);
        *err = testing::internal::GetCapturedStderr();
        return result;
    }

    // A run of the archive in another process, killed outright once the
    // file whose path ends with `at` is written aside, or (renaming) just
    // before its rename.
    void RunKilled(const Archive& a, const std::string& at, bool renaming)
    {
        ziptest::WriteFile(dir / "k.zip", ziptest::Build(a));
        const pid_t pid = fork();
        if (pid == 0) {
            static std::string killAt;
            killAt = at;
            static Hook kill = [](const std::string& path, bool) {
                if (EndsWith(path, killAt))
                    raise(SIGKILL);
                return 0;
            };
            CDataExtractor x(0);
            if (!x.bOuvre(Wide(dir / "k.zip").c_str()))
                _exit(3);
            if (renaming)
                x.SetAuRenommage(CallHook, &kill);
            else
                x.SetAvantRenommage([](void*, const wchar_t* path) { kill(Narrow(path), false); }, nullptr);
            x.bInstall(Wide(target).c_str(), 0755, geteuid(), getegid(), 0640, uid, gid);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    // Each file of the new version holds it whole, with the model's owner
    // and mode; the file it does not name is untouched.
    void ExpectWhollyNew(const std::string& tag = "new")
    {
        for (const auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
                 {"vxmysql.so", tag + " driver"},
                 {"vxmysql/readme.txt", tag + " readme"},
                 {"vxmysql/empty.cfg", "kept cfg"},
                 {"link.so", tag + " link"},
                 {"fresh/sub/x.so", tag + " x"}}) {
            struct stat st;
            ASSERT_EQ(0, lstat((target + "/" + name).c_str(), &st)) << name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
            EXPECT_EQ(data, ziptest::ReadFile(target + "/" + name)) << name;
            EXPECT_EQ(uid, st.st_uid) << name;
            EXPECT_EQ(gid, st.st_gid) << name;
            EXPECT_EQ(0640u, st.st_mode & 07777) << name;
            EXPECT_EQ(1u, st.st_nlink) << name;
        }
        EXPECT_EQ("mine", ziptest::ReadFile(target + "/other.txt"));
        EXPECT_EQ("outside", ziptest::ReadFile(dir / "outside"));
        EXPECT_FALSE(Has(State(target), ".vxsetup-"));
    }

    // The path the message gives after the text, up to its '>'.
    static std::string PathAfter(const std::string& err, const std::string& text)
    {
        const size_t at = err.find(text);
        if (at == std::string::npos)
            return "";
        const size_t from = at + text.size();
        return err.substr(from, err.find('>', from) - from);
    }

    ziptest::ScratchDir dir;
    std::string target, before;
    std::map<std::string, std::string> earlier;
    unsigned uid = 0, gid = 0;
};

// The two ways an earlier file is kept aside: a hard link, or where the file
// system has none, a copy.
struct Way
{
    const char* what;
    bool noHardLinks;
};
const Way kWays[] = {{"kept aside by a hard link", false}, {"kept aside by a copy, without hard links", true}};

TEST_F(InstallRenames, ARenameThatFailsPartWayPutsEveryEarlierFileBack)
{
    const std::string readme = target + "/vxmysql/readme.txt";
    const std::string link = target + "/link.so";
    struct Case
    {
        const char* what;
        // Makes the failure the system's own; false where it cannot.
        std::function<bool()> make;
        std::function<void()> undo;
        // Otherwise the fault injected at this file's rename.
        std::string injectAt;
        int injected;
        // What the message names, either way.
        std::string named, namedInjected;
        // Only without hard links: a file that cannot be copied.
        bool copiesOnly = false;
    } cases[] = {
        {"an immutable file", [&] { return Chattr("+i", readme); }, [&] { Chattr("-i", readme); }, readme, EPERM,
         "<" + readme + "> ne peut pas \xC3\xAAtre remplac\xC3\xA9 : ", "<" + readme + ">"},
        {"an append-only sub-directory", [&] { return Chattr("+a", target + "/vxmysql"); },
         [&] { Chattr("-a", target + "/vxmysql"); }, readme, EPERM,
         "<" + target + "/vxmysql/> est marqu\xC3\xA9 immuable ou en ajout seul", "<" + readme + ">"},
        {"a file mounted over",
         [&] {
             ziptest::WriteFile(dir / "over", "over");
             if (!PrivateMounts() || mount((dir / "over").c_str(), readme.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return false;
             if (mount(nullptr, readme.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
                 return true;
             umount(readme.c_str());
             return false;
         },
         [&] { umount(readme.c_str()); }, readme, EBUSY, "<" + readme + ">", "<" + readme + ">"},
        {"a fault at the last rename", [] { return false; }, [] {}, target + "/fresh/sub/x.so", EIO,
         "", "<" + target + "/fresh/sub/x.so> a \xC3\xA9" "chou\xC3\xA9"},
        {"a FIFO in place of a file",
         [&] { return unlink(link.c_str()) == 0 && mkfifo(link.c_str(), 0640) == 0; },
         [&] {
             unlink(link.c_str());
             symlink((dir / "outside").c_str(), link.c_str());
             SetTimes(link);
         },
         "", 0,
         "<" + link + "> ne peut pas \xC3\xAAtre remplac\xC3\xA9 : son syst\xC3\xA8me de fichiers n'admet pas de lien "
         "physique",
         "", true},
    };
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        for (const Case& c : cases) {
            if (c.copiesOnly && !way.noHardLinks)
                continue;
            SCOPED_TRACE(c.what);
            const bool real = c.make();
            // The mount shows another file at readme.txt: the state is taken
            // as the run finds it.
            const std::string start = real ? State(target) : before;
            Hook hook = [&](const std::string& path, bool back) {
                return !real && !back && path == c.injectAt ? c.injected : 0;
            };
            std::string err;
            faults.noHardLinks = way.noHardLinks;
            EXPECT_EQ(0, Run(NewVersion(), &hook, &err));
            faults.noHardLinks = false;
            EXPECT_TRUE(Has(err, real ? c.named : c.namedInjected)) << err;
            if (!real)
                EXPECT_TRUE(Has(err, "aucun fichier n'a \xC3\xA9t\xC3\xA9 install\xC3\xA9")) << err;
            // Every earlier file as it was: bytes, owner, mode, set-id bit,
            // extended attributes, ACL, times.
            EXPECT_EQ(start, State(target));
            c.undo();
            EXPECT_EQ(before, State(target));
        }
        // The same run without a fault installs the whole version.
        std::string err;
        faults.noHardLinks = way.noHardLinks;
        EXPECT_EQ(1, Run(NewVersion(), nullptr, &err)) << err;
        faults.noHardLinks = false;
        ExpectWhollyNew();
        Reset();
    }
}

TEST_F(InstallRenames, WhenPuttingBackFailsTooEveryFileIsNamedWithTheVersionItHoldsAndNoEarlierFileIsLost)
{
    const std::string sub = target + "/vxmysql";
    const std::string cfg = sub + "/empty.cfg", readme = sub + "/readme.txt", driver = target + "/vxmysql.so";
    const auto asRoot = [] { return geteuid() == 0; };
    // Another root process makes the file being replaced and the one just
    // installed immutable.
    const auto immutableFiles = [&] { return Chattr("+i", cfg) && Chattr("+i", readme); };
    const auto mutableFiles = [&] {
        Chattr("-i", cfg);
        Chattr("-i", readme);
    };
    const Hook readmeStays = [&](const std::string& path, bool back) { return back && path == readme ? EPERM : 0; };
    struct Case
    {
        const char* what;
        // Before the run: false where the case cannot be the system's own.
        std::function<bool()> prepare;
        // At the failing rename (the third, empty.cfg's), the system's own
        // failures; then undone.
        std::function<bool()> strike;
        std::function<void()> heal;
        // Otherwise the faults injected at each later step.
        Hook inject;
        // The files whose earlier version could not be put back: kept under
        // a visible name, or under their hidden one.
        std::vector<std::string> visible, hidden;
        // A visible name an earlier failure already gave.
        std::string taken;
    } cases[] = {
        {"an immutable file", asRoot, immutableFiles, mutableFiles, readmeStays, {"vxmysql/readme.txt"}, {}, ""},
        {"an immutable file whose visible name is taken", asRoot, immutableFiles, mutableFiles, readmeStays,
         {"vxmysql/readme.txt"}, {}, "vxmysql/readme.txt.before-vxsetup"},
        {"an immutable directory", asRoot, [&] { return Chattr("+i", sub); }, [&] { Chattr("-i", sub); },
         [&](const std::string& path, bool back) {
             return readmeStays(path, back) != 0 || (back && Has(path, "before-vxsetup")) ? EPERM : 0;
         },
         {}, {"vxmysql/readme.txt"}, ""},
        {"a read-only remount",
         [&] { return PrivateMounts() && mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0; },
         [&] {
             return mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         },
         [&] {
             mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT, nullptr);
             umount(target.c_str());
         },
         [&](const std::string& path, bool back) {
             return back && (path == readme || path == driver || Has(path, "before-vxsetup")) ? EROFS : 0;
         },
         {}, {"vxmysql.so", "vxmysql/readme.txt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        if (!c.taken.empty())
            ziptest::WriteFile(target + "/" + c.taken, "older still");
        const std::string takenBefore = c.taken.empty() ? "" : Describe(target + "/" + c.taken);
        const bool prepared = c.prepare();
        bool real = false;
        Hook hook = [&](const std::string& path, bool back) {
            if (!back && path == cfg) {
                real = prepared && c.strike();
                return real ? 0 : EPERM;
            }
            return real ? 0 : c.inject(path, back);
        };
        std::string err;
        EXPECT_EQ(0, Run(NewVersion(), &hook, &err));
        if (prepared)
            c.heal();

        EXPECT_TRUE(Has(err, "La mise en place du fichier <" + cfg + "> a \xC3\xA9" "chou\xC3\xA9")) << err;
        EXPECT_TRUE(Has(err, "La remise en place du fichier <" + readme + "> a \xC3\xA9" "chou\xC3\xA9 aussi")) << err;
        EXPECT_EQ("new readme", ziptest::ReadFile(readme));
        // Each earlier file that could not be put back is whole under the
        // name the message gives: bytes, owner, mode, attributes, ACL, times.
        std::map<std::string, std::string> keptAt;
        for (const std::string& name : c.visible) {
            const std::string path = PathAfter(
                err, "- nouvelle version install\xC3\xA9" "e : <" + target + "/" + name +
                         ">\r\n  \xC3\xA9tat pr\xC3\xA9" "c\xC3\xA9" "dent conserv\xC3\xA9 sous le nom <");
            const std::string expected = target + "/" + name + ".before-vxsetup";
            if (c.taken.empty())
                EXPECT_EQ(expected, path) << err;
            else
                EXPECT_EQ(expected + "-", path.substr(0, expected.size() + 1)) << err;
            EXPECT_EQ(earlier[name], Describe(path, false)) << path;
            keptAt[name] = path;
        }
        for (const std::string& name : c.hidden) {
            const std::string path = PathAfter(
                err, "- nouvelle version install\xC3\xA9" "e : <" + target + "/" + name +
                         ">\r\n  \xC3\xA9tat pr\xC3\xA9" "c\xC3\xA9" "dent conserv\xC3\xA9 sous le nom "
                         "cach\xC3\xA9 <");
            EXPECT_TRUE(Has(path, "/.vxsetup-")) << err;
            EXPECT_EQ(earlier[name], Describe(path, false)) << path;
            keptAt[name] = path;
        }
        if (!c.taken.empty())
            EXPECT_EQ(takenBefore, Describe(target + "/" + c.taken));
        // Every other file holds its earlier version, or is absent as before.
        for (const char* name : {"vxmysql.so", "vxmysql/empty.cfg", "link.so", "fresh/sub/x.so"}) {
            if (keptAt.count(name) != 0)
                continue;
            EXPECT_TRUE(Has(err, "(ou absent comme avant) : <" + target + "/" + name + ">")) << err;
            EXPECT_EQ(earlier.count(name) != 0 ? earlier[name] : "absent", Describe(target + "/" + name, false))
                << name;
        }

        // The next run installs the whole version. An earlier file left
        // under its hidden name gets a visible one, and is said; one with a
        // visible name is left alone.
        EXPECT_EQ(1, Run(NewVersion(), nullptr, &err)) << err;
        ExpectWhollyNew();
        for (const std::string& name : c.hidden) {
            const std::string visible = target + "/" + name + ".before-vxsetup";
            EXPECT_TRUE(Has(err, "Le fichier cach\xC3\xA9 <" + keptAt[name] + ">, laiss\xC3\xA9 par une installation "
                                 "interrompue ou qui a \xC3\xA9" "chou\xC3\xA9, est la seule copie d'une version "
                                 "pr\xC3\xA9" "c\xC3\xA9" "dente d'un fichier : il est conserv\xC3\xA9 sous le nom <" +
                                 visible + ">."))
                << err;
            EXPECT_EQ(earlier[name], Describe(visible, false));
        }
        EXPECT_EQ(c.hidden.size(), static_cast<size_t>(std::count(err.begin(), err.end(), '\n'))) << err;
        for (const std::string& name : c.visible)
            EXPECT_EQ(earlier[name], Describe(keptAt[name], false));
        if (!c.taken.empty())
            EXPECT_EQ(takenBefore, Describe(target + "/" + c.taken));
    }
}

TEST_F(InstallRenames, TwoRunsAtOnceNeverMixTheirVersions)
{
    // The first run pauses before its second rename; meanwhile a second
    // run, another process, installs another version into the same
    // directory.
    int secondStatus = -1;
    std::string secondErr;
    Hook hook = [&](const std::string& path, bool back) {
        if (back || !EndsWith(path, "/vxmysql/readme.txt"))
            return 0;
        ziptest::WriteFile(dir / "b.zip", ziptest::Build(NewVersion("second")));
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open((dir / "b.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            dup2(fd, STDERR_FILENO);
            CDataExtractor x(0);
            const int ok = x.bOuvre(Wide(dir / "b.zip").c_str()) &&
                           x.bInstall(Wide(target).c_str(), 0755, geteuid(), getegid(), 0640, uid, gid);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        secondStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        secondErr = ziptest::ReadFile(dir / "b.err");
        return 0;
    };
    std::string err;
    EXPECT_EQ(1, Run(NewVersion("first"), &hook, &err)) << err;
    // The second run was refused, saying why; the directory holds the first
    // run's version whole.
    EXPECT_EQ(1, secondStatus);
    EXPECT_NE(std::string::npos, secondErr.find("Une autre installation est en cours dans le r\xC3\xA9pertoire <" +
                                                target + "/>"))
        << secondErr;
    ExpectWhollyNew("first");
    // Alone, it installs its version whole.
    EXPECT_EQ(1, Run(NewVersion("second"), nullptr, &err)) << err;
    ExpectWhollyNew("second");
}

TEST_F(InstallRenames, ALockThatCannotBeTakenRefusesTheRunSayingWhy)
{
    // As a file system that keeps no such locks answers: unlocked, a second
    // run could remove this one's files mid-run.
    for (int error : {ENOLCK, EBADF, EINVAL}) {
        SCOPED_TRACE(error);
        std::string err;
        faults.flockErrno = error;
        EXPECT_EQ(0, Run(NewVersion(), nullptr, &err));
        faults.flockErrno = 0;
        EXPECT_TRUE(Has(err, "Le r\xC3\xA9pertoire <" + target + "/> ne peut pas \xC3\xAAtre verrouill\xC3\xA9 contre "
                             "une autre installation : " + std::strerror(error) + ". Installation refus\xC3\xA9" "e."))
            << err;
        EXPECT_EQ(before, State(target));
    }
}

TEST_F(InstallRenames, WhatAKilledRunLeftIsRemovedByTheNextButTheOnlyCopyOfAnEarlierFile)
{
    struct Case
    {
        const char* what;
        // Where the killed run dies: once readme.txt is written, or before
        // the rename of this file.
        const char* renaming;
        // The earlier files it leaves as their only copy.
        std::vector<std::string> only;
    } cases[] = {{"killed while writing", nullptr, {}},
                 {"killed before its first rename", "/vxmysql.so", {}},
                 {"killed between two renames", "/vxmysql/readme.txt", {"vxmysql.so"}}};
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Reset();
            faults.noHardLinks = way.noHardLinks;
            RunKilled(NewVersion("killed"), c.renaming != nullptr ? c.renaming : "/vxmysql/readme.txt",
                      c.renaming != nullptr);
            // Left behind: temporary files, and once the renames began the
            // earlier files kept aside.
            EXPECT_TRUE(Has(State(target), ".vxsetup-"));

            std::string err;
            EXPECT_EQ(1, Run(NewVersion(), nullptr, &err)) << err;
            faults.noHardLinks = false;
            ExpectWhollyNew();
            // An earlier file whose only copy the killed run left is kept
            // whole under a visible name, and said; no other is kept.
            for (const std::string& name : c.only) {
                const std::string visible = target + "/" + name + ".before-vxsetup";
                EXPECT_TRUE(Has(err, "est la seule copie d'une version pr\xC3\xA9" "c\xC3\xA9" "dente d'un fichier : il "
                                     "est conserv\xC3\xA9 sous le nom <" + visible + ">."))
                    << err;
                EXPECT_EQ(earlier[name], Describe(visible, false));
            }
            if (c.only.empty())
                EXPECT_FALSE(Has(err, "seule copie")) << err;
            EXPECT_EQ(c.only.size(), static_cast<size_t>(std::count(err.begin(), err.end(), '\n')));
            EXPECT_EQ(c.only.empty(), !Has(State(target), "before-vxsetup"));
        }
    }
}

TEST_F(InstallRenames, WhatAKilledRunLeftIsRemovedBeforeTheFreeSpaceIsCounted)
{
    // A small runtime file system: a tmpfs of 4 MiB where the test may
    // mount one, else the free-space call answers for one.
    constexpr uint64_t kSize = 4 << 20;
    const std::string small = dir / "small";
    ASSERT_EQ(0, mkdir(small.c_str(), 0755));
    const bool mounted = PrivateMounts() && mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4m,mode=0755") == 0;
    target = small + "/rt";
    MakeEarlierInstall();
    if (!mounted) {
        struct stat st;
        ASSERT_EQ(0, stat(target.c_str(), &st));
        faults.smallBytes = kSize;
        faults.smallDir = target;
        faults.smallDev = st.st_dev;
        faults.smallIno = st.st_ino;
    }
    const auto freeBytes = [&] {
        const int fd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct statvfs st{};
        fstatvfs(fd, &st);
        close(fd);
        return static_cast<uint64_t>(st.f_bfree) * st.f_frsize;
    };
    // An archive of 2.5 MiB: a run killed once every file is written leaves
    // that much behind, and too little room for the next run beside it.
    const std::string big(5 << 19, 'b');
    RunKilled(NewVersion("killed", big), "/big.so", false);
    ASSERT_LT(freeBytes(), big.size());

    std::string err;
    EXPECT_EQ(1, Run(NewVersion("new", big), nullptr, &err)) << err;
    ExpectWhollyNew();
    EXPECT_EQ(big, ziptest::ReadFile(target + "/big.so"));
    EXPECT_EQ("", err);
    if (mounted) {
        ASSERT_EQ(0, std::system(("rm -rf '" + small + "'/*").c_str()));
        EXPECT_EQ(0, umount(small.c_str()));
    }
}

TEST_F(InstallRenames, AStopSignalDuringTheRenamesIsHeldToTheirEndAndSaid)
{
    for (int signal : {SIGTERM, SIGINT}) {
        Hook hook = [&](const std::string& path, bool) {
            if (EndsWith(path, "/vxmysql/readme.txt"))
                raise(signal);
            return 0;
        };
        std::string err;
        EXPECT_EQ(1, Run(NewVersion(), &hook, &err)) << err;
        EXPECT_NE(std::string::npos, err.find(std::string("Le signal ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") +
                                              " est arriv\xC3\xA9 pendant la mise en place des fichiers"))
            << err;
        ExpectWhollyNew();
        sigset_t pending;
        sigpending(&pending);
        EXPECT_FALSE(sigismember(&pending, signal));
    }
}

}  // namespace
