// A statement's saved positions: filling a position with the row the parse
// stands on, going back to it (by its row while the row is known and
// alive, else by search on the record save that holds its values; for a
// table's statement without a browse item, by the record's row as read),
// and the list of the positions that refer to this statement.
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/access/statement_sql.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/model/na_data_source_description.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"
#include "native/model/record_value.h"
#include "native/sql/filter.h"
#include "native/sql/search.h"

int CNAStatement::bGetPosition(CNAPosition* pclPosition, eNAPOSITION)
{
    if (pclPosition == nullptr || m_pclDataAccess == nullptr)
        return 0;
    pclPosition->SetStatement(this);
    (void)pclPosition->bKeepFilter(!bFilterChanged() ? m_pclFilter : m_pclDataAccess->pclGetLatestFilterNoRef());
    pclPosition->KeepSearch(m_clUserSearch.piGetItemNoRef() != nullptr ? pclGetUserRechercheNoRef() : nullptr,
                            m_bHTrouve);
    // Without a browse item of its own the statement's row and save are
    // what it last read or was returned to: the position is the data
    // access's current record.
    const bool bOwnRow = !_bRecordOnlyPositions();
    if (bOwnRow && m_bParseStarted && m_eParseNeedUpdate == NA_PNU_NONE && m_llCurrentRecord >= 0 &&
        !m_bCurrentRecordDeleted) {
        // A row number out of 32 bits is no row number: the search finds it.
        const int nRow = m_llCurrentRecord <= INT32_MAX ? static_cast<int>(m_llCurrentRecord) : -1;
        (void)pclPosition->bSetParameters(nRow, m_pclDataAccess->nKeepOriginalRecordSave(this), m_clUserSearch,
                                          m_nEqualRank);
        return _bSetPositionParametersEx(pclPosition);
    }
    // No row to go back to by its number: what holds the record's values.
    if (bOwnRow && m_pclWrittenRow != nullptr && m_eParseNeedUpdate != NA_PNU_NONE) {
        // Right after a write that moved the row: the row the server holds,
        // not the row as read the browse goes on from.
        (void)pclPosition->bSetParameters(-1, m_pclDataAccess->_nKeepRecordSave(m_pclWrittenRow), m_clUserSearch, 0);
    } else if (bOwnRow && m_nRecordSaveID != -1) {
        (void)pclPosition->bSetParameters(-1, m_nRecordSaveID, m_clUserSearch, m_nEqualRank);
    } else if (bOwnRow && m_pclStmtOriginalRecord != nullptr) {
        (void)pclPosition->bSetParameters(-1, m_pclDataAccess->nKeepOriginalRecordSave(this), m_clUserSearch,
                                          m_nEqualRank);
    } else if (m_pclDataAccess->nGetCurrentRecordSaveID() != -1) {
        (void)pclPosition->bSetParameters(-1, m_pclDataAccess->nGetCurrentRecordSaveID(), m_clUserSearch,
                                          m_nEqualRank);
    } else {
        (void)pclPosition->bSetParameters(-1, m_pclDataAccess->nKeepOriginalRecordSave(nullptr), m_clUserSearch,
                                          m_nEqualRank);
        pclPosition->ClearParametersSet();
    }
    return 1;
}

