// Installation of the archive's files into a directory that another user may
// own: owner, group and mode of the model, no link followed, nothing written
// outside the directory, no half-written file left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cwchar>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/data_extractor.h"
#include "tests/host/support/test_environment.h"
#include "tests/installer/support/zip_builder.h"
#include "tests/installer/support/zip_tools.h"

namespace {

using ziptest::Archive;
using ziptest::Entry;
using ziptest::Wide;

// Builds one archive entry from a name and its uncompressed data; method 8 is deflate and 0 is
// stored, as in the ZIP format, and the other Entry fields keep their defaults unless a test sets
// them.
Entry Make(const std::string& name, const std::string& data, uint16_t method = 8)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    return e;
}

// Every path below a directory with its kind and content, to compare a whole
// tree before and after.
std::string Listing(const std::string& dir)
{
    // The archive itself is excluded so that writing it does not count as a change; each line
    // gives the path, the file type, a link's target and the size, and sorting makes two listings
    // comparable line by line.
    return ziptest::Output("cd '" + dir + "' && find . ! -name a.zip -printf '%p %y %l %s\\n' | sort");
}

// Each test gets a fresh scratch directory holding an install target "bin" and a sibling "outside"
// whose "secret" file must never be read, changed or replaced by an install.
class DataExtractor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installer is handed wide-character paths, so the locale must encode them as UTF-8
        // before any conversion.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        ASSERT_FALSE(dir.Path().empty());
        target = dir / "bin";
        outside = dir / "outside";
        mkdir(target.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        ziptest::WriteFile(outside + "/secret", "secret");
        // As root the files go to another user, as anyone else to oneself.
        uid = geteuid() == 0 ? 1234 : geteuid();
        gid = geteuid() == 0 ? 2345 : getegid();
    }

    // Writes the archive next to the target, opens it and installs it; -1 means bOuvre refused the
    // archive, otherwise the result of bInstall is returned, which the tests expect to be 1 on
    // success and 0 on a refusal after opening.
    int Install(const Archive& a, unsigned mode = 0640)
    {
        ziptest::WriteFile(dir / "a.zip", ziptest::Build(a));
        CDataExtractor x(0);
        if (!x.bOuvre(Wide(dir / "a.zip").c_str()))
            return -1;
        // The first three values after the path, 0755 and the caller's own ids, are those checked
        // on created directories; the file mode and the fixture's uid and gid are those checked on
        // files.
        return x.bInstall(Wide(target).c_str(), 0755, geteuid(), getegid(), mode, uid, gid);
    }

    // Installs an archive that must be refused: nothing below where
    // changes. What the installer said.
    std::string Refused(const Archive& a, const std::string& where)
    {
        // Taking both listings around the call catches any file, directory, link or temporary name
        // left behind, not just changed content.
        const std::string before = Listing(where);
        testing::internal::CaptureStderr();
        // NE rather than EQ 0 accepts both a refusal by the reader (-1) and one by the install
        // (0).
        EXPECT_NE(1, Install(a));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(before, Listing(where));
        return err;
    }

    ziptest::ScratchDir dir;
    std::string target, outside;
    unsigned uid = 0, gid = 0;
};

TEST_F(DataExtractor, InstallsEveryFileWithTheModelsOwnerModeAndExactDirectoryModes)
{
    // With a umask of 0 a created directory with a mode other than 0755 would show up; the old
    // mask is restored right after the install so later tests are unaffected.
    const mode_t oldMask = umask(0);  // directories must not take the umask's view
    ziptest::WriteFile(target + "/old.so", "old content that is longer");
    ziptest::WriteFile(target + "/keep.txt", "kept");
    Archive a;
    // The set mixes a replaced file, backslash separators that must become directories, an empty
    // entry over an existing file and an empty stored entry with no file in its place.
    a.entries = {Make("old.so", "new"), Make("lib\\sub\\x.so", std::string(100000, 'x')),
                 Make("keep.txt", ""), Make("lib/empty", "", 0)};
    // 04750 includes the set-user-ID bit, and the loop below checks that it survives along with
    // the owner change.
    EXPECT_EQ(1, Install(a, 04750));
    umask(oldMask);

    EXPECT_EQ("new", ziptest::ReadFile(target + "/old.so"));
    EXPECT_EQ(std::string(100000, 'x'), ziptest::ReadFile(target + "/lib/sub/x.so"));
    EXPECT_EQ("kept", ziptest::ReadFile(target + "/keep.txt"));  // empty entry keeps content
    EXPECT_EQ("", ziptest::ReadFile(target + "/lib/empty"));
    for (const char* f : {"/old.so", "/lib/sub/x.so", "/keep.txt", "/lib/empty"}) {
        struct stat st;
        ASSERT_EQ(0, lstat((target + f).c_str(), &st)) << f;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << f;
        // Masking with 07777 keeps the permission and special bits and drops the file type bits.
        EXPECT_EQ(04750u, st.st_mode & 07777) << f;
        EXPECT_EQ(uid, st.st_uid) << f;
        EXPECT_EQ(gid, st.st_gid) << f;
    }
    for (const char* d : {"/lib", "/lib/sub"}) {
        struct stat st;
        ASSERT_EQ(0, lstat((target + d).c_str(), &st));
        EXPECT_EQ(0755u, st.st_mode & 07777) << d;
    }
    // No temporary file stays behind.
    EXPECT_EQ(std::string::npos, Listing(target).find(".vxsetup-"));
}

