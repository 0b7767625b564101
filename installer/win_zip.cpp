/*
 * Reads a ZIP archive from m_pStream. OuvreZip scans backwards from the end of the file for the
 * end record, takes the classic or ZIP64 directory fields, derives m_oBytesBefore (the bytes in
 * front of the archive), and loads the whole central directory into m_tabFichiers with a name
 * index in m_index. GoToFile, FirstFile, NextFile and LocateFile choose the current entry by its
 * 1-based number and point m_pCurrent into that table. OpenCurrentFileInZip checks the local
 * header against the directory record, checks the password and prepares inflation. Repeated
 * bReadCurrentFileInZip calls then deliver at most the declared size while keeping a CRC,
 * CloseCurrentFileInZip reports a CRC mismatch, and m_eFaute keeps the reason for the last data
 * failure.
 */
#include "installer/win_zip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "common/system/x_stream.h"
#include "installer/code_page_tables.h"
#include "installer/zip_records.h"

namespace {

// Equality ignoring case through towupper, the comparison the index hash
// is built on.
bool bSameNameI(const wchar_t* a, const wchar_t* b)
{
    // Characters are compared before the terminator test, so both strings must end at the same
    // place; a string that ends early differs from the other at its zero.
    for (;; ++a, ++b) {
        if (std::towupper(static_cast<wint_t>(*a)) != std::towupper(static_cast<wint_t>(*b)))
            return false;
        if (*a == 0)
            return true;
    }
}

// A malloc'd wide copy of a decoded raw text; null when memory runs out.
wchar_t* pszDecode(const unsigned char* pRaw, size_t n, bool bUTF8, size_t nChars)
{
    // nChars comes from a sizing call to ZipDecodeText; one more slot is allocated for the
    // terminator, and the capacity passed to the decoding call includes it.
    wchar_t* psz = static_cast<wchar_t*>(std::malloc((nChars + 1) * sizeof(wchar_t)));
    if (psz != nullptr)
        ZipDecodeText(pRaw, n, bUTF8, psz, nChars + 1);
    return psz;
}

}  // namespace

CWinZip::CWinZip() : m_tabFichiers(1024)
{
    // m_stream is zeroed before _InitZip, whose call to CloseCurrentFileInZip writes into it.
    std::memset(&m_stream, 0, sizeof m_stream);
    _InitZip();
}

CWinZip::~CWinZip()
{
    // The current entry is closed first, so an inflate stream that is still initialised is ended
    // before the tables and the input buffer are released.
    CloseCurrentFileInZip();
    _FreeEntries();
    std::free(m_pbyInput);
}

void CWinZip::_FreeEntries()
{
    // Each entry owns its name and comment strings, and they are freed one by one before the table
    // is emptied.
    for (int i = 0; i < m_tabFichiers.nGetNbElement(); ++i) {
        std::free(m_tabFichiers[i].pszName);
        std::free(m_tabFichiers[i].pszComment);
    }
    m_tabFichiers.SupprimeToutEtLibere();
    m_index.Vide();
    // m_pCurrent points into the table that was just freed, so it is cleared along with the entry
    // number.
    m_pCurrent = nullptr;
    m_nCurrentFile = 0;
}

void CWinZip::_InitZip()
{
    // Resets every header field before a new archive is read. The password and m_oBytesBefore are
    // not touched here.
    CloseCurrentFileInZip();
    _FreeEntries();
    m_oHeaderPos = 0;
    m_oThisDisk = m_oDiskWithCentralDir = m_oEntriesThisDisk = m_oTotalEntries = 0;
    m_oCentralDirSize = m_oCentralDirOffset = m_oCommentLength = m_oCentralDirPos = 0;
    m_sComment.Vide();
    m_bZip64 = 0;
    m_oEndPosition = m_oReadPos = m_oStreamSize = 0;
    m_sCurrentName.Vide();
    m_sExtension.Vide();
    m_bAnsiOem = 1;
    m_nCompressionLevel = 6;
    m_bUnicodeNames = 0;
}

bool CWinZip::_bSeek(uint64_t o)
{
    // Offsets above INT64_MAX are refused so that the cast to the stream's signed offset cannot
    // turn negative. A missing stream also fails.
    return m_pStream != nullptr && o <= static_cast<uint64_t>(INT64_MAX) &&
           m_pStream->bSeek(static_cast<int64_t>(o), IXStream::XSEEK_SET);
}

bool CWinZip::_bRead(void* p, uint64_t n)
{
    unsigned char* out = static_cast<unsigned char*>(p);
    // _bParMorceaux hands the lambda an offset within the request and a chunk size. The lambda
    // fails on any chunk that is not read whole.
    return _bParMorceaux(n, [&](uint64_t at, unsigned chunk) {
        unsigned done = 0;
        return m_pStream->bRead(out + at, chunk, &done) && done == chunk;
    });
}

