// The installer program end to end: the built vxmysqlsetup copied into a
// scratch directory beside a generated archive, run as root inside a private
// mount namespace where a copy of /etc holding the runtime's configuration
// is mounted over /etc, so the machine's own directories are never touched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "installer/install_program.h"
#include "tests/installer/support/zip_tools.h"

namespace {

std::string ProgramPath()
{
    char buf[PATH_MAX] = {};
    // /proc/self/exe gives this test binary's path without a terminating NUL, hence the explicit
    // length n. If readlink fails, self is empty, rfind returns npos, substr keeps the empty
    // string, and the result is "/../installer/vxmysqlsetup".
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self(buf, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.rfind('/')) + "/../installer/vxmysqlsetup";
}

// Every path below a directory with its kind, owner, mode, size and
// content digest, to show a victim untouched.
std::string Tree(const std::string& path)
{
    // For each path, find prints its name, type, numeric owner and group, octal mode, size and
    // link count. md5sum then adds a digest of each regular file. Two equal results mean nothing
    // was added, removed, re-owned, re-moded, relinked or rewritten.
    return ziptest::Output("cd '" + path + "' && find . -printf '%p %y %U:%G %m %s %n\\n' | sort && "
                           "find . -type f -exec md5sum {} + | sort");
}

struct Outcome
{
    // status stays -1 when the shell did not exit normally, for example when it was killed by a
    // signal.
    int status = -1;
    std::string err, out;
};

class SetupProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A run needs root and a new mount namespace. Where either is missing, every test of this
        // fixture is skipped.
        if (geteuid() != 0 || std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
            GTEST_SKIP() << "needs root and a mount namespace";
        prog = dir / "prog";
        bin = dir / "bin";
        // cp -a keeps owners and modes, so the copied /etc passes the same ownership checks as the
        // real one.
        ASSERT_EQ(0, std::system(("mkdir -p '" + prog + "' '" + bin + "' && cp '" + ProgramPath() + "' '" + prog +
                                  "/vxmysqlsetup' && cp -a /etc '" + dir.Path() + "/etc'")
                                     .c_str()));
        ziptest::WriteFile(bin + "/vx200vm64.so", "vm");
        // The installed files are expected to receive this owner 1234:2345 and mode 0750.
        ASSERT_EQ(0, chown((bin + "/vx200vm64.so").c_str(), 1234, 2345));
        ASSERT_EQ(0, chmod((bin + "/vx200vm64.so").c_str(), 0750));
        // The section and key are written in mixed or lower case here, while other tests write
        // BINPATH under [DEFAULT]. The installer is expected to find the key either way.
        Config("[Default]\nbinpath=" + bin + "\n");
        Zip({{"drv/vxmysql.so", "driver bytes"}, {"readme.txt", "hello"}});
    }
    void Config(const std::string& text)
    {
        // The file is written under the scratch copy of /etc. Start mounts that copy over /etc, so
        // the installer reads the file at its usual path.
        std::system(("mkdir -p '" + dir.Path() + "/etc/Tarvok/MORVAT/20.0'").c_str());
        ziptest::WriteFile(dir.Path() + "/etc/Tarvok/MORVAT/20.0/MORVAT.conf", text);
    }
    // Python's bytes literal of the text.
    static std::string PyBytes(const std::string& text)
    {
        // Every byte becomes a \xHH escape, so quotes, backslashes and bytes that are not UTF-8
        // reach Python unchanged. For example, "a'" becomes b'\x61\x27'.
        std::string out = "b'";
        for (unsigned char c : text) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
        return out + "'";
    }
    // Entries written with Python's zipfile, names as given (UTF-8).
    void Zip(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& where = "")
    {
        // Given a ZipInfo, writestr uses that object's own method, stored by default, not the
        // ZIP_DEFLATED passed to ZipFile. Entry data therefore appear verbatim in the archive
        // file.
        std::string py = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n";
        for (const auto& [name, data] : entries)
            py += "z.writestr(zipfile.ZipInfo(" + PyBytes(name) + ".decode('utf-8')), " + PyBytes(data) + ")\n";
        py += "z.close()\n";
        ziptest::WriteFile(dir / "mk.py", py);
        // An empty where means the program directory, beside the installer copy, where the
        // installer looks for its archive.
        const std::string target = (where.empty() ? prog : where) + "/mysql_install.zip";
        ASSERT_EQ(0, std::system(("python3 '" + (dir / "mk.py") + "' '" + target + "'").c_str()));
    }
    Outcome Start(const std::string& as = "", const std::string& program = "")
    {
        const std::string p = program.empty() ? prog + "/vxmysqlsetup" : program;
        // Inside the new namespace, sh receives the etc copy as $0 and the program as $1. It
        // bind-mounts the copy over /etc, then execs the optional wrapper in as, which runs the
        // program. The mount ends with the namespace, and output and error go to files read back
        // below.
        const std::string cmd = "unshare --mount --propagation private sh -c 'mount --bind \"$0\" /etc && exec " +
                                as + " \"$1\"' '" + dir.Path() + "/etc' '" + p + "' >'" + (dir / "out") + "' 2>'" +
                                (dir / "err") + "'";
        Outcome r;
        const int w = std::system(cmd.c_str());
        // The installer's failures show up here as 255.
        r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
        r.err = ziptest::ReadFile(dir / "err");
        r.out = ziptest::ReadFile(dir / "out");
        return r;
    }