TEST_F(DataExtractor, HostileNameRefusesTheWholeArchiveBeforeWritingAnything)
{
    // Every bad name follows a valid first entry, so an unchanged listing of the whole scratch
    // directory shows that validation of all names comes before the first write.
    for (const char* bad : {"../outside/secret", "..\\..\\x", "/tmp/x", "a/../../x", "c:x", "a\x01z", "a//b"}) {
        Archive a;
        // Each pass builds a new archive; the bad name alone decides the refusal.
        a.entries = {Make("first.so", "1"), Make(bad, "evil")};
        const std::string before = Listing(dir.Path());
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, Install(a)) << bad;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(before, Listing(dir.Path())) << bad;
        EXPECT_NE(std::string::npos, err.find("refus")) << err;
    }
}

TEST_F(DataExtractor, LinkAtATargetFileIsReplacedAndItsTargetUntouched)
{
    struct stat before;
    // The secret's stat is taken before the links exist, so owner, mode and mtime can be compared
    // after the install went through the link's name.
    ASSERT_EQ(0, stat((outside + "/secret").c_str(), &before));
    ASSERT_EQ(0, symlink((outside + "/secret").c_str(), (target + "/x.so").c_str()));
    ASSERT_EQ(0, symlink((outside + "/secret").c_str(), (target + "/empty").c_str()));
    Archive a;
    // The empty entry matters: keeping the old content must not read through the link and copy the
    // secret into the target.
    a.entries = {Make("x.so", "payload"), Make("empty", "")};
    EXPECT_EQ(1, Install(a));
    EXPECT_EQ("secret", ziptest::ReadFile(outside + "/secret"));
    struct stat st;
    ASSERT_EQ(0, stat((outside + "/secret").c_str(), &st));
    EXPECT_EQ(before.st_uid, st.st_uid);
    EXPECT_EQ(before.st_mode, st.st_mode);
    EXPECT_EQ(before.st_mtime, st.st_mtime);
    ASSERT_EQ(0, lstat((target + "/x.so").c_str(), &st));
    // lstat, not stat, proves that the name is now a regular file and no longer a link.
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ("payload", ziptest::ReadFile(target + "/x.so"));
    ASSERT_EQ(0, lstat((target + "/empty").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0, st.st_size);
}

TEST_F(DataExtractor, LinkAtASubDirectoryStopsTheInstallAndNamesIt)
{
    // The whole subdirectory is a link to "outside", so a write to lib/secret would land on the
    // real secret.
    ASSERT_EQ(0, symlink(outside.c_str(), (target + "/lib").c_str()));
    Archive a;
    a.entries = {Make("lib/secret", "evil")};
    const std::string before = Listing(outside);
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, Install(a));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(before, Listing(outside));
    EXPECT_EQ("secret", ziptest::ReadFile(outside + "/secret"));
    // The message must name the linked directory with its trailing slash.
    EXPECT_NE(std::string::npos, err.find(target + "/lib/")) << err;
}

TEST_F(DataExtractor, HardLinkAtATargetKeepsTheOtherNamesContent)
{
    // A hard link shares the inode, so writing in place would change the secret; only a new inode
    // put under the name keeps it.
    ASSERT_EQ(0, link((outside + "/secret").c_str(), (target + "/x.so").c_str()));
    Archive a;
    a.entries = {Make("x.so", "payload")};
    EXPECT_EQ(1, Install(a));
    EXPECT_EQ("secret", ziptest::ReadFile(outside + "/secret"));
    EXPECT_EQ("payload", ziptest::ReadFile(target + "/x.so"));
}