bool CWinZip::_bLectBuf(unsigned n)
{
    // Reads n bytes at the current position into m_abyHeader. A request larger than that buffer is
    // refused before anything is read.
    m_oHeaderPos = 0;
    return n <= HEADER_BUFFER_SIZE && _bRead(m_abyHeader, n);
}

int64_t CWinZip::_SearchCentralDir()
{
    // Also records m_oStreamSize, which every later bounds check relies on. Windows are read
    // backwards from the end, each one SEARCH_STEP bytes further back than the last, and never
    // further than 0xFFFF bytes from the end.
    if (m_pStream == nullptr || !m_pStream->bSeek(0, IXStream::XSEEK_END))
        return -1;
    const int64_t size = m_pStream->oGetSize();
    if (size < static_cast<int64_t>(ZIP_END_SIZE))
        return -1;
    m_oStreamSize = static_cast<uint64_t>(size);
    const uint64_t limit = m_oStreamSize < 0xFFFF ? m_oStreamSize : 0xFFFF;
    unsigned char window[SEARCH_WINDOW];
    uint64_t back = 4;
    while (back < limit) {
        back = back + SEARCH_STEP > limit ? limit : back + SEARCH_STEP;
        const uint64_t start = m_oStreamSize - back;
        const uint64_t rest = m_oStreamSize - start;
        const unsigned n = rest < SEARCH_WINDOW ? static_cast<unsigned>(rest) : SEARCH_WINDOW;
        if (!_bSeek(start) || !_bRead(window, n))
            return -1;
        // The scan runs from the highest offset down, so the signature nearest the end of the file
        // is the one taken. The first i is n - 4, so each four-byte read stays inside the window.
        for (unsigned i = n - 3; i-- > 0;) {
            // Only a record that fits before the end of the file counts.
            if (ZipLE32(window + i) == ZIP_SIG_END && start + i + ZIP_END_SIZE <= m_oStreamSize)
                return static_cast<int64_t>(start + i);
        }
    }
    return -1;
}

bool CWinZip::_bLireZip64(uint64_t oEnd)
{
    // The locator is read from just before the classic end record, and its bytes at offset 8 give
    // the position of the ZIP64 record.
    if (!_bSeek(oEnd - ZIP_LOCATOR64_SIZE) || !_bLectBuf(ZIP_LOCATOR64_SIZE))
        return false;
    const uint64_t oRecord = ZipLE64(m_abyHeader + 8);
    const uint64_t oLocator = oEnd - ZIP_LOCATOR64_SIZE;
    // The record where the locator says (moved by the bytes before the
    // archive the owner knows of), else right before the locator, which is
    // where it lies behind a stub the locator does not know of.
    uint64_t candidates[2] = {oRecord + m_oBytesBefore, oLocator >= ZIP_END64_SIZE ? oLocator - ZIP_END64_SIZE : 0};
    // A candidate is kept only if it lies between the locator's stated offset and the locator
    // itself, with room left for a whole record.
    for (int c = 0; c < 2; ++c) {
        const uint64_t o = candidates[c];
        if (o < oRecord || o > oLocator || oLocator - o < ZIP_END64_SIZE)
            continue;
        if (!_bSeek(o) || !_bLectBuf(ZIP_END64_SIZE) || ZipLE32(m_abyHeader) != ZIP_SIG_END64)
            continue;
        // The record's size field counts what follows its first 12 bytes.
        const uint64_t size = ZipLE64(m_abyHeader + 4);
        // The record must end exactly at the locator. For example, with the locator at 1000 and a
        // size field of 44, the record has to start at 944.
        if (size > oLocator - o - 12 || o + 12 + size != oLocator)
            continue;
        // These fields replace the classic ones read earlier, and m_oEndPosition moves to this
        // record so that the directory is bounded by it.
        m_oThisDisk = ZipLE32(m_abyHeader + 16);
        m_oDiskWithCentralDir = ZipLE32(m_abyHeader + 20);
        m_oEntriesThisDisk = ZipLE64(m_abyHeader + 24);
        m_oTotalEntries = ZipLE64(m_abyHeader + 32);
        m_oCentralDirSize = ZipLE64(m_abyHeader + 40);
        m_oCentralDirOffset = ZipLE64(m_abyHeader + 48);
        m_oEndPosition = o;
        m_bZip64 = 1;
        return true;
    }
    return false;
}

