// The installation's last step, the renames onto the final names, where an
// earlier install stands: a rename that fails part-way puts every earlier
// file back (or, when even that fails, says which file holds which
// version), two runs at once never mix their versions, what a killed run
// left is removed by the next, and a stop signal that comes during the
// renames is said. Where the test may (root, a file system that keeps the
// marks) the failures are the system's own: an immutable file, an
// append-only sub-directory, a file mounted over; otherwise a fault is
// injected at the rename.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "installer/data_extractor.h"
#include "tests/installer/support/zip_builder.h"
#include "tests/installer/support/zip_tools.h"

namespace {

using ziptest::Archive;
using ziptest::Entry;
using ziptest::Wide;

// What the seam is asked, with the final path (narrow) and whether the
// rename puts an earlier file back; an errno value fails it.
using Hook = std::function<int(const std::string& path, bool back)>;

int CallHook(void* p, const wchar_t* path, bool back)
{
    std::string narrow;
    for (const wchar_t* q = path; *q != 0; ++q)
        narrow += static_cast<char>(*q);  // the test's paths are ASCII
    return (*static_cast<Hook*>(p))(narrow, back);
}

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Every path below a directory with its kind, owner, mode, size, link count
// and link target, then each file's digest: a whole tree to compare.
std::string State(const std::string& dir)
{
    return ziptest::Output("cd '" + dir + "' && find . -printf '%p %y %U:%G %m %s %n %l\\n' | sort && "
                           "find . -type f -exec md5sum {} + | sort");
}

// chattr where the test may use it: root, on a file system that keeps the
// marks (tmpfs, for one, may not).
bool Chattr(const std::string& flags, const std::string& path)
{
    return geteuid() == 0 && std::system(("chattr " + flags + " '" + path + "' 2>/dev/null").c_str()) == 0;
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
        // An earlier install: files of several owners and modes, a link
        // to a file outside, one file the archive does not name.
        ziptest::WriteFile(dir / "outside", "outside");
        ASSERT_EQ(0, std::system(("mkdir -p '" + target + "/vxmysql' && cd '" + target +
                                  "' && printf 'old driver' > vxmysql.so && printf 'old readme' > vxmysql/readme.txt"
                                  " && printf 'kept cfg' > vxmysql/empty.cfg && printf mine > other.txt && ln -s '" +
                                  dir.Path() + "/outside' link.so && chmod 0750 vxmysql.so && chmod 0604 "
                                  "vxmysql/readme.txt && chmod 0640 vxmysql/empty.cfg")
                                     .c_str()));
        if (geteuid() == 0) {
            ASSERT_EQ(0, chown((target + "/vxmysql.so").c_str(), 1234, 2345));
            ASSERT_EQ(0, chown((target + "/vxmysql/readme.txt").c_str(), 4321, 5432));
        }
        before = State(target);
    }
    void TearDown() override
    {
        // An immutable or append-only mark left by a failed check would keep
        // the scratch directory.
        if (geteuid() == 0)
            std::system(("chattr -R -i -a '" + dir.Path() + "' 2>/dev/null").c_str());
    }

    // The new version, in archive order: the renames follow it.
    static Archive NewVersion(const std::string& tag = "new")
    {
        Archive a;
        for (const auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
                 {"vxmysql.so", tag + " driver"},
                 {"vxmysql/readme.txt", tag + " readme"},
                 {"vxmysql/empty.cfg", ""},
                 {"link.so", tag + " link"},
                 {"fresh/sub/x.so", tag + " x"}}) {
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
        EXPECT_EQ(std::string::npos, State(target).find(".vxsetup-"));
    }

    ziptest::ScratchDir dir;
    std::string target, before;
    unsigned uid = 0, gid = 0;
};

