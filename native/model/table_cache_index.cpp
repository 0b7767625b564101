// A column index over a complete row cache: its making, its answers and the
// writes it follows.
#include "native/model/table_cache_index.h"

#include <new>

#include "common/system/x_error.h"
#include "common/text/any.h"
#include "common/text/any_calcul.h"
#include "common/text/str_compare.h"
#include "native/model/na_item_description.h"
#include "native/driver/error_object.h"
#include "native/model/cache_index_fixed_size.h"
#include "native/model/cache_index_memo.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"

// The error object is held through its own AddRef, the cache and the column through REF_AddRef;
// the statement is only stored. A null cache or column is kept as null, and bInit then returns 0.
CNATableCacheIndex::CNATableCacheIndex(CNAError* pclError, CNARecordCache* pclCache, CNAColumn* pclColumn,
                                       CNAStatement* pclStatement)
    : m_pclError(pclError), m_pclCache(pclCache), m_pclColumn(pclColumn), m_pclStatement(pclStatement)
{
    if (m_pclError != nullptr)
        m_pclError->AddRef();
    if (m_pclCache != nullptr)
        REF_AddRef(m_pclCache);
    if (m_pclColumn != nullptr)
        REF_AddRef(m_pclColumn);
}

CNATableCacheIndex::~CNATableCacheIndex()
{
    // The index reads the cache and the column: it goes first.
    delete m_pclIndex;
    if (m_pclColumn != nullptr)
        REF_Release(m_pclColumn);
    if (m_pclCache != nullptr)
        REF_Release(m_pclCache);
    if (m_pclError != nullptr)
        m_pclError->nRelease();
}

int CNATableCacheIndex::bInit()
{
    // A second bInit returns 1 without rebuilding, so a collation set after the first bInit never
    // reaches the column index.
    if (m_pclIndex != nullptr)
        return 1;
    if (m_pclColumn == nullptr || m_pclCache == nullptr)
        return 0;
    // A memo column gets a CIndexMemo, any other column a CIndexFixedSizeItem; both take the same
    // four arguments.
    if (m_pclColumn->bIsMemo())
        m_pclIndex = new (std::nothrow) CIndexMemo(m_pclError, m_pclCache, m_pclColumn, m_pclStatement);
    else
        m_pclIndex = new (std::nothrow) CIndexFixedSizeItem(m_pclError, m_pclCache, m_pclColumn, m_pclStatement);
    // With std::nothrow a failed allocation gives null, not an exception; m_pclIndex stays null,
    // so every answer below is the empty one and a later bInit tries again.
    if (m_pclIndex == nullptr) {
        if (m_pclError != nullptr)
            m_pclError->SetOutOfMemory(NA_SRC_DATAACCESS, 0);
        return 0;
    }
    // The collation is handed over before the column index builds, because its order depends on
    // it; SetCollation must therefore come before bInit.
    m_pclIndex->SetCollation(m_collation.pclBuiltIn, m_collation.pServer, m_collation.pWeighed, m_collation.pMembers);
    return m_pclIndex->bInit();
}

int CNATableCacheIndex::nJudgeFound(const INAItemDescription* piItem, const CAny& clSearch, int bGeneric,
                                    CNARecord* pclRecord) const
{
    // -1 means "not this index's column": no index, no item, no record, or an item whose name
    // differs from the indexed column's. Names are compared rather than pointers, so an item that
    // is an equal copy still matches.
    if (m_pclIndex == nullptr || piItem == nullptr || pclRecord == nullptr || m_pclColumn == nullptr ||
        m_pclColumn->piGetItemNoRef() == nullptr ||
        STR_nCompareW(piItem->pszGetName(), m_pclColumn->piGetItemNoRef()->pszGetName(), 3) != 0)
        return -1;
    // The column is looked up in the given record through the index column's item, so the record
    // need not be the one the index column belongs to.
    CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(m_pclColumn->piGetItemNoRef());
    CAny clValue;
    // A record that lacks the column, or whose compared value cannot be read, counts as not found
    // (0) rather than as another column (-1).
    if (pclColumn == nullptr || !pclColumn->bGetComparedValue(&clValue))
        return 0;
    // The match is decided by the column index itself, so the judgement follows the same
    // comparison and collation that order the index.
    return m_pclIndex->bMatches(clValue, clSearch, bGeneric);
}