_eVXzipResult CWinZip::_LireEntete()
{
    const int64_t pos = _SearchCentralDir();
    if (pos < 0)
        return VXZIP_ERR_FORMAT;
    const uint64_t oEnd = static_cast<uint64_t>(pos);
    if (!_bSeek(oEnd) || !_bLectBuf(ZIP_END_SIZE))
        return VXZIP_ERR_READ;
    // These are the fields of the classic end record at their fixed offsets; m_oEndPosition marks
    // where the central directory must end.
    m_oThisDisk = ZipLE16(m_abyHeader + 4);
    m_oDiskWithCentralDir = ZipLE16(m_abyHeader + 6);
    m_oEntriesThisDisk = ZipLE16(m_abyHeader + 8);
    m_oTotalEntries = ZipLE16(m_abyHeader + 10);
    m_oCentralDirSize = ZipLE32(m_abyHeader + 12);
    m_oCentralDirOffset = ZipLE32(m_abyHeader + 16);
    m_oCommentLength = ZipLE16(m_abyHeader + 20);
    m_oEndPosition = oEnd;

    // The comment may pass the header buffer: read on its own, cut at the
    // end of the file, decoded as code page 1252.
    const uint64_t available = m_oStreamSize - oEnd - ZIP_END_SIZE;
    // available cannot wrap, because the end record was accepted only where it fits before the end
    // of the file.
    const uint64_t nComment = m_oCommentLength < available ? m_oCommentLength : available;
    if (nComment > 0) {
        unsigned char* raw = static_cast<unsigned char*>(std::malloc(nComment));
        wchar_t* text = static_cast<wchar_t*>(std::malloc((nComment + 1) * sizeof(wchar_t)));
        if (raw == nullptr || text == nullptr) {
            std::free(raw);
            std::free(text);
            return VXZIP_ERR_MEMORY;
        }
        const bool ok = _bRead(raw, nComment);
        if (ok) {
            for (uint64_t i = 0; i < nComment; ++i)
                text[i] = static_cast<wchar_t>(gstCpTable1252.pCp2Uni[raw[i]]);
            text[nComment] = 0;
            // m_sComment takes the decoded buffer, which is why text is freed only when the read
            // failed.
            m_sComment.SetBuffer(text);
        } else {
            std::free(text);
        }
        std::free(raw);
        if (!ok)
            return VXZIP_ERR_READ;
    }

    // ZIP64 whenever its locator is there (an archive can be ZIP64 by its
    // entry count alone), and required when a classic field is saturated
    // the way only ZIP64 explains.
    bool locator = false;
    // The locator is looked for only when there is room for one before the end record.
    if (oEnd >= ZIP_LOCATOR64_SIZE) {
        if (!_bSeek(oEnd - ZIP_LOCATOR64_SIZE) || !_bLectBuf(ZIP_LOCATOR64_SIZE))
            return VXZIP_ERR_READ;
        locator = ZipLE32(m_abyHeader) == ZIP_SIG_LOCATOR64;
    }
    if (locator) {
        if (!_bLireZip64(oEnd))
            return VXZIP_ERR_FORMAT;
    } else if (m_oCentralDirOffset == ZIP_MAX32) {
        return VXZIP_ERR_FORMAT;
    }

    // The directory must fit before the end record (or the ZIP64 record), and whatever lies in
    // front of it is taken as bytes before the archive. For example, an end position of 5000 with
    // a directory size of 800 and offset of 4000 gives m_oBytesBefore 200, and the directory is
    // read from 4200.
    if (m_oCentralDirSize > m_oEndPosition || m_oCentralDirOffset > m_oEndPosition - m_oCentralDirSize)
        return VXZIP_ERR_FORMAT;
    m_oBytesBefore = m_oEndPosition - m_oCentralDirOffset - m_oCentralDirSize;
    m_oCentralDirPos = m_oBytesBefore + m_oCentralDirOffset;
    // Every entry takes at least its fixed part.
    if (m_oTotalEntries > m_oCentralDirSize / ZIP_CENTRAL_SIZE)
        return VXZIP_ERR_FORMAT;
    return VXZIP_OK;
}

bool CWinZip::_bGetInfoFile(const unsigned char* pDir, uint64_t nDir, uint64_t at, _stFICZIP& e, uint64_t* pnUsed)
{
    // e is zeroed first so that its string pointers are null on every failure; a false return
    // never leaves anything to free.
    std::memset(&e, 0, sizeof e);
    // The fixed part, then the name, extra field and comment must all lie within the directory
    // bytes that were read.
    if (at > nDir || nDir - at < ZIP_CENTRAL_SIZE)
        return false;
    const unsigned char* p = pDir + at;
    if (ZipLE32(p) != ZIP_SIG_CENTRAL)
        return false;
    ZipDecodeCentralHeader(p, e);
    const uint64_t variable = e.nNameLength + e.nExtraLength + e.nCommentLength;
    if (nDir - at - ZIP_CENTRAL_SIZE < variable)
        return false;
    const unsigned char* name = p + ZIP_CENTRAL_SIZE;
    const unsigned char* extra = name + e.nNameLength;
    const unsigned char* comment = extra + e.nExtraLength;

    // A zero byte would cut the name short of what the archive says; a
    // longer name than a path can take is refused rather than cut.
    if (std::memchr(name, 0, e.nNameLength) != nullptr)
        return false;
    const bool utf8 = ZipNameIsUTF8(name, e.nNameLength, e.nFlags, e.nVersionMadeBy);
    const size_t nChars = ZipDecodeText(name, e.nNameLength, utf8, nullptr, 0);
    if (nChars > ZIP_MAX_NAME_CHARS)
        return false;
    // The ZIP64 extra field is applied before the encryption test, so that test sees the full
    // compressed size.
    ZipApplyZip64Extra(extra, e.nExtraLength, &e, nullptr);
    if (e.bEncrypted && e.oCompressedSize < ZIP_CRYPT_HEADER_SIZE)
        return false;

    e.pszName = pszDecode(name, e.nNameLength, utf8, nChars);
    if (e.pszName == nullptr)
        return false;
    // A comment longer than ZIP_MAX_COMMENT_CHARS, or one that cannot be allocated, leaves
    // pszComment null without failing the entry. Entry comments are never decoded as UTF-8.
    if (e.nCommentLength > 0) {
        const size_t nComment = ZipDecodeText(comment, e.nCommentLength, false, nullptr, 0);
        if (nComment <= ZIP_MAX_COMMENT_CHARS)
            e.pszComment = pszDecode(comment, e.nCommentLength, false, nComment);
    }
    *pnUsed = ZIP_CENTRAL_SIZE + variable;
    return true;
}

