// Extraction of archive entries: the one loop that reads an open entry to
// its end, and the targets it writes to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/text/zl_bin.h"
#include "installer/fd_io.h"
#include "installer/memory_stream.h"
#include "installer/vx_win_zip.h"
#include "installer/zip_records.h"

// Adapts an IXStream to the sink interface used by _eExtraireVers. A write succeeds only when the
// stream reports success and has taken all n bytes, so a partial write counts as a failure.
class CVXWinZip::CStreamSink : public CVXWinZip::ISink
{
public:
    explicit CStreamSink(IXStream* p) : m_p(p) {}
    bool bWrite(const unsigned char* p, unsigned n) override
    {
        unsigned written = 0;
        return m_p->bWrite(p, n, &written) && written == n;
    }

private:
    IXStream* m_p;
};

// Sink over a file descriptor: each write goes through bEcritToutFd and its result is returned as
// it is. The descriptor is only written to here, never opened or closed.
class CVXWinZip::CFdSink : public CVXWinZip::ISink
{
public:
    explicit CFdSink(int fd) : m_fd(fd) {}
    bool bWrite(const unsigned char* p, unsigned n) override { return bEcritToutFd(m_fd, p, n); }

private:
    int m_fd;
};

namespace {

// The most a deflate stream can give for its compressed size (a little
// above 1032 to 1), so that a declared size no data can produce is refused
// before anything is sized from it.
bool bPlausibleSize(uint64_t oUncompressed, uint64_t oCompressed, bool bDeflated)
{
    // Stored data cannot grow, so its declared size must not exceed the compressed size. For
    // deflate, the first test keeps oCompressed * 1040 from overflowing, and from that size up any
    // declared size passes. For example, 10 compressed bytes allow at most 10 * 1040 + 1024 =
    // 11424 uncompressed bytes.
    if (!bDeflated)
        return oUncompressed <= oCompressed;
    return oCompressed >= UINT64_MAX / 1040 || oUncompressed <= oCompressed * 1040 + 1024;
}

}  // namespace

// Finds the entry's rank in m_clRepertoire by name, matching case only when bCaseSensitive is
// nonzero. A negative rank means the name is absent and gives VXZIP_ERR_OPEN. When no archive is
// open, *pnPosition is left untouched.
_eVXzipResult CVXWinZip::_ePrepareExtract(const wchar_t* pszEntry, int bCaseSensitive, long* pnPosition)
{
    if (!m_bOuvert)
        return VXZIP_ERR_NOT_OPEN;
    *pnPosition = m_clRepertoire.lRang(pszEntry, bCaseSensitive);
    return *pnPosition < 0 ? VXZIP_ERR_OPEN : VXZIP_OK;
}

// Reopens the archive file if it was closed, then positions the reader on the entry (m_nNumeroZip
// is the reader's 1-based number) and opens its data. A failed password check becomes
// VXZIP_ERR_PASSWORD, a memory failure stays one, and any other open failure reads as
// VXZIP_ERR_FORMAT. On VXZIP_OK the entry is left open, and every later path of the caller must
// close it.
_eVXzipResult CVXWinZip::_eInitExtracteur(const CRepEntree& entry)
{
    if (!m_clFichier.bIsOpen() && !_bRouvre())
        return VXZIP_ERR_CREATE;
    if (m_clZip.GoToFile(entry.m_nNumeroZip) != VXZIP_OK)
        return VXZIP_ERR_READ;
    switch (m_clZip.OpenCurrentFileInZip()) {
    case VXZIP_OK:
        return VXZIP_OK;
    case VXZIP_ERR_BAD_CRYPT:
        return VXZIP_ERR_PASSWORD;
    case VXZIP_ERR_MEMORY:
        return VXZIP_ERR_MEMORY;
    default:
        return VXZIP_ERR_FORMAT;
    }
}

// Both counts are zeroed before any check, so every early return leaves them at zero; the counting
// itself is done by the reader.
_eVXzipResult CVXWinZip::eVerifieEntrees(uint64_t* pnEntree, uint64_t* pnAutre)
{
    *pnEntree = 0;
    *pnAutre = 0;
    if (!m_bOuvert)
        return _eResultat(VXZIP_ERR_NOT_OPEN);
    if (!m_clFichier.bIsOpen() && !_bRouvre())
        return _eResultat(VXZIP_ERR_CREATE);
    return _eResultat(m_clZip.eVerifieEntrees(pnEntree, pnAutre));
}