int CNATableCacheIndex::bGetRecordPosition(eNA_PARSEDIRECTION eDirection, int nCount, int* pnRow,
                                           unsigned* pnDuplicateIndex)
{
    if (m_pclIndex != nullptr)
        return m_pclIndex->bGetRecordPosition(eDirection, nCount, pnRow, pnDuplicateIndex);
    // Without an index, the outputs are still written, so a caller never reads values left unset.
    if (pnRow != nullptr)
        *pnRow = -1;
    if (pnDuplicateIndex != nullptr)
        *pnDuplicateIndex = 0;
    return 0;
}

int CNATableCacheIndex::nGetCurrentRecordId()
{
    return m_pclIndex != nullptr ? m_pclIndex->nGetCurrentRecordId() : -1;
}

int CNATableCacheIndex::nGetRecordNbr()
{
    return m_pclIndex != nullptr ? m_pclIndex->nGetRecordNbr() : 0;
}

int CNATableCacheIndex::nGetPreviousRecordNbr()
{
    return m_pclIndex != nullptr ? m_pclIndex->nGetPreviousRecordNbr() : 0;
}

int CNATableCacheIndex::bSetCurrentPos(int nRow, int nSkip, int* pbFound)
{
    if (m_pclIndex != nullptr)
        return m_pclIndex->bSetCurrentPos(nRow, nSkip, pbFound);
    if (pbFound != nullptr)
        *pbFound = 0;
    return 0;
}

void CNATableCacheIndex::OnNotifyOperation(int eOperation, int nRow, unsigned)
{
    constexpr int kUpdate = 2, kInsert = 3, kDelete = 4;
    // m_pclIndex is non-null only after bInit has seen a column, so m_pclColumn is used below
    // without a check.
    if (m_pclIndex == nullptr || (eOperation != kUpdate && eOperation != kInsert && eOperation != kDelete))
        return;
    // An update both leaves and comes, an insert only comes, a delete only leaves.
    const bool bLeaves = eOperation != kInsert;
    const bool bComes = eOperation != kDelete;
    CAny clOld;
    CAny clNew;
    if (bLeaves) {
        // The old value is read from the column's record's original row, so that record must still
        // hold its value from before the write when this is called; without it, the whole
        // notification is dropped, including the insert half of an update.
        CNARecord* pclRecord = m_pclColumn->pclGetRecordNoRef();
        const CNARecordValue* pclOriginal = pclRecord != nullptr ? pclRecord->pclGetOriginalRecordValueNoRef() : nullptr;
        if (pclOriginal == nullptr || !m_pclColumn->bGetRowValue(&clOld, pclOriginal))
            return;
    }
    if (bComes && !m_pclColumn->bGetCurrentValue(&clNew, 0))
        return;
    if (eOperation == kUpdate) {
        int bEqual = 0;
        // A result up to 99 counts as a successful comparison. When the key is unchanged, the row
        // is only reported as written instead of being taken out and put back.
        if (nEgalite(clNew, clOld, &bEqual, 0) <= 99 && bEqual != 0) {
            m_pclIndex->RowWritten(nRow);
            return;
        }
    }
    // The removal comes first, so an updated row is taken out under its old key before it goes in
    // under its new one; the results of both calls are ignored.
    if (bLeaves)
        (void)m_pclIndex->bDeleteRecord(nRow, &clOld);
    if (bComes)
        (void)m_pclIndex->bInsertRecord(nRow, &clNew);
}