_eVXzipResult CWinZip::_ChargeRepertoire()
{
    // m_oReadPos follows the directory offset of the next record as the entries load. An empty
    // directory gives an archive with no entries.
    m_oReadPos = m_oCentralDirOffset;
    if (m_oTotalEntries == 0 || m_oCentralDirSize == 0)
        return VXZIP_OK;
    if (m_oTotalEntries > m_oMaxEntrees)
        return VXZIP_ERR_TOO_MANY;
    if (m_oCentralDirSize > MAX_CENTRAL_DIRECTORY)
        return VXZIP_ERR_FORMAT;
    // Sized once for every entry: no rehashing while the directory loads.
    if (!m_index.bReserve(static_cast<int>(m_oTotalEntries)))
        return VXZIP_ERR_MEMORY;
    unsigned char* dir = static_cast<unsigned char*>(std::malloc(m_oCentralDirSize));
    if (dir == nullptr)
        return VXZIP_ERR_MEMORY;
    _eVXzipResult result = VXZIP_OK;
    // The whole directory is read in one block, and a failed read skips the loop.
    if (!_bSeek(m_oCentralDirPos) || !_bRead(dir, m_oCentralDirSize))
        result = VXZIP_ERR_FORMAT;
    uint64_t at = 0;
    // Only m_oTotalEntries records are parsed; any directory bytes after them are not looked at.
    for (uint64_t i = 0; result == VXZIP_OK && i < m_oTotalEntries; ++i) {
        _stFICZIP entry;
        uint64_t used = 0;
        if (!_bGetInfoFile(dir, m_oCentralDirSize, at, entry, &used)) {
            result = VXZIP_ERR_FORMAT;
            break;
        }
        const int index = m_tabFichiers.nGetNbElement();
        // Once added, the table owns the entry's strings and _FreeEntries releases them; before
        // that point they are freed here.
        if (!m_tabFichiers.Ajoute(entry)) {
            std::free(entry.pszName);
            std::free(entry.pszComment);
            result = VXZIP_ERR_MEMORY;
            break;
        }
        // A failed index insert ends the loop at its next test, with the entry already in the
        // table.
        if (!m_index.bAjoute(entry.pszName, index))
            result = VXZIP_ERR_MEMORY;
        at += used;
        m_oReadPos = m_oCentralDirOffset + at;
    }
    std::free(dir);
    // Duplicate names are looked for only when m_bNomsUniques is set, and only after every entry
    // has loaded.
    if (result == VXZIP_OK && m_bNomsUniques && _bNomEnDouble())
        result = VXZIP_ERR_DUPLICATE;
    return result;
}

bool CWinZip::_bNomEnDouble() const
{
    // Sorted once, neighbours compared: a chain of names equal but for case
    // costs no more than distinct names.
    const auto less = [this](int a, int b) {
        for (const wchar_t *p = m_tabFichiers[a].pszName, *q = m_tabFichiers[b].pszName;; ++p, ++q) {
            // Backslash and slash count as the same character, and case matters: a/b and a\b
            // collide, while A and a do not.
            const wchar_t c = *p == L'\\' ? L'/' : *p;
            const wchar_t d = *q == L'\\' ? L'/' : *q;
            if (c != d || c == 0)
                return c < d;
        }
    };
    std::vector<int> order(static_cast<size_t>(m_tabFichiers.nGetNbElement()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), less);
    // After sorting, a neighbour that is not strictly less than the next one is equal to it, which
    // makes a duplicate.
    for (size_t i = 1; i < order.size(); ++i)
        if (!less(order[i - 1], order[i]))
            return true;
    return false;
}

_eVXzipResult CWinZip::OuvreZip(const wchar_t*, int)
{
    // The parameters are not used; the archive is read from m_pStream. On failure the entries are
    // freed, while the header fields read so far remain.
    _InitZip();
    _eVXzipResult result = _LireEntete();
    if (result == VXZIP_OK)
        result = _ChargeRepertoire();
    if (result != VXZIP_OK)
        _FreeEntries();
    return result;
}