TEST_F(InstallRenames, ARenameThatFailsPartWayPutsEveryEarlierFileBack)
{
    const std::string readme = target + "/vxmysql/readme.txt";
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
    } cases[] = {
        {"an immutable file", [&] { return Chattr("+i", readme); }, [&] { Chattr("-i", readme); }, readme, EPERM,
         "<" + readme + "> ne peut pas \xC3\xAAtre remplac\xC3\xA9", "<" + readme + ">"},
        {"an append-only sub-directory", [&] { return Chattr("+a", target + "/vxmysql"); },
         [&] { Chattr("-a", target + "/vxmysql"); }, readme, EPERM,
         "<" + target + "/vxmysql/> est marqu\xC3\xA9 immuable ou en ajout seul", "<" + readme + ">"},
        {"a file mounted over",
         [&] {
             ziptest::WriteFile(dir / "over", "over");
             if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount((dir / "over").c_str(), readme.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return false;
             if (mount(nullptr, readme.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
                 return true;
             umount(readme.c_str());
             return false;
         },
         [&] { umount(readme.c_str()); }, readme, EBUSY, "<" + readme + ">", "<" + readme + ">"},
        {"a fault at the last rename", [] { return false; }, [] {}, target + "/fresh/sub/x.so", EIO,
         "", "<" + target + "/fresh/sub/x.so> a \xC3\xA9" "chou\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool real = c.make();
        // The mount shows another file at readme.txt: the state is taken as
        // the run finds it.
        const std::string start = real ? State(target) : before;
        Hook hook = [&](const std::string& path, bool back) {
            return !real && !back && path == c.injectAt ? c.injected : 0;
        };
        std::string err;
        EXPECT_EQ(0, Run(NewVersion(), &hook, &err));
        EXPECT_NE(std::string::npos, err.find(real ? c.named : c.namedInjected)) << err;
        if (!real)
            EXPECT_NE(std::string::npos, err.find("aucun fichier n'a \xC3\xA9t\xC3\xA9 install\xC3\xA9")) << err;
        EXPECT_EQ(start, State(target));
        c.undo();
        EXPECT_EQ(before, State(target));
    }
    // The same run without a fault installs the whole version.
    std::string err;
    EXPECT_EQ(1, Run(NewVersion(), nullptr, &err)) << err;
    ExpectWhollyNew();
}

TEST_F(InstallRenames, WhenPuttingBackFailsTooEveryFileIsNamedWithTheVersionItHolds)
{
    const std::string driver = target + "/vxmysql.so";
    bool real = false;
    // The last rename fails; by then the new driver is in place, and
    // cannot be replaced by the earlier one again.
    Hook hook = [&](const std::string& path, bool back) {
        if (!back && EndsWith(path, "/fresh/sub/x.so")) {
            real = Chattr("+i", driver);
            return EIO;
        }
        return !real && back && path == driver ? EPERM : 0;
    };
    std::string err;
    EXPECT_EQ(0, Run(NewVersion(), &hook, &err));
    Chattr("-i", driver);
    EXPECT_NE(std::string::npos, err.find("La mise en place du fichier <" + target + "/fresh/sub/x.so> a \xC3\xA9"
                                          "chou\xC3\xA9"))
        << err;
    EXPECT_NE(std::string::npos, err.find("La remise en place du fichier <" + driver + "> a \xC3\xA9" "chou\xC3\xA9"
                                          " aussi"))
        << err;
    EXPECT_NE(std::string::npos, err.find("- nouvelle version install\xC3\xA9" "e : <" + driver + ">")) << err;
    for (const char* name : {"/vxmysql/readme.txt", "/vxmysql/empty.cfg", "/link.so", "/fresh/sub/x.so"})
        EXPECT_NE(std::string::npos, err.find("(ou absent comme avant) : <" + target + name + ">")) << err;

    // The driver is the new one, whole, with the model's owner and mode;
    // every other file is as it was, and no temporary name stays.
    EXPECT_EQ("new driver", ziptest::ReadFile(driver));
    struct stat st;
    ASSERT_EQ(0, lstat(driver.c_str(), &st));
    EXPECT_EQ(uid, st.st_uid);
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(1u, st.st_nlink);
    const auto withoutDriver = [](const std::string& state) {
        std::string out;
        size_t at = 0;
        while (at < state.size()) {
            const size_t end = state.find('\n', at);
            const std::string line = state.substr(at, end - at + 1);
            if (line.find("vxmysql.so") == std::string::npos)
                out += line;
            at = end == std::string::npos ? state.size() : end + 1;
        }
        return out;
    };
    EXPECT_EQ(withoutDriver(before), withoutDriver(State(target)));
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

TEST_F(InstallRenames, WhatAKilledRunLeftIsRemovedByTheNext)
{
    struct Case
    {
        const char* what;
        // Where the killed run dies: once its second file is written, or
        // before its second rename.
        bool atRename;
    } cases[] = {{"killed while writing", false}, {"killed between two renames", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ziptest::WriteFile(dir / "k.zip", ziptest::Build(NewVersion("killed")));
        const pid_t pid = fork();
        if (pid == 0) {
            CDataExtractor x(0);
            if (!x.bOuvre(Wide(dir / "k.zip").c_str()))
                _exit(3);
            static Hook kill = [](const std::string& path, bool) {
                if (EndsWith(path, "/vxmysql/readme.txt"))
                    raise(SIGKILL);
                return 0;
            };
            if (c.atRename)
                x.SetAuRenommage(CallHook, &kill);
            else
                x.SetAvantRenommage(
                    [](void*, const wchar_t* path) {
                        if (std::wcsstr(path, L"readme.txt") != nullptr)
                            raise(SIGKILL);
                    },
                    nullptr);
            x.bInstall(Wide(target).c_str(), 0755, geteuid(), getegid(), 0640, uid, gid);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Left behind: temporary files, and for the second an earlier
        // file's second name (a hard link of it).
        EXPECT_NE(std::string::npos, State(target).find(".vxsetup-"));

        std::string err;
        EXPECT_EQ(1, Run(NewVersion(), nullptr, &err)) << err;
        ExpectWhollyNew();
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
