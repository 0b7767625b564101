// The column index of memos over a sorted array of row numbers.
#include "native/model/cache_index_memo.h"

#include <string>

#include "common/text/any.h"
#include "native/access/statement.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"

namespace {

// Comparisons take records as bytes, so the record texts built here are handed over through their
// own storage; the pointer is good only while the string lives and is unchanged.
const unsigned char* pbyOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

CIndexMemo::CIndexMemo(CNAError* pclError, CNARecordCache* pclCache, CNAColumn* pclColumn, CNAStatement* pclStatement)
    : CIndexItem(pclError, pclCache, pclColumn, pclStatement)
{
    // Lets the base class have the rows in this index's order through m_fnRowsInOrder.
    m_fnRowsInOrder = [this](std::vector<int32_t>* pRows) { return _bRowsInOrder(pRows); };
}

CIndexMemo::~CIndexMemo() = default;

int CIndexMemo::bInit()
{
    // Without a cache or a column there is nothing to index.
    if (m_pclCache == nullptr || m_pclColumn == nullptr)
        return 0;
    // In a column the server weighs, every row's record must be kept before insertion, because
    // _bInsertRow reads the row's kept record rather than keying its value.
    if (_bServer() && !_bWeighRows())
        return 0;
    const int nRows = m_pclCache->nGetRowCount();
    // Only present rows are entered. The first row that cannot be entered stops the load with 0
    // and keeps the rows entered before it.
    for (int i = 0; i < nRows; ++i) {
        if (m_pclCache->eGetRecordState(i) == NA_RS_PRESENT && !_bInsertRow(i))
            return 0;
    }
    return 1;
}

int CIndexMemo::_bRecordOf(const CAny& clValue, uint8_t nKind, std::string* psOut, const CNARecordValue* pclRow)
{
    // Outside the server's weights the record is built from the value. Under them, the kept record
    // of the value (or of pclRow) is copied.
    if (!_bServer())
        return m_clKeys.bRecord(clValue, nKind, psOut);
    const std::string* psRecord = _psRecordOf(clValue, pclRow);
    if (psRecord == nullptr)
        return 0;
    *psOut = *psRecord;
    return 1;
}

int CIndexMemo::bCompareRowWith(int nRow, const CAny& clValue, uint8_t nKind, int* pnOrder)
{
    std::string sRecord;
    // Under the server's weights only a value's own record can be produced, so bound kinds are
    // refused with 0.
    if ((_bServer() && nKind != CNASortKey::kValueRecord) || !_bRecordOf(clValue, nKind, &sRecord))
        return 0;
    return _bCompareValues(pnOrder, nRow, reinterpret_cast<const unsigned char*>(sRecord.data()));
}

int CIndexMemo::_bRowsInOrder(std::vector<int32_t>* pRows)
{
    const int nCount = m_tabRows.nGetNbElement();
    // m_tabRows is kept sorted by record, so a plain copy is already in the index's order.
    pRows->assign(static_cast<size_t>(nCount), 0);
    for (int i = 0; i < nCount; ++i)
        (*pRows)[static_cast<size_t>(i)] = m_tabRows[i];
    return 1;
}

// Binary search for the first entry not below the record, or, with bUpper, the first entry above
// it. For entries a, b, b, c and record b, this gives 1, or 3 with bUpper. A failed comparison
// returns 0.
int CIndexMemo::_bBound(const unsigned char* pbyRecord, bool bUpper, int* pnIndex)
{
    int nLow = 0;
    int nHigh = m_tabRows.nGetNbElement();
    while (nLow < nHigh) {
        const int nMiddle = nLow + (nHigh - nLow) / 2;
        int nCompare = 0;
        if (!_bCompareValues(&nCompare, m_tabRows[nMiddle], pbyRecord))
            return 0;
        if (nCompare < 0 || (bUpper && nCompare == 0))
            nLow = nMiddle + 1;
        else
            nHigh = nMiddle;
    }
    *pnIndex = nLow;
    return 1;
}

int CIndexMemo::_bFind(const unsigned char* pbyRecord, int bInsertion, int* pnPosition, int* pbFound)
{
    int nAbove = 0;
    if (!_bBound(pbyRecord, true, &nAbove))
        return 0;
    // With no entry in front of the upper bound, the compare stays 1, so nothing is found.
    int nCompare = 1;
    if (nAbove > 0 && !_bCompareValues(&nCompare, m_tabRows[nAbove - 1], pbyRecord))
        return 0;
    *pbFound = nCompare == 0;
    // Found gives the last equal entry. Not found gives, for an insertion, the first entry above
    // the value (-1 when the value is above all of them), or otherwise the last entry below it (-1
    // when there is none). With a, b, b, c and d, an insertion gets -1.
    if (*pbFound)
        *pnPosition = nAbove - 1;
    else if (bInsertion)
        *pnPosition = nAbove < m_tabRows.nGetNbElement() ? nAbove : -1;
    else
        *pnPosition = nAbove - 1;
    return 1;
}

int CIndexMemo::_bSkipUnfound(const CAny* pclSearch, int nDirection, int64_t* pnIndex)
{
    std::string sLow, sHigh;
    // If either bound cannot be built, the index is left where it is.
    if (!m_clKeys.bRecord(*pclSearch, CNASortKey::kLowBound, &sLow) ||
        !m_clKeys.bRecord(*pclSearch, CNASortKey::kHighBound, &sHigh))
        return 1;
    // Walks until a row lies outside the prefix's bounds, cannot be read, or is matched by LIKE.
    // Running out leaves *pnIndex at -1 or at the count, which the callers take as off the array.
    for (; *pnIndex >= 0 && *pnIndex < m_tabRows.nGetNbElement(); *pnIndex += nDirection) {
        const int nRow = m_tabRows[static_cast<int>(*pnIndex)];
        int nLow = 0, nHigh = 0;
        if (!_bCompareValues(&nLow, nRow, pbyOf(sLow)) || !_bCompareValues(&nHigh, nRow, pbyOf(sHigh)))
            return 0;
        CAny clValue;
        if (nLow < 0 || nHigh > 0 || !_bGetRecordValue(&clValue, nRow) || m_clKeys.bMatches(clValue, *pclSearch, 1))
            return 1;
    }
    return 1;
}

int CIndexMemo::_bSearchStart(const CAny* pclValue, int bPrefix, bool bBackward, int64_t* pnIndex)
{
    std::string sRecord;
    // An exact search uses the value's record. A prefix search starts forward at the first entry
    // not below the low bound, and backward at the last entry not above the high bound.
    const uint8_t nKind = !bPrefix ? CNASortKey::kValueRecord : bBackward ? CNASortKey::kHighBound : CNASortKey::kLowBound;
    int nBound = 0;
    if (!m_clKeys.bRecord(*pclValue, nKind, &sRecord) || !_bBound(pbyOf(sRecord), bBackward, &nBound))
        return 0;
    *pnIndex = bBackward ? nBound - 1 : nBound;
    return !bPrefix || _bSkipUnfound(pclValue, bBackward ? -1 : 1, pnIndex);
}

int CIndexMemo::bInsertRecord(int nRow, CAny*)
{
    if (nRow < 0)
        return 0;
    // m_nGeneration changes on every insertion with a valid row and on every deletion, even one
    // that fails or finds nothing.
    ++m_nGeneration;
    // The row's text is weighed again: a row written comes with its new
    // value.
    if (_bServer() && !_bKeepRowRecord(nRow, nullptr))
        return 0;
    // The value given is ignored; the row's entry is taken from the cache.
    return _bInsertRow(nRow);
}

int CIndexMemo::_bInsertRow(int nRow)
{
    CAny clValue;
    std::string sRecord;
    int nPlace = 0;
    if (_bServer()) {
        const unsigned char* pbyRecord = _pbyRowRecord(nRow);
        if (pbyRecord == nullptr)
            return 0;
        // The kept record's length comes from the record itself, through s_nRecordSize.
        sRecord.assign(reinterpret_cast<const char*>(pbyRecord), CNASortKey::s_nRecordSize(pbyRecord));
    } else if (!_bGetRecordValue(&clValue, nRow) || !m_clKeys.bRecord(clValue, CNASortKey::kValueRecord, &sRecord)) {
        return 0;
    }
    // Inserting at the upper bound puts a row after the rows already equal to it, so equal rows
    // stay in the order they were entered.
    if (!_bBound(pbyOf(sRecord), true, &nPlace))
        return 0;
    if (!m_tabRows.Insere(nRow, nPlace)) {
        _SetNoMemory();
        return 0;
    }
    // Keeps the position on the same row. With the current position at 2 and an insertion at 2, it
    // becomes 3.
    if (m_nCurrent >= nPlace)
        ++m_nCurrent;
    return 1;
}

int CIndexMemo::bDeleteRecord(int nRow, CAny*)
{
    ++m_nGeneration;
    const int nCount = m_tabRows.nGetNbElement();
    int i = 0;
    // Linear search by row number. A row that is absent still answers 1.
    while (i < nCount && m_tabRows[i] != nRow)
        ++i;
    if (i == nCount)
        return 1;
    m_tabRows.Supprime(i, 1);
    // When the current entry itself was removed, m_nCurrent now names the next entry, and m_bOff
    // marks that it does not stand on one.
    if (m_nCurrent > i)
        --m_nCurrent;
    else if (m_nCurrent == i)
        m_bOff = 1;
    return 1;
}

int CIndexMemo::bGetRecordPosition(eNA_PARSEDIRECTION eDirection, int nCount, int* pnRow, unsigned* pnDuplicateIndex)
{
    if (pnDuplicateIndex != nullptr)
        *pnDuplicateIndex = 0;
    if (pnRow != nullptr)
        *pnRow = -1;
    const int nEntries = m_tabRows.nGetNbElement();
    // An empty index leaves *pnRow at -1 and still succeeds.
    if (nEntries == 0)
        return 1;
    int bPrefix = 0;
    const CAny* pclSearch = _pclGetSearch(&bPrefix);
    const int64_t n = nCount;
    int64_t nFrom;
    int nDirection = 1;
    int64_t nSteps;
    const bool bServerSearch = pclSearch != nullptr && _bServer();
    switch (static_cast<int>(eDirection)) {
    case 0:
        // From the first entry not below the value: equal memos are read from
        // the first of them on, as the keys of the other columns are.
        nFrom = 0;
        if (pclSearch != nullptr && !(bServerSearch ? _bServerSearchStart(pclSearch, bPrefix, false, &nFrom)
                                                    : _bSearchStart(pclSearch, bPrefix, false, &nFrom)))
            return 0;
        // Standing on the start counts as the first step. For nCount 3 from the first entry, there
        // are 2 more steps, which land on entry 2.
        nSteps = n - 1;
        break;
    case 1:
        nFrom = nEntries - 1;
        if (pclSearch != nullptr && !(bServerSearch ? _bServerSearchStart(pclSearch, bPrefix, true, &nFrom)
                                                    : _bSearchStart(pclSearch, bPrefix, true, &nFrom)))
            return 0;
        nDirection = -1;
        nSteps = n - 1;
        break;
    case 2:
        nFrom = m_nCurrent;
        nSteps = n;
        break;
    case 3:
        nFrom = m_nCurrent;
        nDirection = -1;
        nSteps = n;
        break;
    default:
        // Staying put while off a record gives no row.
        if (m_bOff)
            return 1;
        nFrom = m_nCurrent;
        nSteps = 0;
        break;
    }
    // A negative count moves the other way by its size.
    if (nSteps < 0) {
        nSteps = -nSteps;
        nDirection = -nDirection;
    }
    int64_t nTarget = nFrom;
    if (bServerSearch) {
        // Each step passes over the rows between the first and the last
        // found one that the search does not find.
        if (!_bPrepareServerSearch(*pclSearch, bPrefix))
            return 0;
        for (int64_t k = 0; k < nSteps && nTarget >= 0 && nTarget < nEntries; ++k)
            nTarget = _nServerStep(nTarget, nDirection);
    } else if (pclSearch != nullptr && bPrefix) {
        // Each step passes over the rows the search does not find.
        for (int64_t k = 0; k < nSteps && nTarget >= 0 && nTarget < nEntries; ++k) {
            nTarget += nDirection;
            // A step is taken first, then the rows LIKE would not find are passed over. If they
            // run out, the index goes off the array and the loop ends.
            if (!_bSkipUnfound(pclSearch, nDirection, &nTarget))
                return 0;
        }
    } else {
        // The 64-bit arithmetic cannot overflow for int counts.
        nTarget = nFrom + nDirection * nSteps;
    }
    // A move off either end keeps the old position and answers 1 with *pnRow -1.
    if (nTarget < 0 || nTarget >= nEntries)
        return 1;
    m_nCurrent = static_cast<int32_t>(nTarget);
    m_bOff = 0;
    if (pnRow != nullptr)
        *pnRow = m_tabRows[m_nCurrent];
    return 1;
}

int CIndexMemo::nGetCurrentRecordId()
{
    // Also covers a position just past the end, which bSetCurrentPos can leave.
    if (m_bOff || m_nCurrent < 0 || m_nCurrent >= m_tabRows.nGetNbElement())
        return -1;
    return m_tabRows[m_nCurrent];
}

int CIndexMemo::nGetRecordNbr()
{
    return m_tabRows.nGetNbElement();
}

int CIndexMemo::nGetPreviousRecordNbr()
{
    // The current index is the number of entries in front of it.
    return m_nCurrent;
}

int CIndexMemo::_bFindOriginalRow(const unsigned char* pbyRecord, int nSkip, int* pnPosition)
{
    CNARecord* pclRecord = _pclGetRecordNoRef();
    const CNARecordValue* pclOriginal = pclRecord != nullptr ? pclRecord->pclGetOriginalRecordValueNoRef() : nullptr;
    // Without an original record, the position stays on the last equal entry.
    if (pclOriginal == nullptr)
        return 1;
    // The run of entries equal to the record ends at the position found.
    int nFirst = *pnPosition;
    for (int nCompare = 0; nFirst > 0; --nFirst) {
        if (!_bCompareValues(&nCompare, m_tabRows[nFirst - 1], pbyRecord))
            return 0;
        if (nCompare != 0)
            break;
    }
    int nHit = -1;
    // The first entry among the equal ones whose cached row equals the original in every column.
    for (int i = nFirst; i <= *pnPosition && nHit < 0; ++i)
        if (m_pclCache->bEquals(m_tabRows[i], pclOriginal, 1) != 0)
            nHit = i;
    // A record no entry holds as it is keeps the last equal entry.
    if (nHit < 0)
        return 1;
    // Rows alike in every column: the record's rank among them.
    for (int k = 0; k < nSkip && nHit < *pnPosition && m_pclCache->bEquals(m_tabRows[nHit + 1], pclOriginal, 1) != 0;
         ++k)
        ++nHit;
    *pnPosition = nHit;
    return 1;
}

int CIndexMemo::bSetCurrentPos(int nRow, int nSkip, int* pbFound)
{
    if (pbFound != nullptr)
        *pbFound = 0;
    const int nEntries = m_tabRows.nGetNbElement();
    int nPosition = -1;
    int bFound = 0;
    if (nRow == -1) {
        // By the record's own text as the server sent it, as its row was
        // weighed.
        CAny clValue;
        std::string sRecord;
        const CNARecordValue* pclOriginal = nullptr;
        if (!_bGetOriginalValue(&clValue, &pclOriginal) ||
            !_bRecordOf(clValue, CNASortKey::kValueRecord, &sRecord, pclOriginal) ||
            !_bFind(pbyOf(sRecord), 1, &nPosition, &bFound))
            return 0;
        // A value above every entry leaves the position past the end and not found. Any other
        // unfound value stands on the first entry above it.
        if (nPosition < 0)
            nPosition = nEntries;
        else if (bFound && !_bFindOriginalRow(pbyOf(sRecord), nSkip, &nPosition))
            return 0;
    } else {
        // A row number, as the other index takes it: the entry of that row.
        for (int i = 0; i < nEntries && nPosition < 0; ++i) {
            // A row number that no entry holds answers 0 and leaves the position as it was.
            if (m_tabRows[i] == nRow)
                nPosition = i;
        }
        if (nPosition < 0)
            return 0;
        bFound = 1;
    }
    m_nCurrent = nPosition;
    m_bOff = 0;
    if (pbFound != nullptr)
        *pbFound = bFound;
    return 1;
}

int CIndexMemo::_bServerSearchStart(const CAny* pclSearch, int bGeneric, bool bBackward, int64_t* pnIndex)
{
    if (!_bPrepareServerSearch(*pclSearch, bGeneric))
        return 0;
    // A negative result means the search found no row.
    const int64_t nFound = _nServerStart(bBackward);
    if (nFound >= 0) {
        *pnIndex = nFound;
        return 1;
    }
    // Nothing found: where the value would stand.
    std::string sRecord;
    int nBound = 0;
    // Forward, this is the first entry not below the value; backward, the last entry not above it.
    if (!_bRecordOf(*pclSearch, CNASortKey::kValueRecord, &sRecord) || !_bBound(pbyOf(sRecord), bBackward, &nBound))
        return 0;
    *pnIndex = bBackward ? nBound - 1 : nBound;
    return 1;
}