const _stFICZIP* CWinZip::pstGetFichier(int i) const
{
    // Takes a 0-based index, unlike the 1-based number used by GoToFile.
    if (i < 0 || i >= m_tabFichiers.nGetNbElement())
        return nullptr;
    return &m_tabFichiers[i];
}

int CWinZip::GoToFile(uint64_t nEntry)
{
    // Entry numbers are 1-based. Zero, or a number past the table, leaves the current entry
    // unchanged and gives VXZIP_ERR_NO_CURRENT. m_pCurrent stays valid until the entries are
    // freed.
    if (nEntry == 0 || nEntry > static_cast<uint64_t>(m_tabFichiers.nGetNbElement()))
        return VXZIP_ERR_NO_CURRENT;
    m_nCurrentFile = nEntry;
    m_pCurrent = &m_tabFichiers[static_cast<int>(nEntry - 1)];
    return VXZIP_OK;
}

int CWinZip::FirstFile()
{
    if (m_tabFichiers.nGetNbElement() == 0) {
        m_nCurrentFile = 0;
        m_pCurrent = nullptr;
        return VXZIP_END_OF_LIST;
    }
    return GoToFile(1);
}

int CWinZip::NextFile(int bRestart)
{
    if (bRestart)
        return FirstFile();
    // At the last entry, or when no entry is current, the current entry stays as it is.
    if (m_nCurrentFile == 0 || m_nCurrentFile >= static_cast<uint64_t>(m_tabFichiers.nGetNbElement()))
        return VXZIP_END_OF_LIST;
    return GoToFile(m_nCurrentFile + 1);
}

int CWinZip::LocateFile(const wchar_t* pszName, int bCaseSensitive)
{
    if (pszName == nullptr)
        return VXZIP_ERR_READ;
    // Visits every index candidate for the key and keeps the lowest matching index, so among
    // entries with the same name the first in the directory wins.
    auto find = [&](const wchar_t* key) {
        int best = -1;
        m_index.Parcours(key, [&](int v) {
            const wchar_t* stored = m_tabFichiers[v].pszName;
            const bool match = bCaseSensitive ? std::wcscmp(stored, key) == 0 : bSameNameI(stored, key);
            if (match && (best < 0 || v < best))
                best = v;
            return true;
        });
        return best;
    };
    CTString name(pszName);
    name.Remplace(L'\\', L'/');
    int found = find(name.pszGet());
    // Names stored with backslashes of their own are found as they are.
    if (found < 0 && name.nPos(L'/') >= 0) {
        name.Remplace(L'/', L'\\');
        found = find(name.pszGet());
    }
    // The table index is 0-based, hence the plus one.
    return found < 0 ? VXZIP_ERR_READ : GoToFile(static_cast<uint64_t>(found) + 1);
}

const wchar_t* CWinZip::CurrentFile_szName()
{
    // Without a current entry an empty string is returned. The name comes back with backslashes in
    // m_sCurrentName, which the next call overwrites.
    if (m_pCurrent == nullptr)
        return L"";
    m_sCurrentName = m_pCurrent->pszName;
    m_sCurrentName.Remplace(L'/', L'\\');
    return m_sCurrentName.pszGet();
}