TEST_F(DataExtractor, AnEmptyEntryKeepsTheContentInANewFileAndRefusesHardLinks)
{
    ziptest::WriteFile(target + "/keep.cfg", "kept");
    ASSERT_EQ(0, chmod((target + "/keep.cfg").c_str(), 0604));
    // The descriptor holds the old inode open, so fstat can still read its owner and mode after
    // the name moved to a new file.
    const int old = open((target + "/keep.cfg").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    Archive a;
    a.entries = {Make("keep.cfg", "")};
    EXPECT_EQ(1, Install(a));
    EXPECT_EQ("kept", ziptest::ReadFile(target + "/keep.cfg"));
    // The old inode kept its owner and mode; the name went to a new one.
    struct stat before, after;
    ASSERT_EQ(0, fstat(old, &before));
    close(old);
    ASSERT_EQ(0, lstat((target + "/keep.cfg").c_str(), &after));
    EXPECT_EQ(0604u, before.st_mode & 07777);
    EXPECT_EQ(geteuid(), before.st_uid);
    // Different inode numbers show that the kept content was copied into a new file rather than
    // the old one being changed in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(0640u, after.st_mode & 07777);
    EXPECT_EQ(uid, after.st_uid);

    // Another name of the same file: its content could be anyone's.
    ASSERT_EQ(0, chmod((outside + "/secret").c_str(), 0600));
    // With mode 0600 on the secret, copying the hard-linked file's content into a file owned by
    // another user would expose it.
    ASSERT_EQ(0, link((outside + "/secret").c_str(), (target + "/linked.cfg").c_str()));
    a.entries = {Make("first.so", "1"), Make("linked.cfg", ""), Make("last.so", "3")};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, Install(a));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find(target + "/linked.cfg")) << err;
    EXPECT_NE(std::string::npos, err.find("liens physiques")) << err;
    ASSERT_EQ(0, stat((outside + "/secret").c_str(), &after));
    EXPECT_EQ(0600u, after.st_mode & 07777);
    EXPECT_EQ(geteuid(), after.st_uid);
    // A link count of 2 shows that the name in the target still points at the secret, so the
    // refused file was not replaced.
    EXPECT_EQ(2u, after.st_nlink);
    EXPECT_EQ("secret", ziptest::ReadFile(outside + "/secret"));
    // last.so comes after the refused entry and must not exist: the refusal stops the whole
    // install.
    EXPECT_NE(0, access((target + "/last.so").c_str(), F_OK));
    EXPECT_EQ(std::string::npos, Listing(target).find(".vxsetup-"));

    // A FIFO in its place is refused at once, never opened for its content.
    ASSERT_EQ(0, unlink((target + "/linked.cfg").c_str()));
    // Opening a FIFO for reading blocks until a writer appears, so an installer that tried to keep
    // its content would hang this test instead of failing it.
    ASSERT_EQ(0, mkfifo((target + "/linked.cfg").c_str(), 0600));
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, Install(a));
    testing::internal::GetCapturedStderr();
}

TEST_F(DataExtractor, NamesThatCollideRefuseTheWholeArchive)
{
    const struct
    {
        // Entry names of one archive, added in order; the last one is printed when a case fails.
        std::vector<std::string> names;
        // The fragment of the message that each case must produce.
        const char* expected;
    } cases[] = {
        {{"x", "x/y"}, "fichier et un r\xC3\xA9pertoire"},
        {{"lib/A.so", "lib/a.so"}, "majuscules"},
        {{"ok", std::string(256, 'n')}, "255 octets"},
        {{"vx200vm64.so"}, "machine virtuelle"},
        {{"a", "dir/b", "dir\\b"}, "plusieurs entr\xC3\xA9"},  // refused by the reader
    };
    for (const auto& c : cases) {
        Archive a;
        for (const std::string& n : c.names)
            a.entries.push_back(Make(n, "data"));
        const std::string before = Listing(dir.Path());
        testing::internal::CaptureStderr();
        EXPECT_NE(1, Install(a)) << c.names.back();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(before, Listing(dir.Path())) << c.names.back();
        EXPECT_NE(std::string::npos, err.find(c.expected)) << err;
    }
}

