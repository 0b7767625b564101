// The earlier files kept aside by a copy, where the runtime's file system
// gives no file a second name (hard link): the copy carries exactly the
// earlier file's access (owner, mode, set-id bits, ACL or none, extended
// attributes, the flags an owner may set) whatever the directory would give
// a new file; a run killed at any step of the copy leaves nothing the next
// run takes for the only copy of an earlier version; a link refused for
// another reason than the file system's is said for what it is. The lack of
// hard links is injected at link(2), a kill or a failure at a step of the
// copy through its seam; the rest is the system's own, where the file
// system under the test keeps it (a row that needs what it lacks is
// skipped, saying so).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "installer/data_extractor.h"
#include "installer/install_copy_aside.h"
#include "tests/installer/support/install_tree.h"
#include "tests/installer/support/zip_builder.h"
#include "tests/installer/support/zip_tools.h"

namespace {

// link(2) fails with this errno when set: EPERM as a file system without
// hard links (vfat) answers, EMLINK as one whose file has all the names it
// may have.
int linkErrno = 0;

}  // namespace

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    if (linkErrno != 0) {
        errno = linkErrno;
        return -1;
    }
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(dlsym(RTLD_NEXT, "linkat"));
    return real(fromDir, from, toDir, to, flags);
}

namespace {

using installtree::Describe;
using installtree::State;
using ziptest::Archive;
using ziptest::Entry;
using ziptest::Wide;

bool Has(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

bool EndsWith(const std::wstring& s, const std::string& end)
{
    return s.size() >= end.size() && std::equal(end.rbegin(), end.rend(), s.rbegin());
}

// The state without the lines of the installer's hidden names.
std::string WithoutHidden(const std::string& state)
{
    std::string out;
    for (size_t at = 0; at < state.size();) {
        const size_t end = state.find('\n', at);
        const std::string line = state.substr(at, end - at + 1);
        if (!Has(line, "/.vxsetup-"))
            out += line;
        at = end + 1;
    }
    return out;
}

// What the seam of the copy's steps does: the errno that fails a step, or a
// kill, at one step of the copy of the file whose path ends so.
struct CopyFault
{
    std::string file;
    int step = -1;
    int error = 0;  // 0: the process is killed there
};
CopyFault copyFault;

int AtCopyStep(void*, const wchar_t* path, int step)
{
    if (step != copyFault.step || !EndsWith(path, copyFault.file))
        return 0;
    if (copyFault.error == 0)
        raise(SIGKILL);
    return copyFault.error;
}

class CopyAside : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        ASSERT_FALSE(dir.Path().empty());
        target = dir / "rt";
        ziptest::WriteFile(dir / "outside", "outside");
        MakeEarlierInstall();
    }
    void TearDown() override
    {
        linkErrno = 0;
        copyFault = CopyFault();
        // A mark a row set would keep the scratch directory.
        for (const std::string& path : {target, target + "/vxmysql", target + "/vxmysql/readme.txt"})
            installtree::SetFlags(path, FS_IMMUTABLE_FL | FS_APPEND_FL, false);
    }