_eVXzipResult CWinZip::_CheckCurrentFileCoherencyHeader(uint64_t* pnDataOffset)
{
    // Reads the local header of the current entry and refuses any that disagrees with its
    // directory record. It checks the method (stored or deflated only), the name length and the
    // name ignoring case. It also checks the CRC and sizes unless either header sets the
    // descriptor flag. *pnDataOffset receives the bytes between the fixed local header and the
    // data: the name, the extra field and, for encrypted entries, the encryption header, which is
    // kept in the record for the password check.
    _stFICZIP& e = *m_pCurrent;
    *pnDataOffset = 0;
    // Refuses a local header offset that, once moved by m_oBytesBefore, would pass the end of the
    // file or wrap.
    if (e.oLocalHeader > m_oStreamSize || m_oBytesBefore > m_oStreamSize - e.oLocalHeader)
        return VXZIP_ERR_READ;
    if (!_bSeek(m_oBytesBefore + e.oLocalHeader) || !_bLectBuf(ZIP_LOCAL_SIZE))
        return VXZIP_ERR_READ;
    const unsigned char* h = m_abyHeader;
    if (ZipLE32(h) != ZIP_SIG_LOCAL)
        return VXZIP_ERR_FORMAT;
    const uint32_t version = ZipLE16(h + 4);
    const uint32_t flags = ZipLE16(h + 6);
    const uint32_t method = ZipLE16(h + 8);
    if (method != e.nMethod || (method != ZIP_METHOD_STORED && method != ZIP_METHOD_DEFLATED))
        return VXZIP_ERR_FORMAT;
    const bool descriptor = ((flags | e.nFlags) & ZIP_FLAG_DESCRIPTOR) != 0;
    if (!descriptor && ZipLE32(h + 14) != e.dwCrc)
        return VXZIP_ERR_FORMAT;
    uint64_t sizes[2] = {ZipLE32(h + 22), ZipLE32(h + 18)};  // uncompressed, compressed
    const uint32_t nName = ZipLE16(h + 26);
    const uint32_t nExtra = ZipLE16(h + 28);
    if (nName != e.nNameLength)
        return VXZIP_ERR_FORMAT;

    // The extra byte keeps the allocation request nonzero when both the name and the extra field
    // are empty.
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(nName + nExtra + 1));
    if (raw == nullptr)
        return VXZIP_ERR_MEMORY;
    _eVXzipResult result = VXZIP_OK;
    if (!_bRead(raw, nName + nExtra)) {
        result = VXZIP_ERR_FORMAT;
    } else {
        const bool utf8 = ZipNameIsUTF8(raw, nName, flags, e.nVersionMadeBy);
        const size_t nChars = ZipDecodeText(raw, nName, utf8, nullptr, 0);
        // The local name follows the same rules as the directory name: no zero byte and no more
        // than ZIP_MAX_NAME_CHARS characters.
        wchar_t* local = std::memchr(raw, 0, nName) == nullptr && nChars <= ZIP_MAX_NAME_CHARS
                             ? pszDecode(raw, nName, utf8, nChars)
                             : nullptr;
        if (local == nullptr || !bSameNameI(local, e.pszName))
            result = VXZIP_ERR_FORMAT;
        std::free(local);
        // Saturated local sizes are replaced from the local ZIP64 extra field before they are
        // compared.
        if (result == VXZIP_OK && (sizes[0] == ZIP_MAX32 || sizes[1] == ZIP_MAX32))
            ZipApplyZip64Extra(raw + nName, nExtra, nullptr, sizes);
    }
    std::free(raw);
    if (result != VXZIP_OK)
        return result;

    uint64_t offset = uint64_t{nName} + nExtra;
    if (e.bEncrypted) {
        unsigned char header[ZIP_CRYPT_HEADER_SIZE];
        if (!_bRead(header, ZIP_CRYPT_HEADER_SIZE))
            return VXZIP_ERR_FORMAT;
        for (unsigned i = 0; i < ZIP_CRYPT_HEADER_SIZE; ++i)
            e.abyCryptHeader[i] = header[i];
        offset += ZIP_CRYPT_HEADER_SIZE;
    }
    // Headers of version 45 are not held to the compressed size.
    const bool compressedOk = sizes[1] == e.oCompressedSize || descriptor || version == 45;
    const bool uncompressedOk = sizes[0] == e.oUncompressedSize || descriptor;
    if (!compressedOk || !uncompressedOk)
        return VXZIP_ERR_FORMAT;
    *pnDataOffset = offset;
    return VXZIP_OK;
}

void CWinZip::_CloseInflate()
{
    // inflateEnd runs only for a stream that was initialised, so closing twice ends the stream
    // only once.
    if (m_bStreamInit)
        inflateEnd(&m_stream);
    m_bStreamInit = 0;
}

_eVXzipResult CWinZip::OpenCurrentFileInZip()
{
    if (m_pCurrent == nullptr)
        return VXZIP_ERR_NO_CURRENT;
    // An entry that is still open is closed first. The input buffer is allocated once and kept
    // until the destructor.
    if (m_bFileOpen)
        CloseCurrentFileInZip();
    if (m_pbyInput == nullptr) {
        m_pbyInput = static_cast<unsigned char*>(std::malloc(INPUT_BUFFER_SIZE));
        if (m_pbyInput == nullptr)
            return VXZIP_ERR_MEMORY;
    }
    uint64_t start = 0;
    uint64_t compressed = 0;
    _eVXzipResult result = _ePlaceDonnees(&start, &compressed);
    if (result != VXZIP_OK)
        return result;
    const _stFICZIP& e = *m_pCurrent;

    // m_stream is zeroed before inflateInit2_, which leaves zlib its default allocator and clears
    // any input left from an earlier entry.
    std::memset(&m_stream, 0, sizeof m_stream);
    m_bEntryEncrypted = e.bEncrypted;
    if (e.bEncrypted) {
        unsigned char header[ZIP_CRYPT_HEADER_SIZE];
        for (unsigned i = 0; i < ZIP_CRYPT_HEADER_SIZE; ++i)
            header[i] = static_cast<unsigned char>(e.abyCryptHeader[i]);
        m_keys.Init(m_sPassword.pszGet());
        // The expected check byte is derived from the flags, DOS date and CRC. A header that does
        // not decrypt to it fails with VXZIP_ERR_BAD_CRYPT before any data is read.
        const unsigned char check = CZipCryptKeys::s_byCheckByte(static_cast<uint32_t>(e.nFlags),
                                                                 static_cast<uint32_t>(e.dwDosDate),
                                                                 static_cast<uint32_t>(e.dwCrc));
        if (!m_keys.bCheckHeader(header, check))
            return VXZIP_ERR_BAD_CRYPT;
    }

    m_dwExpectedCrc = static_cast<uint32_t>(e.dwCrc);
    m_dwCrc = 0;
    m_nMethod = e.nMethod;
    if (m_nMethod == ZIP_METHOD_DEFLATED) {
        // Negative window bits make zlib inflate raw deflate data with no zlib header.
        const int rc = inflateInit2_(&m_stream, -MAX_WBITS, "1.2.5", static_cast<int>(sizeof(z_stream)));
        if (rc != Z_OK)
            return rc == Z_MEM_ERROR ? VXZIP_ERR_MEMORY : VXZIP_ERR_FORMAT;
        m_bStreamInit = 1;
    }
    // m_oNextCompressed is relative to the start of the archive; m_oBytesBefore is added at each
    // read.
    m_oCompressedLeft = compressed;
    m_oUncompressedLeft = e.oUncompressedSize;
    m_oNextCompressed = start;
    m_bFinFlux = 0;
    m_eFaute = VXZIP_FAUTE_AUCUNE;
    m_bFileOpen = 1;
    return VXZIP_OK;
}

