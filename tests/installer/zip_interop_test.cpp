// Archives written by Python's zipfile and by Info-ZIP zip, read through the
// facade and compared with what went in. A missing tool skips its test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "common/text/zl_bin.h"
#include "installer/vx_win_zip.h"
#include "tests/host/support/test_environment.h"
#include "tests/installer/support/zip_tools.h"

namespace {

using ziptest::Wide;

// Encodes each wchar_t as one code point into one to four UTF-8 bytes, chosen by range. For
// example, é (0xE9) is below 0x800, so it gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) =
// 0xA9.
std::string Utf8(const std::wstring& w)
{
    std::string out;
    for (wchar_t wc : w) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four-byte form for code points at or above 0x10000. The shift by 18 keeps only the
            // top three bits under the 0xF0 lead.
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class ZipInterop : public ::testing::Test
{
protected:
    // Each test runs with the C.UTF-8 character type, so multibyte conversions in this process
    // read bytes as UTF-8. If that locale does not exist, setlocale leaves the current one in
    // place.
    void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }

    // Every listed entry extracted by position and compared with the file of
    // the same relative name under the source directory.
    void ExpectSameAsSources(CVXWinZip& zip, const std::string& sources)
    {
        // Entries are visited by position. Their names come back with backslash separators, as the
        // lookups in the tests also use them, so they are turned into slashes before the source
        // path is built.
        for (unsigned long i = 0; i < zip.dwNombreFichier(); ++i) {
            std::wstring name = zip.pszNomFichier(i);
            for (wchar_t& c : name)
                c = c == L'\\' ? L'/' : c;
            const std::string rel = Utf8(name);
            // Every entry goes to the same scratch file. O_TRUNC empties it each time, so bytes
            // from a longer earlier entry cannot remain and pass the comparison.
            const std::string out = dir / "out.bin";
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // An ASSERT in a void helper returns only from this helper, not from the test that
            // called it.
            ASSERT_GE(fd, 0);
            // Zero means success. The relative name is streamed so that a failure names its entry.
            EXPECT_EQ(zip.eExtraitEntreeFd(i, fd), 0) << rel;
            close(fd);
            // Compared whole, never printed: the files are large.
            const std::string got = ziptest::ReadFile(out), want = ziptest::ReadFile(sources + "/" + rel);
            // Sizes are compared first, so a mismatch reports two numbers.
            EXPECT_EQ(got.size(), want.size()) << rel;
            EXPECT_TRUE(got == want) << rel;
        }
    }

    // Scratch directory of the fixture. The expression dir / "name" gives the path of a file
    // inside it.
    ziptest::ScratchDir dir;
};

// The tree has a directory two deep, text repeated 1000 times, 70000 seeded random bytes (the same
// on every run), an empty file, and a file with a non-ASCII name whose UTF-8 content is repeated
// 300 times.
const char kPythonSources[] = R"(
import os, random
random.seed(7)
os.makedirs('src/sub/deeper', exist_ok=True)
files = {
    'src/a.txt': b'alpha\n' * 1000,
    'src/sub/b.bin': bytes(random.getrandbits(8) for _ in range(70000)),
    'src/sub/deeper/c.txt': b'',
    'src/sub/r\u00e9sum\u00e9.txt': 'caf\u00e9 \u4e2d\u6587'.encode('utf-8') * 300,
}
for name, data in files.items():
    with open(name, 'wb') as f:
        f.write(data)
)";