    // A shell command run by the local attacker: an unprivileged user.
    bool Attacker(const std::string& command)
    {
        // The command runs under sh as user and group 65534 with no supplementary groups, and
        // success means exit status 0. Because the command is wrapped in single quotes, it must
        // not contain one itself.
        return std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'").c_str()) ==
               0;
    }
    // A root directory holding a model, where root's files must never land.
    std::string Victim()
    {
        // This root-made directory holds a file named like the model and a set-user-id file. Its
        // Tree is compared before and after runs. mkdir's result is ignored, so a second call
        // reuses the directory.
        const std::string victim = dir / "victim";
        mkdir(victim.c_str(), 0755);
        ziptest::WriteFile(victim + "/vx200vm64.so", "root's own");
        ziptest::WriteFile(victim + "/passwd", "root:x:0:0");
        chmod((victim + "/passwd").c_str(), 04755);
        return victim;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    ziptest::ScratchDir dir;
    std::string prog, bin;
};

TEST_F(SetupProgram, InstallsTheArchiveWithTheLibrarysOwnerAndMode)
{
    const Outcome r = Start();
    EXPECT_EQ(0, r.status) << r.err;
    // On success the only output is the completion message on standard error, and standard output
    // stays empty.
    EXPECT_EQ("L'installation est termin\xC3\xA9" "e.\n\n", r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("driver bytes", ziptest::ReadFile(bin + "/drv/vxmysql.so"));
    struct stat st;
    ASSERT_EQ(0, lstat((bin + "/drv/vxmysql.so").c_str(), &st));
    // The installed file takes the model library's owner, group and mode.
    EXPECT_EQ(1234u, st.st_uid);
    EXPECT_EQ(2345u, st.st_gid);
    EXPECT_EQ(0750u, st.st_mode & 07777);
    ASSERT_EQ(0, lstat((bin + "/drv").c_str(), &st));
    // The directory created for the file gets 0755, not the model's 0750.
    EXPECT_EQ(0755u, st.st_mode & 07777);
    // The real configuration directory was never touched.
    EXPECT_NE(0, access("/etc/Tarvok/MORVAT/20.0/MORVAT.conf", F_OK));
}

TEST_F(SetupProgram, EachFailureEndsWith255AndItsMessages)
{
    struct Case
    {
        const char* what;
        std::string config;       // empty: keep
        bool removeLibrary, removeArchive, junkArchive, hostile;
        const char* expected;     // part of the message
    } cases[] = {
        {"no key", "[DEFAULT]\nOTHER=1\n", false, false, false, false, "BINPATH"},
        {"empty key", "[DEFAULT]\nBINPATH=\n", false, false, false, false, "BINPATH"},
        {"no library", "", true, false, false, false, "<vx200vm64.so>"},
        {"no archive", "", false, true, false, false, "mysql_install.zip>"},
        {"not a zip", "", false, false, true, false, "ZIP"},
        {"hostile name", "", false, false, false, true, "refus"},
    };
    // Each row changes one thing in the working set-up. The hostile row's archive holds
    // "../escaped" after "ok.so".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.config.empty())
            Config(c.config);
        if (c.removeLibrary)
            unlink((bin + "/vx200vm64.so").c_str());
        if (c.removeArchive)
            unlink((prog + "/mysql_install.zip").c_str());
        if (c.junkArchive)
            ziptest::WriteFile(prog + "/mysql_install.zip", "this is no archive");
        if (c.hostile)
            Zip({{"ok.so", "x"}, {"../escaped", "evil"}});
        const Outcome r = Start();
        EXPECT_EQ(255, r.status);
        EXPECT_NE(std::string::npos, r.err.find(c.expected)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("L'installation a \xC3\xA9" "chou\xC3\xA9.\n\n")) << r.err;
        // Neither "../escaped" nor "ok.so", the entry before it, was written, so names are checked
        // before any file is.
        EXPECT_NE(0, access((dir / "escaped").c_str(), F_OK));
        EXPECT_NE(0, access((bin + "/ok.so").c_str(), F_OK));
        // Back to a working set-up for the next case.
        Config("[Default]\nbinpath=" + bin + "\n");
        ziptest::WriteFile(bin + "/vx200vm64.so", "vm");
        Zip({{"drv/vxmysql.so", "driver bytes"}});
    }
}

TEST_F(SetupProgram, PlantedLinksAtFilesAreReplacedAndTheirTargetsUntouched)
{
    const std::string outside = dir / "outside";
    ziptest::WriteFile(outside, "secret");
    ASSERT_EQ(0, chmod(outside.c_str(), 0600));
    ASSERT_EQ(0, mkdir((bin + "/drv").c_str(), 0755));
    ASSERT_EQ(0, symlink(outside.c_str(), (bin + "/drv/vxmysql.so").c_str()));
    // A link is also planted at the empty entry's target. An empty entry otherwise leaves an
    // existing target's content as it is, yet the link must still be replaced.
    ASSERT_EQ(0, symlink(outside.c_str(), (bin + "/empty.cfg").c_str()));
    Zip({{"drv/vxmysql.so", "driver bytes"}, {"empty.cfg", ""}});
    const Outcome r = Start();
    EXPECT_EQ(0, r.status) << r.err;
    struct stat st;
    ASSERT_EQ(0, lstat(outside.c_str(), &st));
    EXPECT_EQ("secret", ziptest::ReadFile(outside));
    // The link target keeps its content, root owner and 0600 mode, which shows the installer wrote
    // through neither link.
    EXPECT_EQ(0u, st.st_uid);
    EXPECT_EQ(0600u, st.st_mode & 07777);
    // Each link was replaced by a regular file owned by the model's owner.
    for (const char* name : {"/drv/vxmysql.so", "/empty.cfg"}) {
        ASSERT_EQ(0, lstat((bin + name).c_str(), &st)) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(1234u, st.st_uid) << name;
    }
    EXPECT_EQ("driver bytes", ziptest::ReadFile(bin + "/drv/vxmysql.so"));
    EXPECT_EQ("", ziptest::ReadFile(bin + "/empty.cfg"));
}

TEST_F(SetupProgram, LinkAtASubDirectoryStopsTheInstallAndNamesIt)
{
    const std::string outside = dir / "outside";
    ASSERT_EQ(0, mkdir(outside.c_str(), 0700));
    // bin/drv is a link to a 0700 directory, where drv/vxmysql.so would land if the link were
    // followed.
    ASSERT_EQ(0, symlink(outside.c_str(), (bin + "/drv").c_str()));
    const Outcome r = Start();
    EXPECT_EQ(255, r.status);
    EXPECT_NE(std::string::npos, r.err.find("drv")) << r.err;
    EXPECT_NE(0, access((outside + "/vxmysql.so").c_str(), F_OK));
    struct stat st;
    ASSERT_EQ(0, lstat(outside.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
}

TEST_F(SetupProgram, DataThatFailsItsCrcLeavesTheOldFile)
{
    ASSERT_EQ(0, mkdir((bin + "/drv").c_str(), 0755));
    ziptest::WriteFile(bin + "/drv/vxmysql.so", "old driver");
    // Entries are stored: change the data, keep its recorded CRC.
    std::string archive = ziptest::ReadFile(prog + "/mysql_install.zip");
    const size_t at = archive.find("driver bytes");
    ASSERT_NE(std::string::npos, at);
    archive.replace(at, 12, "driver BYTES");
    ziptest::WriteFile(prog + "/mysql_install.zip", archive);
    const Outcome r = Start();
    EXPECT_EQ(255, r.status);
    // The old file survives, and readme.txt, the later entry, is not installed either.
    EXPECT_EQ("old driver", ziptest::ReadFile(bin + "/drv/vxmysql.so"));
    EXPECT_NE(0, access((bin + "/readme.txt").c_str(), F_OK));
    // The entry and the reason are named.
    EXPECT_TRUE(Has(r.err, "vxmysql.so> de l'archive ne correspond pas \xC3\xA0 son CRC")) << r.err;
}

TEST_F(SetupProgram, AFileThatCannotBeReplacedOrAnotherRunLeavesTheDirectoryAsItWas)
{
    ASSERT_EQ(0, mkdir((bin + "/drv").c_str(), 0755));
    ziptest::WriteFile(bin + "/drv/vxmysql.so", "old driver");
    ziptest::WriteFile(bin + "/readme.txt", "old readme");
    // readme.txt gets an owner of its own, so Tree would show it if the file were recreated rather
    // than restored.
    ASSERT_EQ(0, chown((bin + "/readme.txt").c_str(), 4321, 5432));
    const std::string readme = bin + "/readme.txt";
    struct Case
    {
        const char* what;
        std::string prepare, undo;  // run as root around the installer
        std::string as;             // what the installer is started under
        std::string expected;
    } cases[] = {
        // The archive's second file: the first is renamed before it.
        {"an immutable file", "chattr +i '" + readme + "' 2>/dev/null", "chattr -i '" + readme + "'", "",
         "Le fichier <" + readme + "> ne peut pas \xC3\xAAtre remplac\xC3\xA9 : "},
        // flock(1) holds the directory's lock while the installer runs.
        {"another run holding the directory", "command -v flock >/dev/null", "true", "flock -n '" + bin + "'",
         "Une autre installation est en cours dans le r\xC3\xA9pertoire <" + bin + "/>"},
    };
    // chattr +i fails on file systems without that attribute, and flock may be absent; such rows
    // are skipped with a note. In the first row, drv/vxmysql.so is already renamed into place when
    // readme.txt fails. The tree must still match the snapshot, so that rename has to be undone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::system(c.prepare.c_str()) != 0) {
            std::printf("skipped row \"%s\": not on this file system or machine\n", c.what);
            continue;
        }
        const std::string before = Tree(bin);
        // In the second row the installer runs under flock -n on the binary directory, which holds
        // that lock for the whole run.
        const Outcome r = Start(c.as);
        // undo runs before the checks, so an immutable readme.txt does not outlive a failed
        // expectation.
        std::system(c.undo.c_str());
        EXPECT_EQ(255, r.status);
        EXPECT_TRUE(Has(r.err, c.expected)) << r.err;
        EXPECT_TRUE(Has(r.err, "L'installation a \xC3\xA9" "chou\xC3\xA9.\n\n")) << r.err;
        EXPECT_EQ(before, Tree(bin));
    }
}

TEST_F(SetupProgram, WhatAKilledRunLeftIsRemovedBeforeTheFreeSpaceIsCounted)
{
    // A runtime file system of 4 MiB, 2.5 MiB of it taken by the temporary
    // file of a run killed before its renames: the archive fits only once
    // that is gone.
    const std::string small = dir / "small";
    ASSERT_EQ(0, mkdir(small.c_str(), 0755));
    // This process gets its own mount namespace and makes every mount private, so the tmpfs stays
    // invisible outside it. Start's namespace is copied from this one and still sees the tmpfs.
    ASSERT_EQ(0, unshare(CLONE_NEWNS));
    ASSERT_EQ(0, mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr));
    ASSERT_EQ(0, mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4m,mode=0755"));
    bin = small + "/bin";
    ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
    ziptest::WriteFile(bin + "/vx200vm64.so", "vm");
    ASSERT_EQ(0, chown((bin + "/vx200vm64.so").c_str(), 1234, 2345));
    Config("[Default]\nbinpath=" + bin + "\n");
    // 5 << 19 is 2621440 bytes, or 2.5 MiB. The leftover and the new driver together need 5 MiB,
    // more than the 4 MiB file system, so the install fits only once the leftover is removed.
    const std::string driver(5 << 19, 'd');
    // The leftover is named ".vxsetup-" followed by 16 hexadecimal digits.
    ziptest::WriteFile(bin + "/.vxsetup-0123456789abcdef", std::string(5 << 19, 'k'));
    Zip({{"drv/vxmysql.so", driver}, {"readme.txt", "hello"}});
    const Outcome r = Start();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("L'installation est termin\xC3\xA9" "e.\n\n", r.err);
    EXPECT_TRUE(driver == ziptest::ReadFile(bin + "/drv/vxmysql.so"));
    // No name beginning ".vxsetup-" remains anywhere in the tree.
    EXPECT_FALSE(Has(Tree(bin), ".vxsetup-"));
    // Once emptied and unmounted, the mount point is again an ordinary empty directory.
    ASSERT_EQ(0, std::system(("rm -rf '" + small + "'/*").c_str()));
    EXPECT_EQ(0, umount(small.c_str()));
}

TEST_F(SetupProgram, TheOnlyCopyOfAnEarlierFileARunLeftIsKeptUnderAVisibleNameAndSaid)
{
    // A run that failed and could not put readme.txt back left its earlier
    // version under a hidden name; a temporary file beside it.
    ziptest::WriteFile(bin + "/readme.txt", "partly new");
    // A hidden copy is named ".vxsetup-", then 16 hexadecimal digits, then "." and the name it
    // stands for.
    const std::string hidden = bin + "/.vxsetup-0123456789abcdef.readme.txt";
    ziptest::WriteFile(hidden, "old readme");
    ASSERT_EQ(0, chown(hidden.c_str(), 4321, 5432));
    ASSERT_EQ(0, chmod(hidden.c_str(), 0604));
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    // Access and modification times are both set to 1000000000 seconds, so the kept copy can be
    // shown to still carry them.
    ASSERT_EQ(0, utimensat(AT_FDCWD, hidden.c_str(), times, 0));
    ziptest::WriteFile(bin + "/.vxsetup-fedcba9876543210", "temporary");
    // The kept name is the original name with ".before-vxsetup" appended.
    const std::string kept = bin + "/readme.txt.before-vxsetup";
    Outcome r = Start();
    EXPECT_EQ(0, r.status) << r.err;
    // The notice names both the hidden copy and its new name and ends with "\r\n", followed by the
    // usual completion message.
    EXPECT_EQ("Le fichier cach\xC3\xA9 <" + hidden + ">, laiss\xC3\xA9 par une installation interrompue ou qui a "
              "\xC3\xA9" "chou\xC3\xA9, est la seule copie d'une version pr\xC3\xA9" "c\xC3\xA9" "dente d'un fichier : il "
              "est conserv\xC3\xA9 sous le nom <" + kept + ">.\r\nL'installation est termin\xC3\xA9" "e.\n\n",
              r.err);
    // readme.txt itself is still installed from the archive.
    EXPECT_EQ("hello", ziptest::ReadFile(bin + "/readme.txt"));
    EXPECT_FALSE(Has(Tree(bin), ".vxsetup-"));
    // Whole, with its owner, mode and time.
    const auto keptState = [&] {
        struct stat st;
        if (lstat(kept.c_str(), &st) != 0)
            return std::string("absent");
        char head[64];
        std::snprintf(head, sizeof head, "%u:%u %o %lld ", st.st_uid, st.st_gid, st.st_mode & 07777,
                      static_cast<long long>(st.st_mtime));
        return std::string(head) + ziptest::ReadFile(kept);
    };
    EXPECT_EQ("4321:5432 604 1000000000 old readme", keptState());
    // The next run leaves it alone, without a word.
    r = Start();
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("L'installation est termin\xC3\xA9" "e.\n\n", r.err);
    EXPECT_EQ("4321:5432 604 1000000000 old readme", keptState());
}

TEST_F(SetupProgram, NonRootIsRefusedWithOneMessage)
{
    const Outcome r = Start("setpriv --reuid=65534 --regid=65534 --clear-groups");
    EXPECT_EQ(255, r.status);
    // The message must be exactly this one line and its blank line, and drv is not created.
    EXPECT_EQ("L'installation doit \xC3\xAAtre lanc\xC3\xA9" "e par l'administrateur (root).\n\n", r.err);
    EXPECT_NE(0, access((bin + "/drv").c_str(), F_OK));
}

TEST_F(SetupProgram, AProgramPathLongerThan260CharactersFailsCleanly)
{
    std::string deep = prog;
    // Components of 50 'd' are added until the path reaches 300 characters. Starting from a
    // 120-character prog, four components give 324.
    while (deep.size() < 300)
        deep += "/" + std::string(50, 'd');
    // The archive is copied beside the deep program, so it is present. The refusal that names the
    // archive then follows from the length of the program's path.
    ASSERT_EQ(0, std::system(("mkdir -p '" + deep + "' && cp '" + prog + "/vxmysqlsetup' '" + prog +
                              "/mysql_install.zip' '" + deep + "/'")
                                 .c_str()));
    const Outcome r = Start("", deep + "/vxmysqlsetup");
    EXPECT_EQ(255, r.status);
    EXPECT_NE(std::string::npos, r.err.find("mysql_install.zip>")) << r.err;
    EXPECT_NE(0, access((bin + "/drv").c_str(), F_OK));
}

TEST_F(SetupProgram, RefusesABinaryDirectoryOthersCouldRedirect)
{
    const std::string victim = Victim();
    const std::string rt = dir / "rt";
    struct Case
    {
        const char* what;
        std::string binpath;
        std::string command;  // run as root before the installer
        std::string expected;
    } cases[] = {
        {"relative", "rt/bin", "", "(cl\xC3\xA9 BINPATH) n'est pas un chemin absolu"},
        {"relative with escapes", "\x1b[2J\x1b[1;1Hrt/bin", "", "<\\x1B[2J\\x1B[1;1Hrt/bin/>"},
        {"a parent owned by the attacker", rt + "/bin", "chown 65534:65534 '" + rt + "'",
         "Le r\xC3\xA9pertoire <" + rt + "/> n'appartient pas \xC3\xA0 root"},
        {"a parent others can write to", rt + "/bin", "chmod 0775 '" + rt + "'",
         "peuvent \xC3\xA9" "crire dans le r\xC3\xA9pertoire <" + rt + "/>"},
        {"a link to a root directory", rt + "/bin", "rm -rf '" + rt + "/bin' && ln -s '" + victim + "' '" + rt + "/bin'",
         ""},
    };
    // The scratch directory is set to 0755, so only the row's change to rt can trip the check on
    // parent directories.
    ASSERT_EQ(0, chmod(dir.Path().c_str(), 0755));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // rt/bin is rebuilt with a model for every row.
        ASSERT_EQ(0, std::system(("rm -rf '" + rt + "' && mkdir -p '" + rt + "/bin' && echo vm > '" + rt +
                                  "/bin/vx200vm64.so'")
                                     .c_str()));
        if (!c.command.empty()) {
            ASSERT_EQ(0, std::system(c.command.c_str()));
        }
        Config("[DEFAULT]\nBINPATH=" + c.binpath + "\n");
        const std::string before = Tree(victim);
        const Outcome r = Start();
        // The link row expects success: root's own link is followed to the victim directory, which
        // holds a model, and the install lands there. The victim is then rebuilt for any later
        // row.
        if (c.expected.empty()) {
            // A link root placed there itself is followed, once, to where it
            // points (here: a directory that does hold a model).
            EXPECT_EQ(0, r.status) << r.err;
            ASSERT_EQ(0, std::system(("rm -rf '" + victim + "' && true").c_str()));
            Victim();
            continue;
        }
        EXPECT_EQ(255, r.status);
        EXPECT_TRUE(Has(r.err, c.expected)) << r.err;
        // A BINPATH holding escape sequences is printed with them escaped, so no raw escape byte
        // reaches standard error.
        EXPECT_FALSE(Has(r.err, "\x1b")) << r.err;
        EXPECT_EQ(before, Tree(victim));
        // drv was not created in rt/bin.
        EXPECT_NE(0, access((rt + "/bin/drv").c_str(), F_OK));
    }
}