// Requires an entry opened by _eInitExtracteur and closes it before returning, whatever the
// outcome. Data is pulled in EXTRACT_BUFFER_SIZE blocks and pushed to the sink. *poWritten counts
// what the sink accepted, and m_eFaute names the reason when the result is not VXZIP_OK.
_eVXzipResult CVXWinZip::_eExtraireVers(const CRepEntree& entry, ISink& sink, uint64_t* poWritten)
{
    *poWritten = 0;
    m_eFaute = VXZIP_FAUTE_AUCUNE;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(EXTRACT_BUFFER_SIZE));
    if (buffer == nullptr) {
        m_clZip.CloseCurrentFileInZip();
        return VXZIP_ERR_MEMORY;
    }
    _eVXzipResult result = VXZIP_OK;
    for (;;) {
        unsigned long n = 0;
        // A reader failure keeps the reader's own reason when it gave one, and otherwise counts as
        // a read failure.
        if (!m_clZip.bReadCurrentFileInZip(buffer, EXTRACT_BUFFER_SIZE, &n)) {
            m_eFaute = m_clZip.eGetFaute() != VXZIP_FAUTE_AUCUNE ? m_clZip.eGetFaute() : VXZIP_FAUTE_LECTURE;
            result = VXZIP_ERR_DATA;
            break;
        }
        // A zero count is the reader's end of data; whether it came too early is decided after the
        // close.
        if (n == 0)
            break;
        // The reader stops at the entry's size; the cut keeps that true here
        // whatever it does.
        if (n > entry.m_oTailleOriginale - *poWritten)
            n = static_cast<unsigned long>(entry.m_oTailleOriginale - *poWritten);
        // Once *poWritten has reached the declared size the cut gives zero, which ends the loop
        // instead of passing an empty block to the sink.
        if (n == 0)
            break;
        // A sink that refuses the block, or takes fewer bytes than given, stops the extraction as
        // a write fault.
        if (!sink.bWrite(buffer, static_cast<unsigned>(n))) {
            m_eFaute = VXZIP_FAUTE_ECRITURE;
            result = VXZIP_ERR_DATA;
            break;
        }
        *poWritten += n;
    }
    std::free(buffer);
    // The CRC decides only when nothing failed before it.
    const int closed = m_clZip.CloseCurrentFileInZip();
    // The reader reports a CRC mismatch at close only when the whole declared size was read. A
    // read that ended early therefore closes with VXZIP_OK and is caught by the size test below
    // instead.
    if (result == VXZIP_OK && closed != VXZIP_OK) {
        m_eFaute = VXZIP_FAUTE_CRC;
        result = VXZIP_ERR_DATA;
    }
    // For example, a 5000-byte entry whose reader returns zero after 3000 bytes ends with
    // VXZIP_FAUTE_COURT and VXZIP_ERR_FORMAT.
    if (result == VXZIP_OK && *poWritten != entry.m_oTailleOriginale) {
        m_eFaute = VXZIP_FAUTE_COURT;
        result = VXZIP_ERR_FORMAT;
    }
    return result;
}

// Shared path for the stream and descriptor targets. It looks the entry up by its rank in
// m_clRepertoire, checks its sizes, opens it and streams it into the sink, and every return passes
// through _eResultat.
_eVXzipResult CVXWinZip::_eExtraitPosition(unsigned long nPosition, ISink& sink)
{
    m_eFaute = VXZIP_FAUTE_AUCUNE;
    if (!m_bOuvert)
        return _eResultat(VXZIP_ERR_NOT_OPEN);
    const CRepEntree* entry = m_clRepertoire.pclGetEntree(static_cast<long>(nPosition));
    if (entry == nullptr)
        return _eResultat(VXZIP_ERR_OPEN);
    // An empty entry succeeds without opening the reader, so the sink receives nothing.
    if (entry->m_oTailleOriginale == 0)
        return _eResultat(VXZIP_OK);
    // A size the compressed data cannot produce is refused before anything
    // is written, as for an extraction into memory.
    const _stFICZIP* z = m_clZip.pstGetFichier(static_cast<int>(entry->m_nNumeroZip) - 1);
    if (z == nullptr)
        return _eResultat(VXZIP_ERR_FORMAT);
    if (!bPlausibleSize(entry->m_oTailleOriginale, entry->m_oTailleCompresse, z->nMethod == ZIP_METHOD_DEFLATED)) {
        m_eFaute = VXZIP_FAUTE_COURT;
        return _eResultat(VXZIP_ERR_FORMAT);
    }
    _eVXzipResult result = _eInitExtracteur(*entry);
    if (result != VXZIP_OK)
        return _eResultat(result);
    // The written count is not returned to callers of this path; only the result and m_eFaute tell
    // the outcome.
    uint64_t written = 0;
    return _eResultat(_eExtraireVers(*entry, sink, &written));
}