TEST_F(DataExtractor, AStopSignalLeavesTheOldFileAndNoTemporaryFile)
{
    ziptest::WriteFile(target + "/b.so", "old b");
    Archive a;
    // ziptest::Text(3 << 20, 7) gives b.so 3145728 bytes, so it is written while a.so is already
    // done and c.so is not yet started.
    a.entries = {Make("a.so", "a"), Make("b.so", ziptest::Text(3 << 20, 7)), Make("c.so", "c")};
    ziptest::WriteFile(dir / "a.zip", ziptest::Build(a));
    for (int signal : {SIGTERM, SIGINT}) {
        // A new extractor per signal, both reading the same archive written once above.
        CDataExtractor x(0);
        ASSERT_EQ(1, x.bOuvre(Wide(dir / "a.zip").c_str()));
        // The signal comes while b.so is written: held until it is whole,
        // then the work stops before anything is renamed.
        struct Seam
        {
            // The signal to raise, passed in through the hook's context pointer.
            int signal;
            // Set when the hook sees b.so, proving the signal was raised at that point and not
            // earlier or never.
            std::string seen;
        } seam{signal, ""};
        x.SetAvantRenommage(
            [](void* p, const wchar_t* path) {
                Seam& s = *static_cast<Seam*>(p);
                if (std::wcsstr(path, L"b.so") != nullptr) {
                    s.seen = "b.so";
                    raise(s.signal);
                }
            },
            &seam);
        testing::internal::CaptureStderr();
        // The install must report failure even though the signal is handled, and the message must
        // name the signal and the file being written.
        EXPECT_EQ(0, x.bInstall(Wide(target).c_str(), 0755, geteuid(), getegid(), 0640, uid, gid));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ("b.so", seam.seen);
        EXPECT_NE(std::string::npos, err.find(signal == SIGTERM ? "SIGTERM" : "SIGINT")) << err;
        EXPECT_NE(std::string::npos, err.find(target + "/b.so")) << err;
        // Nothing is put in place: a.so, written before, is gone too.
        EXPECT_NE(0, access((target + "/a.so").c_str(), F_OK));
        EXPECT_EQ("old b", ziptest::ReadFile(target + "/b.so"));
        EXPECT_NE(0, access((target + "/c.so").c_str(), F_OK));
        EXPECT_EQ(std::string::npos, Listing(target).find(".vxsetup-"));
        // Taken, not left pending for the caller.
        sigset_t pending;
        sigpending(&pending);
        // A signal still pending after the install would be delivered later to the test process
        // and end it.
        EXPECT_FALSE(sigismember(&pending, signal));
    }
}

// The records of an archive's entries: its bytes before the central
// directory, whose offset the end record gives.
std::string Body(const Archive& a)
{
    const std::string zip = ziptest::Build(a);
    // The end record is the archive's last 22 bytes here, and its bytes 16 to 19 hold the central
    // directory's offset, least significant byte first.
    const unsigned char* end = reinterpret_cast<const unsigned char*>(zip.data()) + zip.size() - 22;
    // end[19] is widened before the shift by 24 so that a high bit never lands in the sign bit of
    // an int.
    const uint32_t cd = end[16] | end[17] << 8 | end[18] << 16 | static_cast<uint32_t>(end[19]) << 24;
    return zip.substr(0, cd);
}

// One row of the damaged archives: the entries that follow the good ones,
// the entry the message names and what it says.
struct DamagedCase
{
    // Label shown by SCOPED_TRACE when the case fails.
    const char* what;
    // Entries appended after the good ones, so that a reader that wrote as it went would already
    // have written those.
    std::vector<Entry> tail;
    const char* named;
    const char* reason;
};