int CNAStatement::bSetPosition(CNAPosition* pclPosition, eNAPOSITION eMode)
{
    if (pclPosition == nullptr || m_pclDataAccess == nullptr)
        return 0;
    const int nSave = pclPosition->nGetRecordSaveID();
    if (nSave != -1) {
        const bool bByRow = pclPosition->bParametersSet() && !m_pclDataAccess->bRecordDeleted(nSave) &&
                            !pclPosition->bRowDeleted() && pclPosition->nGetRowID() != -1 &&
                            m_eParseNeedUpdate != NA_PNU_REEXECUTE;
        const int bDone =
            bByRow ? _bGoToRowId(pclPosition->nGetRowID(), pclPosition) : _bSetPositionBySearch(pclPosition);
        if (!bDone)
            return 0;
    }
    m_clUserSearch.Copy(pclPosition->clGetUserSearch());
    m_bHEndehors = 0;
    // Back inside the search the position was taken in: found as the record
    // was then, and the reads after it go on under that search, whose rows
    // the server judges in the column's collation. A row the result still
    // holds was read under the search in force now; a record found again
    // by its values is read under the search as it was saved.
    CNARecherche* pclSaved = pclPosition->pclGetSearchNoRef();
    bool bInForce = false;
    if (pclSaved != nullptr && m_eParseNeedUpdate != NA_PNU_NONE) {
        CNARecherche* pclSearch = pclSaved->pclCloneInForce();
        if (pclSearch != nullptr)
            _SetRecherche(pclSearch);
        m_bSearchOfNextBlock = 0;
        bInForce = pclSearch != nullptr;
    } else if (pclSaved != nullptr) {
        m_bInternalSearch = 0;
        bInForce = pclGetUserRechercheNoRef() != nullptr;
    }
    m_bInternalSearch = bInForce ? 0 : 1;
    m_bHTrouve = bInForce ? pclPosition->bGetFound() : m_clUserSearch.bGetHTrouve(m_pclCurrentRecord);
    if ((static_cast<int32_t>(eMode) & 1) != 0) {
        _SetFilter(pclPosition->pclGetFilterSave());
        m_pclDataAccess->SetLatestFilter(m_pclFilter);
    }
    return 1;
}

int CNAStatement::bReadRestoredRecordAgain()
{
    // Back on a row the browse holds: nothing to read.
    if (m_eParseNeedUpdate == NA_PNU_NONE || m_pclDataAccess == nullptr)
        return 1;
    if (_bRecordOnlyPositions())
        return _bReadRecordAgainByIdentity();
    // Back by the record's values only, which do not say that the record
    // is still there: it is read now, so that a record deleted since (here
    // or on another connection) is refused as a record not found again
    // (user error 13), never shown with the values it had.
    if (m_pclDataAccess->_bUpdateCurrentParsePosition(0, this))
        return 1;
    // Refused, the browse is not lost: it stands where the record stood and
    // its next read moves from the record's values.
    m_bRecordLost = 0;
    return 0;
}

int CNAStatement::_bRecordOnlyPositions() const
{
    // A query's statement without an item is the browse of its result.
    if (m_pclDataAccess == nullptr || _bQuerySource())
        return 0;
    const wchar_t* pszItem = pszGetSearchItemName();
    if (pszItem == nullptr || *pszItem == 0)
        return 1;
    INADataSourceDescription* piSource = m_pclDataAccess->piGetDataSourceNoRef();
    INAItemDescription* piItem = piSource != nullptr ? piSource->piNAGetItem(pszItem) : nullptr;
    if (piItem == nullptr)
        return 1;
    piItem->nExternalRelease();
    return 0;
}

