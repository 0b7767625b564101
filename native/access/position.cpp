// A saved position's references and parameters.
#include "native/access/position.h"

#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/sql/search.h"

// The saves are given back while m_pclDataAccess is still set, and KeepSearch with null releases
// the held search. The statement pointer is cleared before its release.
CNAPosition::~CNAPosition()
{
    _ReleaseRecordSaves();
    KeepSearch(nullptr, 0);
    CNAStatement* pclStatement = m_pclStatement;
    m_pclStatement = nullptr;
    if (pclStatement != nullptr)
        pclStatement->nRelease();
}

// The new statement is referenced before the former one is released, so setting the same statement
// again never drops its last reference. A null statement keeps the former data access.
void CNAPosition::SetStatement(CNAStatement* pclStatement)
{
    if (pclStatement != nullptr)
        REF_AddRef(pclStatement);
    CNAStatement* pclFormer = m_pclStatement;
    m_pclStatement = pclStatement;
    if (pclStatement != nullptr)
        m_pclDataAccess = pclStatement->pclGetDataAccessNoRef();
    if (pclFormer != nullptr)
        pclFormer->nRelease();
}

CNAStatement* CNAPosition::pclGetStatement() const
{
    // A non-null result carries a reference for the caller to release.
    if (m_pclStatement != nullptr)
        REF_AddRef(m_pclStatement);
    return m_pclStatement;
}

int CNAPosition::bSetParameters(int nRowID, int nRecordSaveID, const CNAUserSearch& clSearch, int nEqualRank)
{
    m_bParametersSet = 1;
    m_nRowID = nRowID;
    // Goes through _SetRecordSave so the save references stay balanced; the method always returns
    // 1.
    _SetRecordSave(&m_nRecordSaveID, nRecordSaveID);
    m_clUserSearch.Copy(clSearch);
    m_nEqualRank = nEqualRank;
    return 1;
}

int CNAPosition::bKeepFilter(CNAFilter* pclFilter)
{
    m_clFilterSave.SetFilter(pclFilter);
    return 1;
}

void CNAPosition::KeepSearch(CNARecherche* pclSearch, int bFound)
{
    // A clone is kept, not the search given, and bFound is kept only with a clone, otherwise 0.
    CNARecherche* pclCopy = pclSearch != nullptr ? pclSearch->pclCloneInForce() : nullptr;
    if (pclCopy != nullptr)
        REF_AddRef(pclCopy);
    CNARecherche* pclFormer = m_pclSearch;
    m_pclSearch = pclCopy;
    m_bFound = pclCopy != nullptr ? bFound : 0;
    if (pclFormer != nullptr)
        REF_Release(pclFormer);
}

void CNAPosition::SetRecordSaveID_VerrueHAjouteHLit(CNADataAccess* pclDataAccess, int nRecordSaveID)
{
    // Saves given back to a former data access first: a save's number only
    // means something to its own data access.
    if (pclDataAccess != m_pclDataAccess)
        _SetRecordSave(&m_nAddedRecordSaveID, -1);
    m_pclDataAccess = pclDataAccess;
    // The new number is counted against the data access just set.
    _SetRecordSave(&m_nAddedRecordSaveID, nRecordSaveID);
}

void CNAPosition::DropAddedRow()
{
    if (m_nAddedRecordSaveID == -1)
        return;
    _SetRecordSave(&m_nAddedRecordSaveID, -1);
    // m_bAddedRowUndone is set only when there was an added save to drop.
    m_bAddedRowUndone = 1;
}

// -1 marks an empty slot and is never counted. Example: slot 5, new 7 references 7, stores 7, then
// releases 5; the same number again does nothing.
void CNAPosition::_SetRecordSave(int32_t* pnSlot, int nRecordSaveID)
{
    if (nRecordSaveID == *pnSlot)
        return;
    if (nRecordSaveID != -1 && m_pclDataAccess != nullptr)
        m_pclDataAccess->AddRefRecordSave(nRecordSaveID);
    const int nFormer = *pnSlot;
    *pnSlot = nRecordSaveID;
    if (nFormer != -1 && m_pclDataAccess != nullptr)
        m_pclDataAccess->nReleaseRecordSave(nFormer);
}

void CNAPosition::_ReleaseRecordSaves()
{
    _SetRecordSave(&m_nRecordSaveID, -1);
    _SetRecordSave(&m_nAddedRecordSaveID, -1);
}