_eVXzipResult CWinZip::_ePlaceDonnees(uint64_t* poDebut, uint64_t* poCompresse)
{
    uint64_t dataOffset = 0;
    const _eVXzipResult result = _CheckCurrentFileCoherencyHeader(&dataOffset);
    if (result != VXZIP_OK)
        return result;
    // The data must lie inside the file: a size from the archive never
    // sends the reader past it.
    const _stFICZIP& e = *m_pCurrent;
    // The encryption header is taken off the compressed size; _bGetInfoFile refused encrypted
    // entries shorter than that header, so the subtraction cannot wrap. For example, a local
    // header at 100 with a 30-byte fixed part, an 8-byte name and no extra field puts the data at
    // 138, read from file offset 338 when 200 bytes come before the archive.
    const uint64_t compressed = e.oCompressedSize - (e.bEncrypted ? ZIP_CRYPT_HEADER_SIZE : 0);
    const uint64_t start = e.oLocalHeader + ZIP_LOCAL_SIZE + dataOffset;
    if (start > m_oStreamSize || m_oBytesBefore > m_oStreamSize - start ||
        compressed > m_oStreamSize - start - m_oBytesBefore)
        return VXZIP_ERR_FORMAT;
    *poDebut = start;
    *poCompresse = compressed;
    return VXZIP_OK;
}

bool CWinZip::_bRemplitEntree()
{
    if (m_oCompressedLeft == 0)
        return false;
    // With no compressed input left this returns false without setting a fault, leaving the caller
    // to decide. Each refill seeks first, so other reads on the stream in between do not disturb
    // it. A read of zero bytes counts as a read fault.
    const unsigned want =
        m_oCompressedLeft < INPUT_BUFFER_SIZE ? static_cast<unsigned>(m_oCompressedLeft) : INPUT_BUFFER_SIZE;
    unsigned got = 0;
    if (!_bSeek(m_oBytesBefore + m_oNextCompressed) || !m_pStream->bRead(m_pbyInput, want, &got) || got == 0 ||
        got > want) {
        m_eFaute = VXZIP_FAUTE_LECTURE;
        return false;
    }
    // Encrypted data is decrypted in place before inflate or the copy sees it.
    if (m_bEntryEncrypted)
        m_keys.Decrypt(m_pbyInput, got);
    m_oNextCompressed += got;
    m_oCompressedLeft -= got;
    m_stream.next_in = m_pbyInput;
    m_stream.avail_in = got;
    return true;
}

bool CWinZip::_bFinDesDonnees()
{
    // Called once the declared size has been delivered. Stored data must have used every
    // compressed byte; otherwise it is longer than declared.
    if (m_nMethod == ZIP_METHOD_STORED) {
        if (m_stream.avail_in == 0 && m_oCompressedLeft == 0)
            return true;
        m_eFaute = VXZIP_FAUTE_EXCES;
        return false;
    }
    // The stream must end here: one byte more is a stream that goes on
    // past the declared size (a bomb declared small), and finding it costs
    // no more than that byte.
    unsigned char byte = 0;
    while (!m_bFinFlux) {
        if (m_stream.avail_in == 0 && !_bRemplitEntree()) {
            if (m_eFaute == VXZIP_FAUTE_AUCUNE)
                m_eFaute = VXZIP_FAUTE_INVALIDE;
            return false;
        }
        m_stream.next_out = &byte;
        m_stream.avail_out = 1;
        // inflate gets a one-byte output buffer, so any byte it produces is data past the declared
        // size.
        const int rc = inflate(&m_stream, Z_SYNC_FLUSH);
        if (m_stream.avail_out == 0) {
            m_eFaute = VXZIP_FAUTE_EXCES;
            return false;
        }
        // Z_BUF_ERROR with no input left means only that more input is needed; the loop refills
        // and tries again.
        if (rc == Z_STREAM_END)
            m_bFinFlux = 1;
        else if (rc != Z_OK && !(rc == Z_BUF_ERROR && m_stream.avail_in == 0)) {
            m_eFaute = VXZIP_FAUTE_INVALIDE;
            return false;
        }
    }
    return true;
}

