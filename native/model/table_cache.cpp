// The full-table cache: its statement, its complete cache read on demand,
// its counts and its column indexes.
#include "native/model/table_cache.h"

#include <cwchar>
#include <new>

#include "common/system/x_error.h"
#include "common/text/str_compare.h"
#include "common/text/str_copy.h"
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/access/statement_sql.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/model/collation.h"
#include "native/model/column.h"
#include "native/model/column_members.h"
#include "native/model/cache_index.h"
#include "native/model/column_sql.h"
#include "native/model/item_description.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"
#include "native/model/server_values.h"
#include "native/model/table_cache_index.h"
#include "native/sql/sql_parser_info.h"
#include "native/sql/with_origin.h"

namespace {

// Room for an item name, as a return to a position writes it back.
constexpr size_t kItemNameRoom = 256;
// The character set number of binary data, numbers and dates.
constexpr unsigned kBinaryCharset = 63;

}  // namespace

CNATableCache::CNATableCache(CNAError* pclError, CNADataAccess* pclDataAccess)
    : m_pclError(pclError), m_pclDataAccess(pclDataAccess)
{
    if (m_pclError != nullptr)
        m_pclError->AddRef();
}

CNATableCache::~CNATableCache()
{
    if (m_pclStatement != nullptr)
        REF_Release(m_pclStatement);
    if (m_pclFullCache != nullptr)
        REF_Release(m_pclFullCache);
    if (m_pclError != nullptr)
        m_pclError->nRelease();
}

int CNATableCache::_bSetStatementParse(CNAStatement* pclStatement)
{
    if (pclStatement == nullptr)
        return 0;
    REF_AddRef(pclStatement);
    if (m_pclStatement != nullptr)
        REF_Release(m_pclStatement);
    m_pclStatement = pclStatement;
    m_clFilterSave.SetFilter(pclStatement->pclGetFilterNoRef());
    // Kept now: a result read into the cache at once lets its client's
    // description go with its rows.
    _KeepColumnOrigins();
    return 1;
}

int CNATableCache::bInitDone() const
{
    return m_pclStatement == nullptr && m_pclFullCache == nullptr;
}

int CNATableCache::bSetStatementParse(CNAStatement* pclStatement)
{
    if (pclStatement == nullptr)
        return 1;
    // Once complete, the cache has no reader to take.
    if (bInitDone())
        (void)_bSetStatementParse(pclStatement);
    pclStatement->EnableCache(1);
    return 1;
}

int CNATableCache::bIsStatementParse(const CNAStatement* pclStatement) const
{
    return pclStatement != nullptr && pclStatement == m_pclStatement;
}

int CNATableCache::bIsRecordCache(const CNARecordCache* pclCache) const
{
    if (pclCache == nullptr)
        return 0;
    if (m_pclFullCache != nullptr)
        return pclCache == m_pclFullCache;
    return m_pclStatement != nullptr && pclCache == m_pclStatement->pclGetRecordCacheNoRef();
}

int CNATableCache::bFilterEquals(const CNAFilter* pclFilter) const
{
    return m_clFilterSave.bFilterEquals(pclFilter);
}

int CNATableCache::bIsEmpty() const
{
    return m_pclFullCache == nullptr || m_pclFullCache->nGetRowCount() == 0;
}

CNARecordCache* CNATableCache::pclGetCompleteCacheNoRef() const
{
    if (m_pclFullCache != nullptr)
        return m_pclFullCache;
    return m_pclStatement != nullptr && m_pclStatement->bCacheCompleted() ? m_pclStatement->pclGetRecordCacheNoRef()
                                                                          : nullptr;
}

int CNATableCache::bCacheCompleted() const
{
    return m_pclStatement == nullptr || m_pclStatement->bCacheCompleted();
}

void CNATableCache::_RestorePosition(int nPosition)
{
    wchar_t szItem[kItemNameRoom];
    (void)STR_nCopy(szItem, kItemNameRoom, m_pclStatement->pszGetParseItemName(), -1);
    if (!m_pclDataAccess->bReturnAfterOwnReads(nPosition, szItem))
        (void)m_pclDataAccess->bHLiberePosition(nPosition);
}