std::vector<DamagedCase> DamagedCases(const std::vector<Entry>& good)
{
    std::vector<DamagedCase> cases;
    // The data is 20 bytes long, which gives the 5020 in the ZIP64 case: 20 plus the 5000 added.
    Entry e = Make("z.so", "z data z data z data");
    {
        Entry x = e;
        x.localName = "y.so";
        cases.push_back({"local name differs", {x}, "z.so", "contredit le r\xC3\xA9pertoire"});
        x = e;
        x.localMethod = 0;
        cases.push_back({"local method differs", {x}, "z.so", "contredit le r\xC3\xA9pertoire"});
        x = e;
        x.localCrc = 0x12345678;
        cases.push_back({"local CRC differs", {x}, "z.so", "contredit le r\xC3\xA9pertoire"});
        x = e;
        // 0x7FFFFFF0 bytes are far more than the archive holds, in both headers alike so that only
        // the data's length contradicts them.
        x.localCompressed = x.centralCompressed = 0x7FFFFFF0;
        cases.push_back({"sizes past the data", {x}, "z.so", "contredit le r\xC3\xA9pertoire"});
        x = Make("z.so", "c", 99);
        // Method 99 is not a method the reader can handle, and the payload is given raw.
        x.payload = "c";
        cases.push_back({"unknown method", {x}, "z.so", "contredit le r\xC3\xA9pertoire"});
    }
    {
        // The ZIP64 block says more than the data gives, or sends the entry
        // to another's header.
        Entry x = e;
        x.zip64 = true;
        x.zip64Uncompressed = e.data.size() + 5000;
        cases.push_back({"ZIP64 size lies", {x}, "z.so", "moins que les 5020 octets"});
        x = e;
        x.zip64 = true;
        // Offset 0 is the first good entry's local header.
        x.zip64Offset = 0;
        cases.push_back({"ZIP64 offset lies", {x}, "z.so", "contredit le r\xC3\xA9pertoire"});
    }
    {
        // The second entry's whole record lies inside the first one's data:
        // each extracts whole on its own.
        Archive inner;
        inner.entries = {Make("inner.so", "inner data")};
        Entry outer = Make("outer.bin", "head" + Body(inner), 0);
        Archive before;
        before.entries = good;
        Entry nested = inner.entries[0];
        // 30 is the fixed size of a local header, then comes outer's name, then the 4 bytes of
        // "head"; the sum is where inner's local header starts inside outer's stored data.
        nested.centralOffset =
            static_cast<uint32_t>(Body(before).size() + 30 + outer.name.size() + 4);
        cases.push_back({"overlapping entries", {outer, nested}, "inner.so", "occupent les m\xC3\xAAmes octets"});
    }
    {
        Entry x = e;
        x.centralCrc = x.localCrc = 0x12345678;
        cases.push_back({"bad CRC in the last entry", {x}, "z.so", "ne correspond pas \xC3\xA0 son CRC"});
        x = e;
        // The first 5 bytes of a valid deflate stream stop before its end.
        x.payload = ziptest::RawDeflate(e.data).substr(0, 5);
        cases.push_back({"cut deflate data", {x}, "z.so", "invalides ou tronqu\xC3\xA9"});
    }
    return cases;
}

TEST_F(DataExtractor, ADamagedArchiveLeavesTheDirectoryAsItWas)
{
    // Each case starts from the directory holding only old.so.
    const auto Fresh = [&] {
        // The second pattern also removes names starting with a dot, such as a left-over temporary
        // file, without matching "." or "..".
        ASSERT_TRUE(ziptest::Run(target, "rm -rf ./* ./.[!.]*"));
        ziptest::WriteFile(target + "/old.so", "old");
    };
    // The good entries include a replaced file and a nested 100000-byte file, so the damage at the
    // tail comes after real writes would have begun.
    const std::vector<Entry> good = {Make("new.so", "new"), Make("old.so", "replaced"),
                                     Make("lib/sub/n.so", ziptest::Text(100000))};
    for (const DamagedCase& c : DamagedCases(good)) {
        SCOPED_TRACE(c.what);
        Fresh();
        Archive a;
        a.entries = good;
        a.entries.insert(a.entries.end(), c.tail.begin(), c.tail.end());
        // The listing covers the whole scratch directory, so nothing may appear in "outside"
        // either.
        const std::string err = Refused(a, dir.Path());
        EXPECT_EQ("old", ziptest::ReadFile(target + "/old.so"));
        EXPECT_NE(std::string::npos, err.find(c.named)) << err;
        EXPECT_NE(std::string::npos, err.find(c.reason)) << err;
    }
    // A directory where the last file goes would refuse its rename once
    // the others are in place: refused before.
    Fresh();
    // The last entry's name is already a directory; the refusal must come before any of the good
    // entries is put in place.
    ASSERT_EQ(0, mkdir((target + "/z.so").c_str(), 0755));
    Archive a;
    a.entries = good;
    a.entries.push_back(Make("z.so", "z"));
    const std::string err = Refused(a, dir.Path());
    EXPECT_NE(std::string::npos, err.find(target + "/z.so")) << err;
    // The same entries whole install.
    a.entries = good;
    EXPECT_EQ(1, Install(a));
    EXPECT_EQ("replaced", ziptest::ReadFile(target + "/old.so"));
}

