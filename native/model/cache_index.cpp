// What both kinds of cached-table index share: the cached rows' values of
// the column, the original row's and the memo order (the texts the server
// weighs: cache_index_server.cpp).
#include "native/model/cache_index.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/system/x_error.h"
#include "common/text/any.h"
#include "native/access/statement.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"
#include "native/model/record_value.h"


CIndexItem::CIndexItem(CNAError* pclError, CNARecordCache* pclCache, CNAColumn* pclColumn, CNAStatement* pclStatement)
    : m_pclError(pclError), m_pclCache(pclCache), m_pclColumn(pclColumn), m_pclStatement(pclStatement)
{
    // With no collation and no server given, the keys get no server collation, so m_pServer and
    // m_pWeighed start null and the index never asks the server until SetCollation says otherwise.
    SetCollation(nullptr);
}

void CIndexItem::SetCollation(const CNACollation* pclCollation, std::shared_ptr<CNAServerCollation> pServer,
                              std::shared_ptr<stWeighedRows> pWeighed, std::shared_ptr<const CNAColumnMembers> pMembers)
{
    // Members given (an ENUM or a SET) withhold the server from the keys, so such values order by
    // member number and are never weighed by the server.
    m_clKeys.Init(m_pclColumn, pclCollation, pMembers != nullptr ? nullptr : pServer, std::move(pMembers));
    // Only a text column is weighed by the server.
    m_pServer = m_clKeys.pclGetServerCollation() != nullptr ? std::move(pServer) : nullptr;
    // A shared table of weighed rows is reused when given, so rows weighed by an earlier index of
    // the column are not asked again; without the server both pointers stay null, which is what
    // _bServer tests.
    m_pWeighed = m_pServer == nullptr ? nullptr : pWeighed != nullptr ? std::move(pWeighed)
                                                                      : std::make_shared<stWeighedRows>();
}

// Only a text key with the user search's kGeneric option is a prefix; a search on any other kind
// is exact, and with no statement or no search value the result is null with *pbPrefix 0.
const CAny* CIndexItem::_pclGetSearch(int* pbPrefix) const
{
    *pbPrefix = 0;
    const CAny* pclSearch = m_pclStatement != nullptr ? m_pclStatement->pclGetSearchValueNoRef() : nullptr;
    if (pclSearch != nullptr && m_clKeys.eGetKind() == CNASortKey::kText)
        *pbPrefix = (m_pclStatement->clGetUserSearch().nGetOptions() & CNAUserSearch::kGeneric) != 0;
    return pclSearch;
}

CIndexItem::~CIndexItem()
{
    // Drops the reference taken in _pclScratchRow.
    if (m_pclRow != nullptr)
        m_pclRow->nRelease();
}

unsigned short CIndexItem::_eGetTypeZL() const
{
    return m_pclColumn != nullptr ? m_pclColumn->eGetZLType() : 0;
}

int CIndexItem::_bGetDataAdr(unsigned char** ppbyData, unsigned long* pnSize, CAny* pclValue)
{
    *ppbyData = nullptr;
    *pnSize = 0;
    if (pclValue == nullptr)
        return 0;
    unsigned long nSize = 0;
    // Status codes above 99 from the value's object count as failure.
    if (pclValue->Objet().nGetDataSize(&nSize) > 99)
        return 0;
    // A value of size 0 succeeds with a null address without its address being asked for; a
    // non-empty value whose address comes back null fails.
    if (nSize == 0)
        return 1;
    void* p = nullptr;
    if (pclValue->Objet().nGetDataAdr(&p) > 99 || p == nullptr)
        return 0;
    *ppbyData = static_cast<unsigned char*>(p);
    *pnSize = nSize;
    return 1;
}

CNARecord* CIndexItem::_pclGetRecordNoRef() const
{
    return m_pclColumn != nullptr ? m_pclColumn->pclGetRecordNoRef() : nullptr;
}

CNARecordValue* CIndexItem::_pclScratchRow()
{
    // One row value serves every read: each _pclReadRow overwrites it, so a pointer from an
    // earlier read then shows the latest row.
    if (m_pclRow == nullptr) {
        m_pclRow = new (std::nothrow) CNARecordValue(m_pclError);
        if (m_pclRow == nullptr) {
            _SetNoMemory();
            return nullptr;
        }
        REF_AddRef(m_pclRow);
    }
    return m_pclRow;
}

CNARecordValue* CIndexItem::_pclReadRow(int nRow)
{
    // A negative row is refused before the cast to unsigned, where -1 would name a huge row.
    if (m_pclCache == nullptr || nRow < 0)
        return nullptr;
    CNARecordValue* pclRow = _pclScratchRow();
    if (pclRow == nullptr || !m_pclCache->bGetAt(pclRow, static_cast<unsigned>(nRow)))
        return nullptr;
    return pclRow;
}

int CIndexItem::_bGetRecordValue(CAny* pclValue, int nRow)
{
    CNARecordValue* pclRow = _pclReadRow(nRow);
    return pclRow != nullptr && m_pclColumn != nullptr && m_pclColumn->bGetRowValue(pclValue, pclRow);
}

int CIndexItem::_bGetOriginalValue(CAny* pclValue, const CNARecordValue** ppclRow)
{
    CNARecord* pclRecord = _pclGetRecordNoRef();
    CNARecordValue* pclOriginal = pclRecord != nullptr ? pclRecord->pclGetOriginalRecordValueNoRef() : nullptr;
    if (ppclRow != nullptr)
        *ppclRow = pclOriginal;
    // The column is not checked here: without one _pclGetRecordNoRef is null, so pclOriginal is
    // null too; *ppclRow is set even when the value cannot be read.
    return pclOriginal != nullptr && m_pclColumn->bGetRowValue(pclValue, pclOriginal);
}

int CIndexItem::_bCompareValues(int* pnResult, int nRow, const unsigned char* pbyRecord)
{
    // Server-weighed texts compare kept records by memo order (a missing one weighed now); other
    // keys turn the row's value into a value record and compare it with s_nCompareRecords.
    if (_bServer()) {
        const unsigned char* pbyRow = _pbyRowRecord(nRow);
        if (pbyRow == nullptr)
            return 0;
        *pnResult = _nMemoOrder(pbyRow, pbyRecord);
        return 1;
    }
    CAny clValue;
    std::string sRecord;
    if (!_bGetRecordValue(&clValue, nRow) || !m_clKeys.bRecord(clValue, CNASortKey::kValueRecord, &sRecord))
        return 0;
    *pnResult = CNASortKey::s_nCompareRecords(reinterpret_cast<const unsigned char*>(sRecord.data()), pbyRecord);
    return 1;
}

int CIndexItem::bRowMatches(int nRow, const CAny& clSearch, int bGeneric, int* pbMatch)
{
    CAny clValue;
    // Server-weighed texts return 0 here: only the server's = or LIKE can judge them; *pbMatch is
    // written only on success.
    if (_bServer() || !_bGetRecordValue(&clValue, nRow))
        return 0;
    *pbMatch = m_clKeys.bMatches(clValue, clSearch, bGeneric);
    return 1;
}

void CIndexItem::_SetNoMemory()
{
    if (m_pclError != nullptr)
        m_pclError->SetOutOfMemory(NA_SRC_DATAACCESS, 0);
}