    // An earlier install: a set-user-id driver of 300 KiB (several blocks of
    // the copy) with an extended attribute and no ACL, a readme with an ACL
    // of its own, a link to a file outside; owners of their own where the
    // test is root, times of their own.
    void MakeEarlierInstall()
    {
        ASSERT_EQ(0, mkdir(target.c_str(), 0755));
        ASSERT_EQ(0, mkdir((target + "/vxmysql").c_str(), 0755));
        std::string driver;
        for (uint32_t i = 0; driver.size() < 300 * 1024; ++i)
            driver += std::to_string(i * 2654435761u);
        ziptest::WriteFile(target + "/vxmysql.so", driver);
        ziptest::WriteFile(target + "/vxmysql/readme.txt", "old readme");
        ASSERT_EQ(0, symlink((dir / "outside").c_str(), (target + "/link.so").c_str()));
        if (geteuid() == 0) {
            ASSERT_EQ(0, chown((target + "/vxmysql.so").c_str(), 1234, 2345));
            ASSERT_EQ(0, lchown((target + "/link.so").c_str(), 1234, 2345));
        }
        ASSERT_EQ(0, chmod((target + "/vxmysql.so").c_str(), 04750));
        ASSERT_EQ(0, chmod((target + "/vxmysql/readme.txt").c_str(), 0640));
        setxattr((target + "/vxmysql.so").c_str(), "user.origin", "earlier", 7, 0);
        using namespace installtree;
        const std::string acl =
            installtree::Acl({{kOwner, 6, kNoId}, {kUser, 4, 4321}, {kGroupOwner, 4, kNoId}, {kMask, 4, kNoId},
                              {kOther, 0, kNoId}});
        setxattr((target + "/vxmysql/readme.txt").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0);
        const timespec times[2] = {{1000000000, 123456789}, {1000000000, 987654321}};
        for (const char* name : {"vxmysql.so", "vxmysql/readme.txt", "link.so"})
            utimensat(AT_FDCWD, (target + "/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    // Back to the earlier install, whatever a row left.
    void Reset()
    {
        ASSERT_EQ(0, std::system(("rm -rf '" + target + "'").c_str()));
        MakeEarlierInstall();
    }

    // The new version, in archive order (the renames follow it): the last
    // file is new.
    static Archive NewVersion()
    {
        Archive a;
        for (const auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
                 {"vxmysql.so", "new driver"},
                 {"vxmysql/readme.txt", "new readme"},
                 {"link.so", "new link"},
                 {"fresh.so", "new fresh"}}) {
            Entry e;
            e.name = name;
            e.data = data;
            a.entries.push_back(e);
        }
        return a;
    }

    // One run on the copy road (unless linkErrno is 0), with the copy's
    // fault; with failLast its last rename fails, so that every earlier
    // file is put back from its copy. strike runs once every file is
    // written aside. Its result, its messages in *err.
    int Run(std::string* err, bool failLast, int link = EPERM, std::function<void()> strike = nullptr)
    {
        ziptest::WriteFile(dir / "a.zip", ziptest::Build(NewVersion()));
        CDataExtractor x(0);
        if (!x.bOuvre(Wide(dir / "a.zip").c_str()))
            return -1;
        x.SetAEtapeCopie(AtCopyStep, nullptr);
        static bool fail;
        fail = failLast;
        x.SetAuRenommage(
            [](void*, const wchar_t* path, bool back) {
                return fail && !back && EndsWith(path, "/fresh.so") ? EIO : 0;
            },
            nullptr);
        static std::function<void()> atLast;
        atLast = std::move(strike);
        x.SetAvantRenommage(
            [](void*, const wchar_t* path) {
                if (atLast && EndsWith(path, "/fresh.so"))
                    atLast();
            },
            nullptr);
        linkErrno = link;
        testing::internal::CaptureStderr();
        const int result = x.bInstall(Wide(target).c_str(), 0755, geteuid(), getegid(), 0640, geteuid(), getegid());
        *err = testing::internal::GetCapturedStderr();
        linkErrno = 0;
        atLast = nullptr;
        return result;
    }

    // A run on the copy road in another process, killed outright at that
    // step of the copy of that file.
    void RunKilled(const std::string& file, int step)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            copyFault = {file, step, 0};
            std::string err;
            Run(&err, false);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at step " << step;
    }

    ziptest::ScratchDir dir;
    std::string target;
};

TEST_F(CopyAside, ACopyKilledAtAnyStepIsNeverTakenForTheOnlyCopyOfAnEarlierFile)
{
    const std::string before = State(target);
    struct Row
    {
        const char* file;
        std::vector<int> steps;
    } rows[] = {
        {"/vxmysql.so",
         {ETAPE_COPIE_CREATION, ETAPE_COPIE_MARQUES, ETAPE_COPIE_OCTETS, ETAPE_COPIE_PROPRIETAIRE, ETAPE_COPIE_MODE,
          ETAPE_COPIE_ATTRIBUTS, ETAPE_COPIE_TEMPS, ETAPE_COPIE_DISQUE, ETAPE_COPIE_NOM}},
        {"/link.so", {ETAPE_COPIE_CREATION, ETAPE_COPIE_PROPRIETAIRE, ETAPE_COPIE_TEMPS, ETAPE_COPIE_NOM}},
    };
    for (const Row& row : rows) {
        for (int step : row.steps) {
            SCOPED_TRACE(std::string(row.file) + " killed at step " + std::to_string(step));
            Reset();
            RunKilled(row.file, step);
            // Killed before any rename: every earlier file whole at its name.
            EXPECT_EQ(before, WithoutHidden(State(target)));
            // The next run on the same road puts every earlier file back
            // from its copy once its last rename fails: what the killed run
            // left is gone, and nothing was kept under a visible name.
            std::string err;
            EXPECT_EQ(0, Run(&err, true));
            EXPECT_TRUE(Has(err, "remis dans leur \xC3\xA9tat pr\xC3\xA9" "c\xC3\xA9" "dent")) << err;
            EXPECT_FALSE(Has(err, "seule copie")) << err;
            EXPECT_EQ(before, State(target));
        }
    }
}

// A runtime directory or earlier file set up so: "" or why the file system
// under the test cannot show the case.
struct AccessRow
{
    const char* name;
    std::function<std::string(const std::string& target)> make;
};

void PrintTo(const AccessRow& row, std::ostream* os)
{
    *os << row.name;
}

class CopyAsideAccess : public CopyAside, public ::testing::WithParamInterface<AccessRow>
{
};

TEST_P(CopyAsideAccess, TheCopyPutBackCarriesExactlyTheEarlierFilesAccess)
{
    const std::string cannot = GetParam().make(target);
    if (!cannot.empty())
        GTEST_SKIP() << cannot << " (" << dir.Path() << ")";
    const std::string before = State(target);
    std::string err;
    EXPECT_EQ(0, Run(&err, true));
    EXPECT_TRUE(Has(err, "remis dans leur \xC3\xA9tat pr\xC3\xA9" "c\xC3\xA9" "dent")) << err;
    // Each earlier file as it was: no ACL where it had none, its own where
    // it had one, its flags and no others.
    EXPECT_EQ(before, State(target));
}

// Whether a file made in the directory takes these flags from it.
bool PassesOn(const std::string& directory, unsigned flags)
{
    const std::string probe = directory + "/probe";
    ziptest::WriteFile(probe, "");
    const long got = installtree::Flags(probe);
    unlink(probe.c_str());
    return got >= 0 && (static_cast<unsigned long>(got) & flags) == flags;
}

const AccessRow kAccessRows[] = {
    {"DefaultAclOnTheDirectory",
     [](const std::string& target) {
         // Another user given every right on what is made there.
         using namespace installtree;
         const std::string acl = installtree::Acl({{kOwner, 7, kNoId}, {kUser, 7, 1000}, {kGroupOwner, 5, kNoId},
                                                   {kMask, 7, kNoId}, {kOther, 5, kNoId}});
         for (const std::string& d : {target, target + "/vxmysql"})
             if (setxattr(d.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
                 return std::string("the file system keeps no default ACL: ") + std::strerror(errno);
         return std::string();
     }},
    {"FlagsOfTheEarlierFiles",
     [](const std::string& target) {
         for (const char* name : {"/vxmysql.so", "/vxmysql/readme.txt"})
             if (!installtree::SetFlags(target + name, FS_NODUMP_FL | FS_NOATIME_FL, true))
                 return std::string("the file system keeps no nodump or noatime flag");
         return std::string();
     }},
    {"FlagsTheDirectoryPassesOn",
     [](const std::string& target) {
         for (const std::string& d : {target, target + "/vxmysql"})
             if (!installtree::SetFlags(d, FS_NODUMP_FL | FS_NOATIME_FL, true) ||
                 !PassesOn(d, FS_NODUMP_FL | FS_NOATIME_FL))
                 return std::string("the file system passes no flag from a directory to its new files");
         return std::string();
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, CopyAsideAccess, ::testing::ValuesIn(kAccessRows),
                         [](const ::testing::TestParamInfo<AccessRow>& info) { return info.param.name; });

// A link refused, and what the message must say of it.
struct RefusalRow
{
    const char* name;
    // The link's errno as injected; 0: the system's own.
    int link;
    // Run once every file is written aside (the system's own refusal);
    // false where the file system keeps no such mark.
    std::function<bool(const std::string& target)> strike;
    // The fault of the copy made instead.
    int copyStep, copyError;
    // The message's reason (then the copy's failure, when it has one).
    const char* expected;
};

void PrintTo(const RefusalRow& row, std::ostream* os)
{
    *os << row.name;
}

class CopyAsideRefusal : public CopyAside, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(CopyAsideRefusal, ALinkRefusedIsSaidForWhatItIs)
{
    const RefusalRow& row = GetParam();
    const std::string readme = target + "/vxmysql/readme.txt";
    if (row.strike && !installtree::SetFlags(readme, FS_IMMUTABLE_FL, true))
        GTEST_SKIP() << "the file system keeps no immutable flag (" << dir.Path() << ")";
    installtree::SetFlags(readme, FS_IMMUTABLE_FL, false);
    const std::string before = State(target);
    copyFault = {"/vxmysql/readme.txt", row.copyStep, row.copyError};
    bool struck = false;
    std::string err;
    EXPECT_EQ(0, Run(&err, false, row.link, [&] { struck = row.strike && row.strike(target); }));
    ASSERT_EQ(static_cast<bool>(row.strike), struck);
    // The copy's failure closes the message's reason.
    const std::string expected =
        std::string(row.expected) + (row.copyError != 0 ? std::string(std::strerror(row.copyError)) + "." : "");
    EXPECT_TRUE(Has(err, expected + " Aucun fichier n'a \xC3\xA9t\xC3\xA9 install\xC3\xA9.") ||
                Has(err, expected + " Installation refus\xC3\xA9" "e."))
        << err;
    if (row.link == 0 || row.copyError == 0)
        EXPECT_FALSE(Has(err, "lien physique")) << err;
    for (const std::string& path : {target + "/vxmysql", readme})
        installtree::SetFlags(path, FS_IMMUTABLE_FL, false);
    // Nothing renamed: every earlier file as it was.
    EXPECT_EQ(before, WithoutHidden(State(target)));
    copyFault = CopyFault();
    EXPECT_EQ(1, Run(&err, false, 0)) << err;
    EXPECT_FALSE(Has(State(target), "/.vxsetup-"));
}

const RefusalRow kRefusalRows[] = {
    {"DirectoryMadeImmutableDuringTheRun", 0,
     [](const std::string& target) { return installtree::SetFlags(target + "/vxmysql", FS_IMMUTABLE_FL, true); },
     -1, 0, "est marqu\xC3\xA9 immuable ou en ajout seul : aucun fichier ne peut y \xC3\xAAtre remplac\xC3\xA9."},
    {"DirectoryMadeImmutableWithoutHardLinks", EPERM,
     [](const std::string& target) { return installtree::SetFlags(target + "/vxmysql", FS_IMMUTABLE_FL, true); },
     -1, 0, "est marqu\xC3\xA9 immuable ou en ajout seul : aucun fichier ne peut y \xC3\xAAtre remplac\xC3\xA9."},
    {"FileMadeImmutableWithoutHardLinks", EPERM,
     [](const std::string& target) {
         return installtree::SetFlags(target + "/vxmysql/readme.txt", FS_IMMUTABLE_FL, true);
     },
     -1, 0, "ne peut pas \xC3\xAAtre remplac\xC3\xA9 : il est marqu\xC3\xA9 immuable ou en ajout seul."},
    {"FileWithAllTheNamesItMayHave", EMLINK, nullptr, ETAPE_COPIE_OCTETS, ENOSPC,
     "ne peut pas \xC3\xAAtre remplac\xC3\xA9 : il a d\xC3\xA9j\xC3\xA0 autant de noms (liens physiques) que son "
     "syst\xC3\xA8me de fichiers en admet, et sa copie a \xC3\xA9" "chou\xC3\xA9 : "},
    {"FileSystemWithoutHardLinks", EPERM, nullptr, ETAPE_COPIE_OCTETS, ENOSPC,
     "ne peut pas \xC3\xAAtre remplac\xC3\xA9 : son syst\xC3\xA8me de fichiers n'admet pas de lien physique pour le "
     "garder de c\xC3\xB4t\xC3\xA9, et sa copie a \xC3\xA9" "chou\xC3\xA9 : "},
};

INSTANTIATE_TEST_SUITE_P(Rows, CopyAsideRefusal, ::testing::ValuesIn(kRefusalRows),
                         [](const ::testing::TestParamInfo<RefusalRow>& info) { return info.param.name; });

}  // namespace