TEST_F(DataExtractor, ADeflateBombIsRefusedNamingTheEntryAndTheReason)
{
    // A gigabyte of zeros declared as 1,000 bytes, with the CRC of those
    // bytes or of the whole; 5,000 stored bytes declared as 1,000.
    uint32_t crcWhole = 0, crcFirst = 0;
    // 1u << 30 zeros compress to a small payload; crcWhole is the CRC of all 1073741824 of them.
    const std::string bomb = ziptest::DeflatedZeros(1u << 30, &crcWhole);
    ziptest::DeflatedZeros(1000, &crcFirst);
    // Make fills the declared size and CRC from 1000 zeros; the payload then replaces the data
    // with the whole gigabyte.
    Entry zeros = Make("bomb.so", std::string(1000, '\0'));
    zeros.payload = bomb;
    Entry whole = zeros;
    whole.centralCrc = whole.localCrc = crcWhole;
    Entry stored = Make("bomb.so", std::string(1000, 'x'), 0);
    // The stored case declares 1000 bytes and carries 5000.
    stored.payload = std::string(5000, 'x');
    for (const Entry& e : {zeros, whole, stored}) {
        Archive a;
        a.entries = {Make("a.so", "a"), e};
        const std::string err = Refused(a, dir.Path());
        EXPECT_NE(std::string::npos, err.find("<bomb.so>")) << err;
        EXPECT_NE(std::string::npos, err.find("plus que les 1000 octets")) << err;
    }
}

TEST_F(DataExtractor, EntriesLargerThanTheFreeSpaceAreRefusedBeforeAnythingIsWritten)
{
    // The tmpfs needs a private mount namespace, which takes privileges; without them the test is
    // skipped rather than failed.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", target.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no mount namespace here";
    ziptest::WriteFile(target + "/old.so", "old");
    // Two gigabytes of zeros, declared as they are.
    uint32_t crc = 0;
    Entry big = Make("big.so", "");
    // 2ull << 30 is 2147483648 bytes, the number the message must give, far above the 1m file
    // system.
    big.payload = ziptest::DeflatedZeros(2ull << 30, &crc);
    big.centralCrc = big.localCrc = crc;
    big.centralUncompressed = big.localUncompressed = 2u << 30;
    Archive a;
    a.entries = {Make("a.so", "a"), Make("old.so", "new"), big};
    // Only the target is listed, since it is the mounted file system that must stay as it was.
    const std::string err = Refused(a, target);
    EXPECT_EQ("old", ziptest::ReadFile(target + "/old.so"));
    EXPECT_NE(std::string::npos, err.find("<big.so>")) << err;
    EXPECT_NE(std::string::npos, err.find("2147483648 octets")) << err;
    EXPECT_NE(std::string::npos, err.find("libres")) << err;
    // The mount is removed so the test ends without the tmpfs covering the target.
    umount(target.c_str());
}

TEST_F(DataExtractor, FullDiskLeavesNoPartialFile)
{
    // A private mount namespace keeps the small file system out of sight of
    // the rest of the machine.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", target.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no mount namespace here";
    ziptest::WriteFile(target + "/big.so", "old");
    Archive a;
    std::string noise;
    for (int i = 0; i < 300000; ++i)
        noise += static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
    a.entries = {Make("big.so", noise)};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, Install(a));
    const std::string err = testing::internal::GetCapturedStderr();
    // The old file stays and no temporary name remains, so a failed write is cleaned up before the
    // install returns.
    EXPECT_EQ("old", ziptest::ReadFile(target + "/big.so"));
    EXPECT_EQ(std::string::npos, Listing(target).find(".vxsetup-"));
    EXPECT_NE(std::string::npos, err.find("big.so")) << err;
    umount(target.c_str());
}

TEST(DataExtractorPaths, DirectoryPartOfAPath)
{
    // The directory part keeps its trailing slash, a bare name gives an empty string, and
    // backslashes come back as slashes.
    EXPECT_EQ(L"/a/b/", CDataExtractor::s_sRepertoireDe(L"/a/b/prog"));
    EXPECT_EQ(L"/", CDataExtractor::s_sRepertoireDe(L"/prog"));
    EXPECT_EQ(L"", CDataExtractor::s_sRepertoireDe(L"prog"));
    EXPECT_EQ(L"c/d/", CDataExtractor::s_sRepertoireDe(L"c\\d\\prog"));
}

}  // namespace