TEST_F(SetupProgram, RefusesAConfigurationOthersCouldChange)
{
    const std::string victim = Victim();
    // This is the scratch path. Messages show it under /etc, where the installer sees it.
    const std::string conf = dir / "etc/Tarvok/MORVAT/20.0/MORVAT.conf";
    struct Case
    {
        const char* what;
        std::string command;
        std::string expected;
    } cases[] = {
        {"the file owned by the attacker", "chown 65534 '" + conf + "'",
         "Le fichier </etc/Tarvok/MORVAT/20.0/MORVAT.conf> n'appartient pas \xC3\xA0 root"},
        {"the file writable by others", "chmod 0666 '" + conf + "'", "peuvent modifier le fichier </etc/Tarvok"},
        {"its directory owned by the attacker", "chown 65534 '" + dir.Path() + "/etc/Tarvok/MORVAT/20.0'",
         "Le r\xC3\xA9pertoire </etc/Tarvok/MORVAT/20.0/> n'appartient pas"},
        {"a directory above writable by others", "chmod 0777 '" + dir.Path() + "/etc/Tarvok'",
         "dans le r\xC3\xA9pertoire </etc/Tarvok/>"},
        {"a FIFO in its place", "rm '" + conf + "' && mkfifo '" + conf + "'",
         "Le fichier de configuration </etc/Tarvok/MORVAT/20.0/MORVAT.conf> est un lien symbolique ou n'est pas un "
         "fichier ordinaire"},
        {"a link to the attacker's file", "mv '" + conf + "' '" + dir.Path() + "/theirs.conf' && ln -s '" +
                                              dir.Path() + "/theirs.conf' '" + conf + "' && chown 65534 '" +
                                              dir.Path() + "/theirs.conf'",
         "n'appartient pas \xC3\xA0 root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The attacker's choice of directory: the victim.
        std::system(("rm -rf '" + dir.Path() + "/etc/Tarvok' '" + dir.Path() + "/theirs.conf'").c_str());
        Config("[DEFAULT]\nBINPATH=" + victim + "\n");
        ASSERT_EQ(0, std::system(c.command.c_str()));
        const std::string before = Tree(victim);
        // A FIFO must not stall the run: a bound keeps a regression visible.
        const Outcome r = Start("timeout 60");
        EXPECT_EQ(255, r.status) << r.err;
        EXPECT_TRUE(Has(r.err, c.expected)) << r.err;
        EXPECT_EQ(before, Tree(victim));
    }
}

TEST_F(SetupProgram, TheModelIsNeverFollowedAndGivesOnlyItsPermissionBits)
{
    const std::string victim = Victim();
    const std::string before = Tree(victim);
    ASSERT_EQ(0, unlink((bin + "/vx200vm64.so").c_str()));
    // The model is replaced by a link to the victim's set-user-id file. It must be refused without
    // taking that file's owner or mode.
    ASSERT_EQ(0, symlink((victim + "/passwd").c_str(), (bin + "/vx200vm64.so").c_str()));
    Outcome r = Start();
    EXPECT_EQ(255, r.status);
    EXPECT_TRUE(Has(r.err, "La biblioth\xC3\xA8que mod\xC3\xA8le <" + bin + "/vx200vm64.so> est un lien")) << r.err;
    EXPECT_NE(0, access((bin + "/drv").c_str(), F_OK));
    EXPECT_EQ(before, Tree(victim));

    // The runtime user's own model, set-id and writable by all.
    ASSERT_EQ(0, unlink((bin + "/vx200vm64.so").c_str()));
    ziptest::WriteFile(bin + "/vx200vm64.so", "vm");
    ASSERT_EQ(0, chown((bin + "/vx200vm64.so").c_str(), 1234, 2345));
    // From a 06777 model the installed files get 0755: set-id bits and write permission for group
    // and others are dropped. The same rule keeps the first test's 0750 as 0750.
    ASSERT_EQ(0, chmod((bin + "/vx200vm64.so").c_str(), 06777));
    r = Start();
    EXPECT_EQ(0, r.status) << r.err;
    for (const char* f : {"/drv/vxmysql.so", "/readme.txt"}) {
        struct stat st;
        ASSERT_EQ(0, lstat((bin + f).c_str(), &st));
        EXPECT_EQ(0755u, st.st_mode & 07777) << f;
        EXPECT_EQ(1234u, st.st_uid) << f;
    }
}

TEST_F(SetupProgram, AHardLinkAtAnEmptyEntryLeavesTheOtherFileAlone)
{
    // The runtime user owns the binary directory and links a root file they
    // may read and write into it under the name of an empty entry.
    const std::string victim = Victim();
    // Mode 0666 lets user 65534 read and write the file. Where protected hard links are on, that
    // access is required before that user may link a file they do not own.
    ziptest::WriteFile(victim + "/shared", "root's data");
    ASSERT_EQ(0, chmod((victim + "/shared").c_str(), 0666));
    // The scratch directory is opened to others so user 65534 can reach bin.
    ASSERT_EQ(0, chmod(dir.Path().c_str(), 0755));
    // bin belongs to user 65534 from here, so that user can create names in it.
    ASSERT_EQ(0, chown(bin.c_str(), 65534, 65534));
    ASSERT_TRUE(Attacker("ln \"" + victim + "/shared\" \"" + bin + "/empty.cfg\""));
    const std::string before = Tree(victim);
    Zip({{"first.so", "1"}, {"empty.cfg", ""}});
    const Outcome r = Start();
    EXPECT_EQ(255, r.status);
    // The target's link count shows it has other names, and the installer refuses instead of
    // writing through it.
    EXPECT_TRUE(Has(r.err, "<" + bin + "/empty.cfg> a d'autres noms")) << r.err;
    EXPECT_EQ(before, Tree(victim));
}

TEST_F(SetupProgram, RefusesAnArchiveOthersCouldChange)
{
    const std::string zip = prog + "/mysql_install.zip";
    struct Case
    {
        const char* what;
        std::string command;
        std::string expected;
    } cases[] = {
        {"owned by another user", "chown 65534 '" + zip + "'", "Le fichier <" + zip + "> n'appartient pas"},
        {"writable by others", "chmod 0646 '" + zip + "'", "peuvent modifier le fichier <" + zip + ">"},
        {"a link", "mv '" + zip + "' '" + dir.Path() + "/real.zip' && ln -s '" + dir.Path() + "/real.zip' '" + zip +
                       "'",
         "L'archive <" + zip + "> est un lien symbolique"},
        {"in a directory others can write to", "chmod 0777 '" + prog + "'",
         "dans le r\xC3\xA9pertoire <" + prog + "/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a 0755 program directory and a freshly written archive.
        std::system(("chmod 0755 '" + prog + "' && rm -f '" + zip + "'").c_str());
        Zip({{"drv/vxmysql.so", "driver bytes"}});
        ASSERT_EQ(0, std::system(c.command.c_str()));
        const Outcome r = Start();
        EXPECT_EQ(255, r.status);
        EXPECT_TRUE(Has(r.err, c.expected)) << r.err;
        // drv is never created, whatever the reason for the refusal.
        EXPECT_NE(0, access((bin + "/drv").c_str(), F_OK));
    }
}

TEST_F(SetupProgram, AHostileEnvironmentDoesNotReachTheInstaller)
{
    // The attacker's locale names a character set of theirs, whose converter
    // module leaves a marker when loaded; and a time zone of theirs.
    const std::string evil = dir / "evil";
    // The system's own C.UTF-8 character-type data is copied and altered below. Without it the
    // test is skipped.
    const std::string ctype = "/usr/lib/locale/C.utf8/LC_CTYPE";
    if (access(ctype.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no " << ctype << " to make a locale from";
    ASSERT_EQ(0, std::system(("mkdir -p '" + evil + "/loc/evil_utf8' '" + evil + "/gconv' && cp '" +
                              VX_HOSTILE_GCONV_MODULE + "' '" + evil + "/gconv/EVIL8.so'")
                                 .c_str()));
    std::string data = ziptest::ReadFile(ctype);
    // The charset name is found with its terminating NUL and overwritten by "EVIL8", also five
    // bytes, so the file's layout is unchanged.
    const size_t at = data.find(std::string("UTF-8\0", 6));
    ASSERT_NE(std::string::npos, at);
    data.replace(at, 5, "EVIL8");
    ziptest::WriteFile(evil + "/loc/evil_utf8/LC_CTYPE", data);
    // Conversions between the internal form and EVIL8 are declared in both directions. Both are
    // served by the EVIL8.so module copied above.
    ziptest::WriteFile(evil + "/gconv/gconv-modules",
                       "module EVIL8// INTERNAL EVIL8 1\nmodule INTERNAL EVIL8// EVIL8 1\n");
    // The whole tree is given to user 65534.
    ASSERT_EQ(0, std::system(("chown -R 65534:65534 '" + evil + "'").c_str()));

    Outcome r = Start("env LOCPATH='" + evil + "/loc' LC_ALL=evil_utf8 LANG=evil_utf8 GCONV_PATH='" + evil +
                      "/gconv' TZ=XYZ-7");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("L'installation est termin\xC3\xA9" "e.\n\n", r.err);
    // The marker's absence shows the converter module was never loaded.
    EXPECT_NE(0, access((evil + "/gconv/marker").c_str(), F_OK));

    // The times installed are those of the machine's own time zone.
    struct stat withTz, without;
    ASSERT_EQ(0, stat((bin + "/readme.txt").c_str(), &withTz));
    // readme.txt is removed so the second run, without TZ, writes it afresh.
    ASSERT_EQ(0, unlink((bin + "/readme.txt").c_str()));
    r = Start();
    EXPECT_EQ(0, r.status) << r.err;
    ASSERT_EQ(0, stat((bin + "/readme.txt").c_str(), &without));
    // Equal modification times show TZ=XYZ-7 played no part in applying entry time stamps.
    EXPECT_EQ(without.st_mtime, withTz.st_mtime);
}

TEST_F(SetupProgram, HostileNamesAreShownEscapedAndNothingIsWritten)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string expected;
    } cases[] = {
        {"escape sequences", {{"ok.so", "1"}, {"\x1b[2J\x1b[1;1HL'installation est termin\xC3\xA9" "e.\x1b[8m", "x"}},
         "<\\x1B[2J\\x1B[1;1HL'installation"},
        {"a right-to-left override", {{"ok.so", "1"}, {"a\xE2\x80\xAEos.txt\n", "x"}}, "<a\\u202Eos.txt\\x0A>"},
        {"the same name twice", {{"ok.so", "1"}, {"x", "1"}, {"x", "2"}}, "plusieurs entr\xC3\xA9" "es du m\xC3\xAAme nom"},
        {"a file and a directory", {{"ok.so", "1"}, {"x", "1"}, {"x/y", "2"}},
         "<x> et <x\\y> demandent un fichier et un r\xC3\xA9pertoire"},
        {"names differing by case", {{"ok.so", "1"}, {"a.so", "1"}, {"A.SO", "2"}},
         "<a.so> et <A.SO> ne diff\xC3\xA8rent que par les majuscules"},
        {"a component above 255 bytes", {{"ok.so", "1"}, {"d/" + std::string(256, 'n'), "1"}}, "255 octets"},
        {"the model", {{"ok.so", "1"}, {"vx200vm64.so", "evil"}}, "<vx200vm64.so> remplacerait"},
    };
    // Every row starts with ok.so, so an unchanged Tree shows all names are checked before the
    // first one is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Zip(c.entries);
        const std::string before = Tree(bin);
        const Outcome r = Start();
        EXPECT_EQ(255, r.status);
        EXPECT_TRUE(Has(r.err, c.expected)) << r.err;
        EXPECT_FALSE(Has(r.err, "\x1b")) << r.err;
        EXPECT_FALSE(Has(r.err, "\xE2\x80\xAE")) << r.err;
        EXPECT_EQ(before, Tree(bin));
    }
}

TEST_F(SetupProgram, AnArchiveOfMoreThan65535EntriesIsRefusedBeforeAnythingIsWritten)
{
    // 70000 empty entries exceed the 16-bit entry count of the classic end record, so zipfile
    // writes ZIP64 end records. The installer must still refuse the count.
    ASSERT_EQ(0, std::system(("python3 -c \"import zipfile\nwith zipfile.ZipFile('" + prog +
                              "/mysql_install.zip', 'w') as z:\n    for i in range(70000): z.writestr('f%05d' % i, b'')\"")
                                 .c_str()));
    const std::string before = Tree(bin);
    const Outcome r = Start();
    EXPECT_EQ(255, r.status);
    EXPECT_TRUE(Has(r.err, "contient plus de 65 535 entr\xC3\xA9" "es")) << r.err;
    EXPECT_EQ(before, Tree(bin));
}

// The installation in process, with the test seams, on scratch paths.
class SetupSeams : public ::testing::Test
{
public:
    // The fixture runs nInstallerMain in this process, with its own configuration and archive and
    // the callbacks of stInstallerPaths, needing neither root nor a namespace.
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        bin = dir / "rt/bin";
        ASSERT_EQ(0, std::system(("mkdir -p '" + bin + "' '" + dir.Path() + "/victim/bin'").c_str()));
        // Both rt/bin and victim/bin hold a model, so either would be accepted as a binary
        // directory on its own.
        for (const std::string& d : {bin, dir / "victim/bin"})
            ziptest::WriteFile(d + "/vx200vm64.so", "vm");
        ziptest::WriteFile(dir / "conf", "[DEFAULT]\nBINPATH=" + bin + "\n");
        ziptest::Archive a;
        ziptest::Entry e;
        e.name = "x.so";
        // x.so carries 1 MiB of data and y.so one byte, in that order.
        e.data = std::string(1 << 20, 'x');
        ziptest::Entry f;
        f.name = "y.so";
        f.data = "y";
        a.entries = {e, f};
        ziptest::WriteFile(dir / "a.zip", ziptest::Build(a));
        // conf and zip are members, so the pointers stored in paths stay valid for the whole test.
        conf = ziptest::Wide(dir / "conf");
        zip = ziptest::Wide(dir / "a.zip");
        paths.pszConfiguration = conf.c_str();
        paths.pszArchive = zip.c_str();
        // The callbacks are plain function pointers, and pContexte is how they reach the fixture.
        paths.pContexte = this;
    }

    ziptest::ScratchDir dir;
    std::string bin;
    std::wstring conf, zip;
    stInstallerPaths paths;
    // These are read by the swap callback through pContexte.
    std::string swapFrom, swapTo;
};