int CNAStatement::_bReadRecordAgainByIdentity()
{
    // Saved before any record was read: nothing to read again.
    if (m_pclCurrentRecord == nullptr || !m_pclCurrentRecord->bOriginalSet())
        return 1;
    // No browse order finds the record, but its row as read names it, as a
    // read by record number 0 does. That read closes the statement.
    const int nSave = m_nRecordSaveID;
    if (nSave != -1)
        m_pclDataAccess->AddRefRecordSave(nSave);
    const int bRead = bMove(0, 1);
    const int bOut = m_bHEndehors;
    (void)ResetStatement();
    const int bResult = bRead && !bOut;
    if (!bResult) {
        // The record's values as they were saved stay, with the refusal.
        if (m_pclCurrentRecord != nullptr)
            (void)m_pclCurrentRecord->bCopyOriginalRecordToCurrentRecord();
        if (bRead)
            CurrentRecordNotFound(pszGetSearchItemName(), NA_SRC_DATAACCESS, NASite::kRepositionRecordLostSite);
    }
    // This statement, and the browse of the reads without an item, stand on
    // the record read (refused, where it stood): their next reads move from
    // its values, as a return to a position saved with an item leaves its
    // own browse.
    const int nAt = bResult ? m_pclDataAccess->nKeepOriginalRecordSave(nullptr) : nSave;
    if (nAt != -1 && bSetParseNeedUpdate(NA_PNU_REPOSITION, nAt)) {
        m_bRecordLost = 0;
        NA_WRITEPARSEFLAGS nFlags = 0;
        CNAStatement* pclBrowse = m_pclDataAccess->_pclFindStatement(m_pclDataAccess->_pszReadItem(nullptr, &nFlags));
        if (pclBrowse != nullptr && pclBrowse != this && pclBrowse->bSetParseNeedUpdate(NA_PNU_REPOSITION, nAt))
            pclBrowse->SetRecordLost(0);
        if (pclBrowse != nullptr)
            REF_Release(pclBrowse);
    }
    if (nSave != -1)
        (void)m_pclDataAccess->nReleaseRecordSave(nSave);
    return bResult;
}

int CNAStatement::bSetPositionInitParcours(CNAPosition* pclPosition, eNAPOSITION eMode)
{
    return bSetPosition(pclPosition, eMode);
}

int CNAStatement::_bSetPositionBySearch(CNAPosition* pclPosition)
{
    const bool bRerunPending = m_eParseNeedUpdate == NA_PNU_REEXECUTE;
    const int nSave = pclPosition->nGetRecordSaveID();
    if (!bSetParseNeedUpdate(NA_PNU_REPOSITION, nSave))
        return 0;
    if (!m_pclDataAccess->bRestoreOriginalRecordSave(nSave) || !m_pclDataAccess->bCopyOriginalRecordToCurrentRecord())
        return 0;
    // The parse stands on the saved row: whatever marks it for an update
    // before its next read keeps that row, not the one read before.
    CNARecordValue* pclOriginal = pclGetStmtOriginalRecord();
    if (pclOriginal == nullptr || !m_pclDataAccess->bCopySaveToRecord(nSave, pclOriginal))
        return 0;
    m_bRestoredByPosition = 1;
    m_bRowAvailable = 0;
    m_nEqualRank = pclPosition->nGetEqualRank();
    m_pclCurrentRecord->SetEqualRank(m_nEqualRank);
    // The cached rows serve only the parse they were read for.
    if (bRerunPending || pclPosition->bRowDeleted() || !bCacheEnabled() || m_pclTableCacheIndex != nullptr ||
        !pclPosition->pclGetFilterSave()->bFilterEquals(m_pclFilter))
        return 1;
    const CNARecordValue* pclSaved = m_pclCurrentRecord->pclGetOriginalRecordValueNoRef();
    // An identity leaves the memos out: a cached row alike but for a memo is
    // another row, which the search tells apart.
    const int nRow = pclSaved != nullptr ? m_pclRecordCache->nGetRecordIndice(pclSaved->pclGetRecordIDNoRef()) : -1;
    return nRow >= 0 && m_pclRecordCache->bEquals(nRow, pclSaved, 1) ? _bGoToRowId(nRow, pclPosition) : 1;
}