// A null stream is refused before any lookup, so m_eFaute keeps whatever the previous extraction
// set.
_eVXzipResult CVXWinZip::eExtraitEntree(unsigned long nPosition, IXStream* pTarget)
{
    if (pTarget == nullptr)
        return _eResultat(VXZIP_ERR_CREATE);
    CStreamSink sink(pTarget);
    return _eExtraitPosition(nPosition, sink);
}

// A negative descriptor is refused the same way, before any lookup.
_eVXzipResult CVXWinZip::eExtraitEntreeFd(unsigned long nPosition, int fd)
{
    if (fd < 0)
        return _eResultat(VXZIP_ERR_CREATE);
    CFdSink sink(fd);
    return _eExtraitPosition(nPosition, sink);
}

// Removes the target only when CDiskFile::bIsAFile reports a file there; otherwise nothing
// happens.
void CVXWinZip::_EcraseFic(const wchar_t* pszTarget)
{
    if (CDiskFile::bIsAFile(pszTarget))
        CDiskFile::bForceDelete(pszTarget);
}

// Handles entries that have no data. When bit 0x4000 is set in the attributes, a directory is
// created and given the entry's access and modification times if it can be opened, then its
// attributes; failing to set the attributes fails the call. Otherwise a file is opened or created,
// stamped with the times and given the attributes, and the result of that last step is not
// checked.
_eVXzipResult CVXWinZip::_eExtraireFichierVide(const CRepEntree& entry, const wchar_t* pszTarget)
{
    if (entry.m_dwAttributs & 0x4000) {
        if (!CDiskFile::bCreateDirectory(pszTarget))
            return VXZIP_ERR_CREATE;
        CDiskFile dir;
        if (dir.bOpen(pszTarget, IXStream::XACCESS_READ, IXStream::XSHARE_NONE, IXStream::XCREATE_EXISTING,
                      IXStream::XFLAG_DIRECTORY, nullptr)) {
            dir.bSetTime(nullptr, &entry.m_stAcces, &entry.m_stModification);
            dir.Close();
        }
        if (!CDiskFile::bSetFileAttributes(pszTarget, static_cast<int>(entry.m_dwAttributs)))
            return VXZIP_ERR_CREATE;
        return VXZIP_OK;
    }
    CDiskFile file;
    // An existing file keeps its content: no truncation.
    if (!file.bOpen(pszTarget, IXStream::XACCESS_READWRITE, IXStream::XSHARE_NONE, IXStream::XCREATE_OPEN_ALWAYS,
                    IXStream::XFLAG_NONE, nullptr))
        return VXZIP_ERR_CREATE;
    file.bSetTime(nullptr, &entry.m_stAcces, &entry.m_stModification);
    file.Close();
    CDiskFile::bSetFileAttributes(pszTarget, static_cast<int>(entry.m_dwAttributs));
    return VXZIP_OK;
}