TEST_F(ZipInterop, PythonStoredDeflatedDirectoriesCommentsZip64)
{
    ZIPTEST_REQUIRE_TOOL("python3");
    // The same tree is archived four ways: stored, deflated, deflated with zip64 records forced
    // per entry, and deflated into a writer that cannot seek. With that writer, zipfile puts sizes
    // and CRC in a data descriptor after each entry. Every archive also carries a directory entry,
    // an archive comment and entry comments.
    ASSERT_TRUE(ziptest::RunPython(dir.Path(), std::string(kPythonSources) + R"(
import zipfile
class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()
def fill(z, method, force64=False):
    z.comment = b'archive comment'
    z.write('src/sub', 'sub/')
    for root, dirs, names in os.walk('src'):
        for n in sorted(names):
            path = os.path.join(root, n)
            arc = os.path.relpath(path, 'src')
            info = zipfile.ZipInfo.from_file(path, arc)
            info.compress_type = method
            info.comment = b'entry comment'
            with open(path, 'rb') as f, z.open(info, 'w', force_zip64=force64) as out:
                out.write(f.read())
with zipfile.ZipFile('stored.zip', 'w') as z: fill(z, zipfile.ZIP_STORED)
with zipfile.ZipFile('deflated.zip', 'w') as z: fill(z, zipfile.ZIP_DEFLATED)
with zipfile.ZipFile('zip64.zip', 'w') as z: fill(z, zipfile.ZIP_DEFLATED, True)
with open('stream.zip', 'wb') as raw:
    with zipfile.ZipFile(Unseekable(raw), 'w') as z: fill(z, zipfile.ZIP_DEFLATED)
)"));
    // Each archive gets a fresh facade, so no state carries over from the previous one.
    for (const char* name : {"stored.zip", "deflated.zip", "zip64.zip", "stream.zip"}) {
        SCOPED_TRACE(name);
        CVXWinZip zip;
        ASSERT_EQ(zip.eOuvreArchive(Wide(dir / name).c_str(), 0, 0), 0);
        EXPECT_EQ(zip.dwNombreFichier(), 4u);  // "sub/" is a directory
        // The lookup uses the backslash separator and the precomposed letter. A non-negative rank
        // means the entry was found.
        EXPECT_GE(zip.lRangFichier(L"sub\\r\u00E9sum\u00E9.txt"), 0);
        EXPECT_STREQ(zip.clGetZip().pszGetComment(), L"archive comment");
        ExpectSameAsSources(zip, dir / "src");
    }
}

TEST_F(ZipInterop, PythonZip64ByEntryCountAlone)
{
    ZIPTEST_REQUIRE_TOOL("python3");
    // 70000 entries exceed the 16-bit count of the classic end record, so the archive needs zip64
    // end records even though every entry is small. Only every thousandth entry has data.
    ASSERT_TRUE(ziptest::RunPython(dir.Path(), R"(
import zipfile
with zipfile.ZipFile('many.zip', 'w') as z:
    for i in range(70000):
        z.writestr('f%05d' % i, b'' if i % 1000 else b'entry %d' % i)
)"));
    CVXWinZip zip;
    ASSERT_EQ(zip.eOuvreArchive(Wide(dir / "many.zip").c_str(), 0, 0), 0);
    EXPECT_TRUE(zip.clGetZip().bIsZip64());
    ASSERT_EQ(zip.dwNombreFichier(), 70000u);
    EXPECT_STREQ(zip.pszNomFichier(69999), L"f69999");
    const long at = zip.lRangFichier(L"f69000");
    // Entries keep the order they were written in, so f69000 is at rank 69000. Since 69000 % 1000
    // == 0, it holds "entry 69000".
    ASSERT_EQ(at, 69000);
    CZLBIN buffer;
    EXPECT_EQ(zip.eExtraitFichier(L"f69000", &buffer, 0, nullptr, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.pbyGet()), buffer.nGetTailleUtile()), "entry 69000");
}

TEST_F(ZipInterop, InfoZipEncryptionZip64StreamsAndLinks)
{
    ZIPTEST_REQUIRE_TOOL("python3");
    ZIPTEST_REQUIRE_TOOL("zip");
    ASSERT_TRUE(ziptest::RunPython(dir.Path(), kPythonSources));
    // Info-ZIP stores the UTF-8 names of a Unix system unmarked.
    ASSERT_TRUE(ziptest::Run(dir / "src", "zip -q -r -P 'pa ss' ../enc.zip ."));
    // -fz forces zip64 records.
    ASSERT_TRUE(ziptest::Run(dir / "src", "zip -q -r -fz ../z64.zip ."));
    // With "-" zip writes to standard output, which cat receives through a pipe, so zip cannot
    // seek back to fill in sizes.
    ASSERT_TRUE(ziptest::Run(dir / "src", "zip -q -r - . | cat > ../piped.zip"));
    // -y stores the link itself rather than the file it points to.
    ASSERT_TRUE(ziptest::Run(dir / "src", "ln -s a.txt link && zip -q -y ../links.zip a.txt link && rm link"));

    for (const char* name : {"enc.zip", "z64.zip", "piped.zip"}) {
        SCOPED_TRACE(name);
        CVXWinZip zip;
        // The password is set before opening all three archives. Only enc.zip's first entry
        // reports itself as encrypted.
        zip.eMotDePasse(L"pa ss");
        ASSERT_EQ(zip.eOuvreArchive(Wide(dir / name).c_str(), 0, 0), 0);
        EXPECT_EQ(zip.dwNombreFichier(), 4u);
        EXPECT_EQ(zip.bCrypte(0), std::string(name) == "enc.zip");
        ExpectSameAsSources(zip, dir / "src");
    }
    // A wrong password. The archive's check is one byte of a header zip
    // draws at random, so one wrong password in 256 passes it, and then
    // the data's CRC refuses the entry (30): of three, one at least is
    // refused by the check, and none extracts with success.
    int nRefusedByCheck = 0;
    for (const wchar_t* pszWrong : {L"nope", L"nope, again", L"still not it"}) {
        CVXWinZip enc;
        enc.eMotDePasse(pszWrong);
        ASSERT_EQ(enc.eOuvreArchive(Wide(dir / "enc.zip").c_str(), 0, 0), 0);
        const int fd = open((dir / "x").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nResult = enc.eExtraitEntreeFd(0, fd);
        close(fd);
        EXPECT_TRUE(nResult == 21 || nResult == 30) << nResult;
        nRefusedByCheck += nResult == 21 ? 1 : 0;
    }
    EXPECT_GE(nRefusedByCheck, 1);

    // A symbolic link is an entry whose data is the link's target.
    CVXWinZip links;
    ASSERT_EQ(links.eOuvreArchive(Wide(dir / "links.zip").c_str(), 0, 0), 0);
    // The two entries are a.txt and link.
    ASSERT_EQ(links.dwNombreFichier(), 2u);
    const long at = links.lRangFichier(L"link");
    ASSERT_GE(at, 0);
    // The Unix mode sits in the upper 16 bits of the attribute and its file type in the top 4.
    // S_IFLNK is 0120000 octal, which is 0xA000; shifted up 16 bits it becomes 0xA0000000, and
    // shifted down 28 bits it is 0xA.
    EXPECT_EQ(links.dwLitAttribut(at) >> 28, 0xAu);  // S_IFLNK
    CZLBIN target;
    EXPECT_EQ(links.eExtraitFichier(L"link", &target, 0, nullptr, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.pbyGet()), target.nGetTailleUtile()), "a.txt");
}

TEST_F(ZipInterop, OurArchivesReadByUnzip)
{
    // The generator's own output is checked against an independent reader,
    // so that its archives stand for well-formed ones.
    ZIPTEST_REQUIRE_TOOL("unzip");
    ziptest::Archive a;
    // Entry 0 is stored. Entry 1 is deflated, with a data descriptor and the password "pw". Entry
    // 2 is deflated with a zip64 extra field.
    for (int i = 0; i < 3; ++i) {
        ziptest::Entry e;
        e.name = "f" + std::to_string(i);
        e.data = ziptest::Text(5000, i);
        e.method = i == 0 ? 0 : 8;
        e.zip64 = i == 2;
        e.descriptor = i == 1;
        if (i == 1)
            e.password = "pw";
        a.entries.push_back(e);
    }
    // The archive also ends with zip64 end records.
    a.zip64End = true;
    ziptest::WriteFile(dir / "ours.zip", ziptest::Build(a));
    // unzip -t checks every entry's data and CRC, and -P gives the password the encrypted entry
    // needs.
    EXPECT_TRUE(ziptest::Run(dir.Path(), "unzip -qq -t -P pw ours.zip"));
}

}  // namespace