CNARecordCache* CNATableCache::pclGetFullCache()
{
    if (m_pclFullCache != nullptr)
        return m_pclFullCache;
    if (m_pclStatement == nullptr)
        return nullptr;
    // The statement's read moves the data access; when another statement
    // holds its current record, that place is kept and returned to.
    int nPosition = -1;
    const bool bSaved = m_pclDataAccess != nullptr && m_pclDataAccess->pclGetLastStatementNoRef() != m_pclStatement &&
                        m_pclDataAccess->bHSauvePosition(&nPosition, m_pclStatement->pszGetParseItemName(),
                                                         static_cast<eNAPOSITION>(0));
    // The read may end in a release of this table cache.
    dwAddRef();
    CNARecordCache* pclCache = m_pclStatement->pclGetFullRecordCache();
    if (pclCache != nullptr) {
        REF_AddRef(pclCache);
        m_pclFullCache = pclCache;
    }
    // Returned to on every path: left saved, the position would outlive the
    // read until the data access closes, and the data access would stay
    // where a failed read stopped. The read's error stays the one reported:
    // what the return adds comes after it.
    if (bSaved)
        _RestorePosition(nPosition);
    if (pclCache != nullptr) {
        if (m_pOrigins == nullptr || m_pOrigins->empty())
            _KeepColumnOrigins();
        CNAStatement* pclStatement = m_pclStatement;
        m_pclStatement = nullptr;
        REF_Release(pclStatement);
    }
    dwRelease();
    return pclCache;
}

int64_t CNATableCache::llGetRecordNbr()
{
    const CNARecordCache* pclCache = pclGetFullCache();
    return pclCache != nullptr ? pclCache->nGetRowCount() : 0;
}

int64_t CNATableCache::llGetRecordNbrActive()
{
    const CNARecordCache* pclCache = pclGetFullCache();
    return pclCache != nullptr ? static_cast<int64_t>(pclCache->nGetRowCount()) - pclCache->nGetDeletedCount() : 0;
}

CNATableCacheIndex* CNATableCache::pclGetCacheIndex(CNAStatement* pclStatement, CNAColumn* pclColumn)
{
    return pclGetIndexOver(pclGetFullCache(), pclStatement, pclColumn);
}

CNATableCacheIndex* CNATableCache::pclGetIndexOver(CNARecordCache* pclCache, CNAStatement* pclStatement,
                                                   CNAColumn* pclColumn)
{
    if (pclCache == nullptr || pclColumn == nullptr)
        return nullptr;
    auto* pclIndex = new (std::nothrow) CNATableCacheIndex(m_pclError, pclCache, pclColumn, pclStatement);
    if (pclIndex == nullptr) {
        if (m_pclError != nullptr)
            m_pclError->SetOutOfMemory(NA_SRC_DATAACCESS, 0);
        return nullptr;
    }
    bool bKnown = true;
    pclIndex->SetCollation(_CollationOf(pclColumn, &bKnown));
    if (!bKnown) {
        // Never rows in another order than the server's, or found where it
        // finds none.
        delete pclIndex;
        CNAConnectionDescription* pclConnection =
            m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetConnectionNoRef() : nullptr;
        const INAItemDescription* piItem = pclColumn->piGetItemNoRef();
        const wchar_t* pszItem = piItem != nullptr && piItem->pszGetName() != nullptr ? piItem->pszGetName() : L"";
        const wchar_t* pszLogical = m_pclDataAccess != nullptr && m_pclDataAccess->pszGetLogicalName() != nullptr
                                        ? m_pclDataAccess->pszGetLogicalName()
                                        : L"";
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kCollationUnknown, pclConnection,
                                   pszLogical, pszItem, pszItem, pszLogical);
        return nullptr;
    }
    if (!pclIndex->bInit()) {
        delete pclIndex;
        return nullptr;
    }
    return pclIndex;
}

void CNATableCache::_KeepColumnOrigins()
{
    CNAStatementSQL* pclResult = m_pclStatement != nullptr ? m_pclStatement->pclGetStatementSQLNoRef() : nullptr;
    int nColumns = 0;
    if (pclResult == nullptr || !pclResult->bGetColumnNbr(&nColumns, 0) || nColumns <= 0) {
        // The result's description went with its rows: the origins the data
        // access kept of it.
        if (m_pclDataAccess != nullptr && (m_pOrigins == nullptr || m_pOrigins->empty()))
            m_pOrigins = m_pclDataAccess->pGetColumnOrigins();
        return;
    }
    auto pOrigins = std::make_shared<std::vector<stNAColumnOrigin>>();
    const auto Text = [](const CTString& cs) { return std::wstring(cs.pszGet() != nullptr ? cs.pszGet() : L""); };
    for (int i = 0; i < nColumns; ++i) {
        const CNAColumnSQL* pclColumn = pclResult->pclGetNAColumnSQL(i);
        if (pclColumn == nullptr)
            continue;
        stNAColumnOrigin origin;
        origin.sName = Text(pclColumn->m_csName);
        origin.sDB = Text(pclColumn->m_csOriginDB);
        origin.sTable = Text(pclColumn->m_csOriginTable);
        origin.sColumn = Text(pclColumn->m_csOriginColumn);
        origin.nCharset = pclColumn->m_nCharsetNumber;
        pOrigins->push_back(std::move(origin));
    }
    m_pOrigins = std::move(pOrigins);
    if (m_pclDataAccess != nullptr)
        m_pclDataAccess->SetColumnOrigins(m_pOrigins);
}