int CWinZip::bReadCurrentFileInZip(void* pBuffer, unsigned nSize, unsigned long* pnCount)
{
    if (pnCount != nullptr)
        *pnCount = 0;
    if (!m_bFileOpen || pBuffer == nullptr)
        return 0;
    // The request never exceeds the declared size still left, so the caller cannot receive bytes
    // past it.
    const unsigned out = m_oUncompressedLeft < nSize ? static_cast<unsigned>(m_oUncompressedLeft) : nSize;
    unsigned char* dst = static_cast<unsigned char*>(pBuffer);
    unsigned produced = 0;
    m_eFaute = VXZIP_FAUTE_AUCUNE;
    while (produced < out) {
        if (m_stream.avail_in == 0 && m_oCompressedLeft > 0 && !_bRemplitEntree())
            return 0;
        if (m_nMethod == ZIP_METHOD_STORED) {
            // Stored data that runs out before the declared size ends this call short. The next
            // call returns zero bytes, which the extractor counts as a short entry.
            if (m_stream.avail_in == 0)
                break;
            const unsigned n = m_stream.avail_in < out - produced ? m_stream.avail_in : out - produced;
            std::memcpy(dst + produced, m_stream.next_in, n);
            m_stream.next_in += n;
            m_stream.avail_in -= n;
            produced += n;
        } else {
            m_stream.next_out = dst + produced;
            m_stream.avail_out = out - produced;
            const int rc = inflate(&m_stream, Z_SYNC_FLUSH);
            // inflate writes straight into the caller's buffer, so produced is read back from
            // avail_out.
            produced = out - m_stream.avail_out;
            // A deflate stream that ends before the declared size likewise gives a short count,
            // then zero bytes on the next call.
            if (rc == Z_STREAM_END) {
                m_bFinFlux = 1;
                break;
            }
            // Truncated data (Z_BUF_ERROR) is a failure like any other.
            if (rc != Z_OK) {
                // Bytes produced before the failure still enter the CRC and the remaining count,
                // although the call reports none.
                if (produced > 0)
                    m_dwCrc = static_cast<uint32_t>(crc32(m_dwCrc, dst, produced));
                m_oUncompressedLeft -= produced;
                m_eFaute = VXZIP_FAUTE_INVALIDE;
                return 0;
            }
        }
    }
    if (produced > 0)
        m_dwCrc = static_cast<uint32_t>(crc32(m_dwCrc, dst, produced));
    m_oUncompressedLeft -= produced;
    // When the last declared byte has just been delivered, _bFinDesDonnees checks that the data
    // ends there.
    if (produced > 0 && m_oUncompressedLeft == 0 && !_bFinDesDonnees())
        return 0;
    if (pnCount != nullptr)
        *pnCount = produced;
    return 1;
}

int CWinZip::CloseCurrentFileInZip(int, int)
{
    // The CRC is compared only once the whole declared size has been read, so a partial read
    // closes with VXZIP_OK. The parameters are not used.
    int result = VXZIP_OK;
    if (m_bFileOpen && m_oUncompressedLeft == 0 && m_dwCrc != m_dwExpectedCrc)
        result = VXZIP_ERR_CRC;
    _CloseInflate();
    m_stream.avail_in = 0;
    m_bFileOpen = 0;
    return result;
}

int CWinZip::bSetPassword(const wchar_t* pszPassword)
{
    if (pszPassword == nullptr) {
        m_sPassword.Vide();
        return 1;
    }
    // The loop stops at the terminator, so the test catches only negative characters, which can
    // exist only where wchar_t is signed. Such a password clears the stored one and returns 0,
    // while a null pointer clears it and returns 1.
    for (const wchar_t* p = pszPassword; *p != 0; ++p) {
        if (*p <= 0) {
            m_sPassword.Vide();
            return 0;
        }
    }
    m_sPassword = pszPassword;
    return 1;
}

const wchar_t* CWinZip::CurrentFile_szExtZip(unsigned nVolume)
{
    uint64_t volume = nVolume;
    bool last;
    // 0xFFFFFFFF asks for the current entry's start disk, or 0 without a current entry, and only
    // the directory's own disk then counts as the .zip file. For an explicit number, any disk from
    // the directory's disk on is the .zip file. An earlier disk n gives .z followed by n + 1 on
    // two digits: disk 0 with the directory on disk 2 gives .z01. The text lives in m_sExtension
    // and changes with the next call.
    if (nVolume == 0xFFFFFFFF) {
        volume = m_pCurrent != nullptr ? m_pCurrent->nDiskNumberStart : 0;
        last = volume == m_oDiskWithCentralDir;
    } else {
        last = volume >= m_oDiskWithCentralDir;
    }
    if (last)
        m_sExtension = L".zip";
    else
        m_sExtension.printf(L".z%02u", static_cast<unsigned>(volume + 1));
    return m_sExtension.pszGet();
}
