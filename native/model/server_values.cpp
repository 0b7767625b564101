// The server's own values of a row's identifying columns: appending, finding,
// copying and the row cache's stored form.
#include "native/model/server_values.h"

#include <cstdlib>
#include <cstring>

namespace {

// One entry: this header, then the guard, the text and the companion bytes.
struct stHEADER
{
    // Column number of the entry; 0xFFFF also carries the no-row marker.
    uint16_t nColumn;
    // Form of the value; DropColumn sets it to NA_SF_NONE in place.
    uint8_t eForm;
    uint8_t bNull;
    // The three lengths that follow; with the header they give the entry's size.
    uint32_t nGuard;
    uint32_t nText;
    uint32_t nCompanion;
};
// The stored form is these 16 bytes copied raw, so the layout must not change size.
static_assert(sizeof(stHEADER) == 16);

constexpr uint64_t kHeader = sizeof(stHEADER);

// The lengths are summed in 64 bits, so three 32-bit lengths cannot wrap around.
uint64_t nEntrySize(const stHEADER& h)
{
    return kHeader + uint64_t{h.nGuard} + h.nText + h.nCompanion;
}

}  // namespace

CNAServerValues::~CNAServerValues()
{
    // The buffer comes from realloc, so free releases it.
    std::free(m_pby);
}

// Growth doubles from 64 bytes and never passes kMaxSize: with a capacity of 64 and a need of 200,
// doubling gives 128, which is raised to 200.
bool CNAServerValues::_bReserve(uint64_t nSize)
{
    if (nSize <= m_nCapacity)
        return true;
    if (nSize > kMaxSize)
        return false;
    uint64_t nNew = m_nCapacity < 64 ? 64 : uint64_t{m_nCapacity} * 2;
    if (nNew < nSize)
        nNew = nSize;
    if (nNew > kMaxSize)
        nNew = kMaxSize;
    // When realloc fails, the old buffer and capacity stay as they were.
    void* p = std::realloc(m_pby, static_cast<size_t>(nNew));
    if (p == nullptr)
        return false;
    m_pby = static_cast<unsigned char*>(p);
    m_nCapacity = static_cast<uint32_t>(nNew);
    return true;
}

int CNAServerValues::bAdd(int nColumn, uint8_t eForm, bool bNull, const unsigned char* pbyGuard, uint64_t nGuard,
                          const unsigned char* pbyText, uint64_t nText, const unsigned char* pbyCompanion,
                          uint64_t nCompanion)
{
    // Any argument out of range clears the whole set rather than leaving it without this entry, so
    // a partial set is never kept.
    if (nColumn < 0 || nColumn > 0xFFFF || nGuard > kMaxSize || nText > kMaxSize || nCompanion > kMaxSize) {
        Reset();
        return 0;
    }
    const uint64_t nEntry = kHeader + nGuard + nText + nCompanion;
    // Any index goes stale once the set changes, so it is rebuilt on the next bFind.
    m_bIndexed = false;
    // Checked in 64 bits: the used size plus the new entry must fit under kMaxSize, or the set is
    // cleared.
    if (!_bReserve(uint64_t{m_nUsed} + nEntry)) {
        Reset();
        return 0;
    }
    const stHEADER h{static_cast<uint16_t>(nColumn), eForm, static_cast<uint8_t>(bNull ? 1 : 0),
                     static_cast<uint32_t>(nGuard), static_cast<uint32_t>(nText), static_cast<uint32_t>(nCompanion)};
    unsigned char* p = m_pby + m_nUsed;
    // The header is copied with memcpy because entries follow one another with no alignment.
    std::memcpy(p, &h, kHeader);
    p += kHeader;
    if (nGuard > 0)
        std::memcpy(p, pbyGuard, static_cast<size_t>(nGuard));
    p += nGuard;
    if (nText > 0)
        std::memcpy(p, pbyText, static_cast<size_t>(nText));
    p += nText;
    if (nCompanion > 0)
        std::memcpy(p, pbyCompanion, static_cast<size_t>(nCompanion));
    m_nUsed += static_cast<uint32_t>(nEntry);
    return 1;
}

// Maps each column to its first entry's offset plus 1, so 0 means absent. When a column has
// several entries, the first one wins.
void CNAServerValues::_Index() const
{
    m_index.clear();
    uint64_t nAt = 0;
    try {
        while (nAt + kHeader <= m_nUsed) {
            stHEADER h;
            // The header is copied out because it may sit at an unaligned offset.
            std::memcpy(&h, m_pby + nAt, kHeader);
            if (h.nColumn >= m_index.size())
                m_index.resize(size_t{h.nColumn} + 1, 0);
            if (m_index[h.nColumn] == 0)
                m_index[h.nColumn] = static_cast<uint32_t>(nAt) + 1;
            nAt += nEntrySize(h);
        }
    } catch (...) {
        // Without memory for the index, the look-ups walk the entries.
        m_index.clear();
        return;
    }
    m_bIndexed = true;
}