int CNAStatement::_bGoToRowId(long nRow, CNAPosition* pclPosition)
{
    if (m_pclCurrentRecord == nullptr)
        return 0;
    const int nRank = pclPosition != nullptr ? pclPosition->nGetEqualRank() : 0;
    if (bCacheEnabled()) {
        if (!_RestaureRecordFromCache(nRow)) {
            CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kCachedRowUnreadable, pclGetConnectionNoRef(),
                                       _pszLogicalName(), pszGetSearchItemName());
            return 0;
        }
        m_nEqualRank = nRank;
        m_pclCurrentRecord->SetEqualRank(nRank);
        if (m_pclTableCacheIndex != nullptr) {
            // The index finds the row again at the next move.
            (void)bSetParseNeedUpdate(NA_PNU_REPOSITION, pclPosition != nullptr ? pclPosition->nGetRecordSaveID() : -1);
        } else {
            (void)bSetParseNeedUpdate(NA_PNU_NONE, -1);
            (void)bSetStmtOriginalRecord(NADirection::kCurrent);
        }
        return 1;
    }
    (void)bSetParseNeedUpdate(NA_PNU_NONE, -1);
    if (m_pclStatementSQL == nullptr)
        return 0;
    const int64_t llRow = static_cast<int64_t>(nRow) - m_llBlockOffset;
    int bOut = 1;
    if (llRow == m_pclStatementSQL->llGetCurrentRow() && m_pclStatementSQL->bHasCurrentRow()) {
        if (!_bUpdateNARecord(NADirection::kCurrent))
            return 0;
        bOut = 0;
    } else if (llRow >= 0 && llRow < m_pclStatementSQL->llGetRowCount()) {
        if (!m_pclStatementSQL->bDataSeek(static_cast<long>(llRow))) {
            _CopyStatementSQLError();
            return 0;
        }
        if (!_bFetch(NADirection::kNext, 1, &bOut, 1, nullptr))
            return 0;
    }
    m_nEqualRank = nRank;
    m_pclCurrentRecord->SetEqualRank(nRank);
    if (bOut)
        // The row is no longer in the result as it was read: its values
        // find it.
        return pclPosition != nullptr && _bSetPositionBySearch(pclPosition);
    m_bHEndehors = 0;
    m_bRowAvailable = 1;
    m_bCurrentRecordDeleted = 0;
    m_llCurrentRecord = nRow;
    if (!m_pclCurrentRecord->bCopyCurrentRecordToOriginalRecord())
        return 0;
    (void)bSetStmtOriginalRecord(NADirection::kCurrent);
    m_nEqualRank = nRank;
    m_pclCurrentRecord->SetEqualRank(nRank);
    return 1;
}

// --- The positions that refer to this statement -------------------------------

CNAPosition* CNAStatement::pclGetSavedPosition(int nId)
{
    CNAPosition* pclPosition = nullptr;
    return m_tabSavedPositions.bGetElementRef(nId, &pclPosition) ? pclPosition : nullptr;
}

int CNAStatement::bAddSavedPosition(int nId, CNAPosition* pclPosition)
{
    if (pclPosition == nullptr)
        return 0;
    REF_AddRef(pclPosition);
    if (!m_tabSavedPositions.bAddElement(nId, pclPosition)) {
        REF_Release(pclPosition);
        return 0;
    }
    return 1;
}

int CNAStatement::bRemoveSavedPosition(int nId)
{
    CNAPosition* pclPosition = nullptr;
    if (!m_tabSavedPositions.bDeleteElement(nId, &pclPosition))
        return 0;
    if (pclPosition != nullptr)
        REF_Release(pclPosition);
    return 1;
}

void CNAStatement::_UpdateSavedPositionAfterDelete(const CNARecordId* pclId)
{
    if (m_pclRecordCache == nullptr || pclId == nullptr)
        return;
    const int nRow = m_pclRecordCache->nGetRecordIndice(pclId);
    if (nRow < 0)
        return;
    if (nRow == m_llCurrentRecord)
        m_bCurrentRecordDeleted = 1;
    unsigned int dwCursor = 0;
    CNAPosition* pclPosition = nullptr;
    int nId = 0;
    while (m_tabSavedPositions.bParseTable(&dwCursor, 0, &pclPosition, &nId))
        if (pclPosition != nullptr && pclPosition->nGetRowID() == nRow)
            pclPosition->SetRowDeleted(1);
}