stWithOrigin CNATableCache::_WithOrigin(const stNAColumnOrigin& origin) const
{
    const CSQLParserInfo* pclQuery = m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
    const wchar_t* pszText = pclQuery != nullptr ? pclQuery->pszGetRequete() : nullptr;
    if (pszText == nullptr || origin.sTable.empty())
        return {};
    return NA_WithOrigin(pszText, static_cast<long>(std::wcslen(pszText)), pclQuery->nGetSqlMode(), origin.sTable,
                         origin.sColumn);
}

stColumnCollation CNATableCache::_CollationOf(const CNAColumn* pclColumn, bool* pbKnown)
{
    *pbKnown = true;
    stColumnCollation collation;
    collation.pclBuiltIn = CNACollation::s_pclDefault();
    const INAItemDescription* piItem = pclColumn != nullptr ? pclColumn->piGetItemNoRef() : nullptr;
    const wchar_t* pszName = piItem != nullptr ? piItem->pszGetName() : nullptr;
    if (pszName == nullptr)
        return collation;
    if (m_pOrigins == nullptr)
        return collation;
    for (stNAColumnOrigin& origin : *m_pOrigins) {
            if (STR_nCompareW(origin.sName.c_str(), pszName, 3) != 0)
            continue;
        if (!origin.bAsked) {
            origin.bAsked = true;
            CNAConnectionDescription* pclConnection =
                m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetConnectionNoRef() : nullptr;
            if (pclConnection != nullptr) {
                CNACollationCatalog& catalog = pclConnection->clGetCollationCatalog();
                // A column the server names by a WITH of the query (which
                // hides a table of that name) is its table's column, where
                // the text says which; else no collation of the driver's is
                // the server's, and the comparison is refused.
                const stWithOrigin with = _WithOrigin(origin);
                std::wstring sDB = origin.sDB;
                std::wstring sTable = origin.sTable;
                std::wstring sColumn = origin.sColumn;
                if (with.eFound == stWithOrigin::kColumn) {
                    sDB = with.sDB.empty() ? sDB : with.sDB;
                    sTable = with.sTable;
                    sColumn = with.sColumn;
                }
                std::wstring sName = catalog.sColumnCollation(pclConnection, sDB, sTable, sColumn);
                std::wstring sType = catalog.sColumnType(pclConnection, sDB, sTable, sColumn);
                // Binary data (and a number, a date) compares by its bytes
                // whatever the WITH.
                origin.bUnknown = with.eFound != stWithOrigin::kNoWith && sName.empty() && sType.empty() &&
                                  origin.nCharset != kBinaryCharset;
                if (origin.bUnknown) {
                    *pbKnown = false;
                    return collation;
                }
                // A result that names no column of a table for it (a
                // derived table of the host's names each column by the
                // query's item, in no database): the table's column the
                // item stands for, as the query's description took it from
                // the table's.
                const auto* pclItem = dynamic_cast<const CNAItemDescription*>(piItem);
                if (sName.empty() && sType.empty() && pclItem != nullptr && with.eFound == stWithOrigin::kNoWith) {
                    sName = pclItem->pszGetCollation();
                    sType = pclItem->pszGetDBType();
                }
                // Without a column of a table: the collation the result's
                // character set number names.
                if (sName.empty() && origin.nCharset != 0) {
                    const CNACollation* pclById = CNACollation::s_pclById(origin.nCharset);
                    sName = pclById != nullptr ? std::wstring(pclById->pszGetName())
                                               : catalog.sCollationOfId(pclConnection, origin.nCharset);
                }
                // A text its 8-bit item holds with '?' for what the server
                // sent weighs as the server's text of its rows, where the
                // rows keep it.
                const CNARecord* pclRecord = pclColumn->pclGetRecordNoRef();
                const CNAServerForm* pstForm =
                    pclRecord != nullptr ? pclRecord->pclGetServerForm(pclColumn->nGetPhysicalIndice()) : nullptr;
                const bool bByServer = pclColumn->bTextNarrowed() && pstForm != nullptr && pstForm->eForm == NA_SF_TEXT;
                origin.collation = catalog.Collation(pclConnection, sName, bByServer);
                // The server orders an ENUM or a SET by the member's number.
                origin.collation.pMembers = CNAColumnMembers::s_pParse(sType);
                if (origin.collation.pMembers != nullptr)
                    origin.collation.pServer = nullptr;
                if (origin.collation.pServer != nullptr)
                    origin.collation.pWeighed = std::make_shared<stWeighedRows>();
            }
        }
        if (origin.bUnknown) {
            *pbKnown = false;
            return collation;
        }
        if (origin.collation.pclBuiltIn != nullptr || origin.collation.pServer != nullptr ||
            origin.collation.pMembers != nullptr)
            return origin.collation;
        return collation;
    }
    return collation;
}