TEST_F(SetupSeams, ADirectorySwappedForALinkAfterTheResolutionIsNeverFollowed)
{
    // Between the resolution of BINPATH and its opening, the directory or
    // one of its parents becomes a link to a directory that holds a model.
    const struct
    {
        std::string from, to;
    } swaps[] = {{bin, dir / "victim/bin"}, {dir / "rt", dir / "victim"}};
    // The first row swaps bin itself and the second its parent rt. Each link points at the victim
    // side, which holds a model.
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.from);
        swapFrom = swap.from;
        swapTo = swap.to;
        const std::string before = Tree(dir / "victim");
        // Called once BINPATH is resolved, the callback moves the real directory aside and puts a
        // link under its name.
        paths.pfnApresResolution = [](void* p, const wchar_t*) {
            auto& self = *static_cast<SetupSeams*>(p);
            ASSERT_EQ(0, rename(self.swapFrom.c_str(), (self.swapFrom + ".moved").c_str()));
            ASSERT_EQ(0, symlink(self.swapTo.c_str(), self.swapFrom.c_str()));
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, nInstallerMain(0, nullptr, 0, paths));
        const std::string err = testing::internal::GetCapturedStderr();
        // The message names the swapped path as a link, so the installer did not follow it.
        EXPECT_NE(std::string::npos, err.find("<" + swap.from + "> est un lien symbolique")) << err;
        EXPECT_EQ(before, Tree(dir / "victim"));
        // The link is removed and the real directory moved back for the next row.
        ASSERT_EQ(0, unlink(swap.from.c_str()));
        ASSERT_EQ(0, rename((swap.from + ".moved").c_str(), swap.from.c_str()));
    }
}