bool CNAServerValues::bFind(int nColumn, stVALUE* pstValue) const
{
    if (nColumn < 0 || nColumn > 0xFFFF)
        return false;
    if (!m_bIndexed)
        _Index();
    uint64_t nAt = 0;
    // With an index, the walk starts at the column's first entry and matches on the first header.
    // Without one, it scans from the start.
    if (m_bIndexed) {
        if (static_cast<size_t>(nColumn) >= m_index.size() || m_index[static_cast<size_t>(nColumn)] == 0)
            return false;
        nAt = m_index[static_cast<size_t>(nColumn)] - 1;
    }
    while (nAt + kHeader <= m_nUsed) {
        stHEADER h;
        std::memcpy(&h, m_pby + nAt, kHeader);
        if (h.nColumn == nColumn) {
            // The pointers point into m_pby, so they stay valid only until the next change to the
            // set.
            const unsigned char* p = m_pby + nAt + kHeader;
            pstValue->eForm = h.eForm;
            pstValue->bNull = h.bNull != 0;
            pstValue->pbyGuard = p;
            pstValue->nGuard = h.nGuard;
            pstValue->pbyText = p + h.nGuard;
            pstValue->nText = h.nText;
            pstValue->pbyCompanion = p + h.nGuard + h.nText;
            pstValue->nCompanion = h.nCompanion;
            return true;
        }
        nAt += nEntrySize(h);
    }
    return false;
}

void CNAServerValues::DropColumn(int nColumn)
{
    stVALUE value;
    if (!bFind(nColumn, &value))
        return;
    // The entry's header lies right before its guard.
    unsigned char* pHeader = m_pby + (value.pbyGuard - m_pby) - kHeader;
    stHEADER h;
    std::memcpy(&h, pHeader, kHeader);
    h.eForm = NA_SF_NONE;
    std::memcpy(pHeader, &h, kHeader);
}

namespace {

// The marker's column: past any column a record keeps values of.
constexpr int kNoRowColumn = 0xFFFF;

}  // namespace

// The marker is the only entry: its form is NA_SF_NO_ROW, and its one text byte holds the cause.
bool CNAServerValues::bMarkNamesNoRow(eNA_NOROWCAUSE eCause)
{
    Reset();
    const unsigned char byCause = eCause;
    return bAdd(kNoRowColumn, NA_SF_NO_ROW, false, nullptr, 0, &byCause, 1, nullptr, 0) != 0;
}

bool CNAServerValues::bNamesNoRow() const
{
    stVALUE value;
    return bFind(kNoRowColumn, &value) && value.eForm == NA_SF_NO_ROW;
}

eNA_NOROWCAUSE CNAServerValues::eGetNoRowCause() const
{
    stVALUE value;
    // A missing marker, a wrong form, a wrong length or an unknown cause byte all read as
    // NA_NOROW_STORED_OTHERWISE.
    if (!bFind(kNoRowColumn, &value) || value.eForm != NA_SF_NO_ROW || value.nText != 1 ||
        value.pbyText[0] > NA_NOROW_WRITE_UNFOLLOWED)
        return NA_NOROW_STORED_OTHERWISE;
    return static_cast<eNA_NOROWCAUSE>(value.pbyText[0]);
}

int CNAServerValues::bCopy(const CNAServerValues* pclSource)
{
    // Copying onto itself returns early, before Reset could clear the source.
    if (pclSource == this)
        return 1;
    Reset();
    // A null or empty source leaves this set empty and succeeds.
    if (pclSource == nullptr || pclSource->m_nUsed == 0)
        return 1;
    if (!_bReserve(pclSource->m_nUsed))
        return 0;
    std::memcpy(m_pby, pclSource->m_pby, pclSource->m_nUsed);
    m_nUsed = pclSource->m_nUsed;
    m_bIndexed = false;
    return 1;
}

bool CNAServerValues::s_bSame(const CNAServerValues* a, const CNAServerValues* b)
{
    // A null set counts as empty, so a null set and an empty one are the same; otherwise their
    // bytes are compared.
    const uint32_t nA = a != nullptr ? a->m_nUsed : 0;
    const uint32_t nB = b != nullptr ? b->m_nUsed : 0;
    return nA == nB && (nA == 0 || std::memcmp(a->m_pby, b->m_pby, nA) == 0);
}

// Writes exactly m_nUsed bytes, the same entries DeSerialize reads back; a buffer too small gets
// nothing.
int CNAServerValues::Serialize(unsigned char* pbyOut, unsigned long nSize) const
{
    if (nSize < m_nUsed)
        return 0;
    if (m_nUsed > 0)
        std::memcpy(pbyOut, m_pby, m_nUsed);
    return 1;
}

// An empty buffer is well formed. Otherwise each header must fit, and so must the entry its
// lengths describe, up to the exact end.
bool CNAServerValues::s_bWellFormed(const unsigned char* pby, uint64_t nSize)
{
    uint64_t nAt = 0;
    while (nAt < nSize) {
        if (nSize - nAt < kHeader)
            return false;
        stHEADER h;
        std::memcpy(&h, pby + nAt, kHeader);
        const uint64_t nEntry = nEntrySize(h);
        if (nEntry > nSize - nAt)
            return false;
        nAt += nEntry;
    }
    return true;
}

int CNAServerValues::DeSerialize(const unsigned char* pbyIn, unsigned long nSize)
{
    // Every check runs before Reset, so input that is rejected leaves the current values
    // untouched.
    if (nSize > kMaxSize || (nSize > 0 && pbyIn == nullptr) || !s_bWellFormed(pbyIn, nSize))
        return 0;
    Reset();
    if (nSize == 0)
        return 1;
    if (!_bReserve(nSize))
        return 0;
    std::memcpy(m_pby, pbyIn, nSize);
    m_nUsed = static_cast<uint32_t>(nSize);
    m_bIndexed = false;
    return 1;
}