// Extracts by name to a path; the unnamed parameters are not used. The optional delete happens
// before the lookup, so it takes place even when the entry is missing. The entry is opened before
// the target, so a wrong password or a bad local header leaves the target file neither created nor
// truncated.
_eVXzipResult CVXWinZip::eExtraitFichier(const wchar_t* pszEntry, const wchar_t* pszTarget, unsigned long, HWND, int,
                                         int nFlags)
{
    if (pszTarget == nullptr)
        return _eResultat(VXZIP_ERR_CREATE);
    if (nFlags & EXTRACT_DELETE_EXISTING)
        _EcraseFic(pszTarget);
    m_sCible = pszTarget;
    long position = -1;
    _eVXzipResult result = _ePrepareExtract(pszEntry, (nFlags & EXTRACT_CASE_SENSITIVE) != 0, &position);
    if (result != VXZIP_OK)
        return _eResultat(result);
    // The rank comes from a successful lookup, which is why the pointer is dereferenced without a
    // null test.
    const CRepEntree& entry = *m_clRepertoire.pclGetEntree(position);
    if (entry.m_oTailleOriginale == 0)
        return _eResultat(_eExtraireFichierVide(entry, pszTarget));

    result = _eInitExtracteur(entry);
    if (result != VXZIP_OK)
        return _eResultat(result);
    CDiskFile target;
    // XCREATE_CREATE_ALWAYS truncates any existing file. On failure, the entry opened above is
    // closed before returning.
    if (!target.bOpen(pszTarget, IXStream::XACCESS_WRITE, IXStream::XSHARE_NONE, IXStream::XCREATE_CREATE_ALWAYS,
                      IXStream::XFLAG_NONE, nullptr)) {
        m_clZip.CloseCurrentFileInZip();
        return _eResultat(VXZIP_ERR_CREATE);
    }
    CStreamSink sink(&target);
    uint64_t written = 0;
    result = _eExtraireVers(entry, sink, &written);
    // Times and permission bits are the entry's whatever happened; the
    // result says whether the content is.
    target.bSetTime(nullptr, &entry.m_stAcces, &entry.m_stModification);
    target.Close();
    CDiskFile::bSetFileAttributes(pszTarget, static_cast<int>(entry.m_dwAttributs));
    return _eResultat(result);
}

// Extracts by name into pBuffer, always matching case-insensitively. The buffer is sized to the
// declared size before any data is read, then filled through a memory stream of that fixed
// capacity. Sizes above STRMEM_MAX_BYTES, or an entry without a reader record, are reported as
// memory errors.
_eVXzipResult CVXWinZip::eExtraitFichier(const wchar_t* pszEntry, CZLBIN* pBuffer, unsigned long, HWND, int)
{
    if (pBuffer == nullptr)
        return _eResultat(VXZIP_ERR_CREATE);
    long position = -1;
    _eVXzipResult result = _ePrepareExtract(pszEntry, 0, &position);
    if (result != VXZIP_OK)
        return _eResultat(result);
    const CRepEntree& entry = *m_clRepertoire.pclGetEntree(position);
    const _stFICZIP* z = m_clZip.pstGetFichier(static_cast<int>(entry.m_nNumeroZip) - 1);
    if (entry.m_oTailleOriginale > static_cast<uint64_t>(STRMEM_MAX_BYTES) || z == nullptr)
        return _eResultat(VXZIP_ERR_MEMORY);
    if (!bPlausibleSize(entry.m_oTailleOriginale, entry.m_oTailleCompresse, z->nMethod == ZIP_METHOD_DEFLATED))
        return _eResultat(VXZIP_ERR_FORMAT);
    const int size = static_cast<int>(entry.m_oTailleOriginale);
    // A failed resize, or no block for a nonzero size, is a memory error. A zero size returns with
    // the buffer at size zero and the reader untouched.
    if (pBuffer->nSetSize(size, 0) != 0 || (size > 0 && pBuffer->pbyGetBlock() == nullptr))
        return _eResultat(VXZIP_ERR_MEMORY);
    if (size == 0)
        return _eResultat(VXZIP_OK);

    result = _eInitExtracteur(entry);
    if (result != VXZIP_OK)
        return _eResultat(result);
    CMemoryStream memory;
    // The stream writes straight into the block of pBuffer, and _eExtraireVers cuts every write at
    // the declared size, which is the block's size.
    if (!memory.bAssociate(pBuffer->pbyGetBlock(), static_cast<unsigned>(size))) {
        m_clZip.CloseCurrentFileInZip();
        return _eResultat(VXZIP_ERR_MEMORY);
    }
    if (!memory.bOpen(L"ZIP", IXStream::XACCESS_WRITE, IXStream::XSHARE_NONE, IXStream::XCREATE_EXISTING,
                      IXStream::XFLAG_NONE, nullptr)) {
        m_clZip.CloseCurrentFileInZip();
        return _eResultat(VXZIP_ERR_CREATE);
    }
    CStreamSink sink(&memory);
    uint64_t written = 0;
    result = _eExtraireVers(entry, sink, &written);
    memory.Close();
    return _eResultat(result);
}