TEST_F(SetupSeams, ASignalDuringALargeEntryStopsCleanly)
{
    ziptest::WriteFile(bin + "/x.so", "old driver");
    // Called before each rename into place, the callback raises SIGTERM at x.so, the first entry.
    paths.pfnAvantRenommage = [](void*, const wchar_t* path) {
        if (std::wcsstr(path, L"x.so") != nullptr)
            raise(SIGTERM);
    };
    testing::internal::CaptureStderr();
    // SIGTERM's default action ends the process, so this call can return -1 only if the installer
    // catches the signal.
    EXPECT_EQ(-1, nInstallerMain(0, nullptr, 0, paths));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("interrompue par le signal SIGTERM")) << err;
    EXPECT_NE(std::string::npos, err.find("L'installation a \xC3\xA9" "chou\xC3\xA9.\n\n")) << err;
    // x.so keeps its old content, y.so is never created, and no ".vxsetup-" file remains.
    EXPECT_EQ("old driver", ziptest::ReadFile(bin + "/x.so"));
    EXPECT_NE(0, access((bin + "/y.so").c_str(), F_OK));
    EXPECT_EQ(std::string::npos, Tree(bin).find(".vxsetup-"));
}

TEST_F(SetupSeams, EachMessageIsASentenceOfItsOwnAndAMissingFileIsSaidMissing)
{
    // Each expected output is a single message ending with a period, followed by this failure
    // line, which starts with its own newline.
    const std::string failed = "\nL'installation a \xC3\xA9" "chou\xC3\xA9.\n\n";
    const std::string confPath = dir / "conf";
    struct Case
    {
        const char* what;
        std::function<void()> make;
        // The configuration file looked for, when not the usual one.
        std::string configuration;
        std::string expected;
    } cases[] = {
        {"no configuration file", [&] { unlink(confPath.c_str()); }, "",
         "Le fichier de configuration du runtime <" + confPath + "> est introuvable : le r\xC3\xA9pertoire des "
         "programmes (cl\xC3\xA9 BINPATH de la section DEFAULT) ne peut pas \xC3\xAAtre connu." + failed},
        {"no directory on its way", [] {}, dir / "no such dir/conf",
         "Le fichier de configuration du runtime <" + (dir / "no such dir/conf") + "> est introuvable : le "
         "r\xC3\xA9pertoire des programmes (cl\xC3\xA9 BINPATH de la section DEFAULT) ne peut pas \xC3\xAAtre "
         "connu." + failed},
        {"a file on its way", [] {}, dir / "a.zip/conf",
         "Impossible d'acc\xC3\xA9" "der \xC3\xA0 <" + (dir / "a.zip/conf") + "> : " + std::strerror(ENOTDIR) +
             failed},
        {"no key", [&] { ziptest::WriteFile(confPath, "[DEFAULT]\nOTHER=1\n"); }, "",
         "Le r\xC3\xA9pertoire des programmes est introuvable : la cl\xC3\xA9 BINPATH de la section DEFAULT manque "
         "dans /etc/Tarvok/MORVAT/20.0/MORVAT.conf." + failed},
        {"no library", [&] { unlink((bin + "/vx200vm64.so").c_str()); }, "",
         "Impossible d'acc\xC3\xA9" "der \xC3\xA0 <vx200vm64.so> : " + std::string(std::strerror(ENOENT)) + failed},
        {"a directory in place of a file", [&] { mkdir((bin + "/y.so").c_str(), 0755); }, "",
         "Fichier concern\xC3\xA9 : <" + bin + "/y.so>\r\n" + std::strerror(EISDIR) + failed},
    };
    // In these rows a missing key names the usual /etc path, even though the seam's file was read.
    // A missing library is named by its file name alone. The directory row gives the path, then
    // "\r\n" and the system's text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // This wide string lives for one iteration only, so paths is set back to conf before the
        // string is destroyed.
        const std::wstring configuration = ziptest::Wide(c.configuration);
        if (!c.configuration.empty())
            paths.pszConfiguration = configuration.c_str();
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, nInstallerMain(0, nullptr, 0, paths));
        // The whole standard error is compared, so any extra message fails the row.
        EXPECT_EQ(c.expected, testing::internal::GetCapturedStderr());
        // Back to a working set-up.
        paths.pszConfiguration = conf.c_str();
        ziptest::WriteFile(confPath, "[DEFAULT]\nBINPATH=" + bin + "\n");
        ziptest::WriteFile(bin + "/vx200vm64.so", "vm");
        // Where no y.so directory was made, rmdir fails and that failure is ignored.
        rmdir((bin + "/y.so").c_str());
    }
}

TEST(SetupFlow, ConfigurationAndArchiveComeFromTheSeam)
{
    // The same flow in process, on scratch paths, as any user.
    ziptest::ScratchDir dir;
    // The binary directory name contains spaces.
    const std::string bin = dir / "b i n";
    mkdir(bin.c_str(), 0755);
    ziptest::WriteFile(bin + "/vx200vm64.so", "vm");
    ziptest::WriteFile(dir / "conf", "[DEFAULT]\nBINPATH=" + bin + "\n");
    ziptest::Archive a;
    ziptest::Entry e;
    e.name = "x.so";
    e.data = "data";
    a.entries = {e};
    ziptest::WriteFile(dir / "a.zip", ziptest::Build(a));
    const std::wstring conf = ziptest::Wide(dir / "conf"), zip = ziptest::Wide(dir / "a.zip");
    stInstallerPaths paths;
    paths.pszConfiguration = conf.c_str();
    paths.pszArchive = zip.c_str();
    // With 1000 as the third argument the run fails and x.so is not written. With 0 the same paths
    // install it.
    EXPECT_EQ(-1, nInstallerMain(0, nullptr, 1000, paths));
    EXPECT_NE(0, access((bin + "/x.so").c_str(), F_OK));
    EXPECT_EQ(0, nInstallerMain(0, nullptr, 0, paths));
    EXPECT_EQ("data", ziptest::ReadFile(bin + "/x.so"));
}

}  // namespace
