// What names a row of a query on one table when the query does not select
// its table's unique key: that key's columns, selected beside the query's
// items and kept with each row as the server sent them, name the row in a
// write. Only a query the host runs to modify its table (query mode 8)
// selects them, and only integer columns are taken so (their text is their
// exact value, compared where an index serves); otherwise, for a composite
// key the query selects in part, and for a table without a unique key of
// which the query leaves a column out (but a generated one, which the
// server derives from the others), the row names none, and a write of
// it is refused before anything is sent (user error 100, naming the
// column). A unique key no row leaves NULL (a composite one when each of
// its columns takes no NULL) that the query selects whole names the row
// alone, whichever of the table's keys it is. Without one, a unique key a
// row may leave NULL that the query selects whole names a row holding a
// value in each of its columns (read, or written by an add), and every
// column names the others.
#include <cwctype>
#include <new>
#include <string>

#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/item_rules.h"
#include "native/model/na_data_source_description.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/sql/server_literal.h"
#include "native/sql/sql_parser_info.h"

namespace {

bool bIntegerItem(const INAItemDescription* piItem)
{
    switch (piItem->eNAGetItemType()) {
    case NA_IT_I1: case NA_IT_I2: case NA_IT_I4: case NA_IT_I8: case NA_IT_UI1: case NA_IT_UI2: case NA_IT_UI4:
    case NA_IT_UI8: case NA_IT_IDAUTO: case NA_IT_IDAUTO4:
        return true;
    default:
        return false;
    }
}

// Column names as the server compares them: without regard to case.
bool bSameColumnName(const wchar_t* pszA, const wchar_t* pszB)
{
    for (; *pszA != 0 && *pszB != 0; ++pszA, ++pszB)
        if (std::towupper(static_cast<wint_t>(*pszA)) != std::towupper(static_cast<wint_t>(*pszB)))
            return false;
    return *pszA == *pszB;
}

// The record's column that reads the table's column of that name; null
// where the query does not select it.
CNAColumn* pclSelected(CNARecord* pclRecord, const wchar_t* pszName)
{
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        // A computed item has no source.
        if (pclColumn != nullptr && pszName != nullptr && bSameColumnName(pclColumn->pszGetOriginalName(), pszName) &&
            !pclColumn->bIsComposedKey() && pclColumn->pszGetSourceName()[0] != 0)
            return pclColumn;
    }
    return nullptr;
}

bool bSelected(CNARecord* pclRecord, const wchar_t* pszName)
{
    return pclSelected(pclRecord, pszName) != nullptr;
}

// Whether the query selects every column of the key.
bool bSelectedWhole(CNARecord* pclRecord, INAItemDescription* piKey)
{
    if (!piKey->bIsComposedKey())
        return bSelected(pclRecord, piKey->pszGetName());
    const int nComponents = piKey->nGetNumComponents();
    bool bWhole = nComponents > 0;
    for (int n = 1; n <= nComponents && bWhole; ++n) {
        INAItemDescription* piColumn = piKey->piGetItemComponent(n);
        bWhole = piColumn != nullptr && bSelected(pclRecord, piColumn->pszGetName());
        if (piColumn != nullptr)
            piColumn->nExternalRelease();
    }
    return bWhole;
}

// The table's unique key no row leaves NULL that names the query's rows:
// one the query selects whole (the primary first), else the primary key,
// else the first; null when the table has none. With an external reference
// for the caller.
INAItemDescription* piUniqueKey(INADataSourceDescription* piTable, CNARecord* pclRecord)
{
    INAItemDescription* piFound = nullptr;
    int nFound = 0;
    for (unsigned i = 0; i < piTable->nGetNumKeys(); ++i) {
        INAItemDescription* piItem = piTable->piNAGetKey(i);
        if (piItem == nullptr)
            continue;
        // Ranked: selected whole, then primary.
        const int nRank = NA_bUniqueKeyNotNull(piItem)
                              ? 1 + (bSelectedWhole(pclRecord, piItem) ? 2 : 0) + (piItem->bPrimary() ? 1 : 0)
                              : 0;
        if (nRank > nFound) {
            if (piFound != nullptr)
                piFound->nExternalRelease();
            piFound = piItem;
            nFound = nRank;
        } else {
            piItem->nExternalRelease();
        }
    }
    return piFound;
}

// The columns of the first unique key a row may leave NULL that the query
// selects whole, in *pKey; left empty where there is none.
void NullableKeySelected(INADataSourceDescription* piTable, CNARecord* pclRecord, std::vector<std::wstring>* pKey)
{
    for (unsigned i = 0; i < piTable->nGetNumKeys() && pKey->empty(); ++i) {
        INAItemDescription* piItem = piTable->piNAGetKey(i);
        if (piItem == nullptr)
            continue;
        if (piItem->bUnique() && bSelectedWhole(pclRecord, piItem)) {
            const int nComponents = piItem->bIsComposedKey() ? piItem->nGetNumComponents() : 1;
            for (int n = 1; n <= nComponents; ++n) {
                INAItemDescription* piColumn = piItem->bIsComposedKey() ? piItem->piGetItemComponent(n) : piItem;
                if (piColumn != nullptr)
                    pKey->push_back(piColumn->pszGetName());
                if (piColumn != nullptr && piColumn != piItem)
                    piColumn->nExternalRelease();
            }
        }
        piItem->nExternalRelease();
    }
}

}  // namespace

int CNAStatement::_nQueryRowNaming(std::vector<std::wstring>* pUnselected, CTString* pcsWhy)
{
    CSQLParserInfo* pclQuery = m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
    // Asked once for the record and the query: the answer reads the table's
    // description through the host's interface.
    if (m_pRowNaming == nullptr) {
        m_pRowNaming.reset(new (std::nothrow) stROWNAMING);
        if (m_pRowNaming == nullptr)
            return NA_ROW_NOT_NAMED;
    }
    stROWNAMING& stNaming = *m_pRowNaming;
    if (stNaming.pvRecord == nullptr || stNaming.pvRecord != m_pclCurrentRecord || stNaming.pvQuery != pclQuery) {
        stNaming.columns.clear();
        stNaming.key.clear();
        stNaming.nullableKey.clear();
        stNaming.csWhy.Set(L"");
        stNaming.nNaming = _nFindQueryRowNaming(pclQuery, &stNaming.columns, &stNaming.csWhy, &stNaming.key,
                                                &stNaming.nullableKey);
        stNaming.pvRecord = m_pclCurrentRecord;
        stNaming.pvQuery = pclQuery;
    }
    *pUnselected = stNaming.columns;
    pcsWhy->Set(stNaming.csWhy.pszGet());
    return stNaming.nNaming;
}

int CNAStatement::_nFindQueryRowNaming(CSQLParserInfo* pclQuery, std::vector<std::wstring>* pUnselected,
                                       CTString* pcsWhy, std::vector<std::wstring>* pKey,
                                       std::vector<std::wstring>* pNullableKey)
{
    CNARecord* pclRecord = m_pclCurrentRecord;
    IInfoFrom* piFrom = pclQuery != nullptr && pclQuery->nGetFichierFromNbr() == 1 ? pclQuery->piGetFichierFrom(0)
                                                                                    : nullptr;
    INADataSourceDescription* piTable = piFrom != nullptr ? piFrom->piGetNADataSourceDescription() : nullptr;
    // A key among the query's items, or a table the host does not describe:
    // the items name the row. A unique key a row may leave NULL is no such
    // key, whatever the row at hand holds: the answer holds for every row
    // the statement reads, which keep their server values by it.
    if (pclRecord == nullptr || piTable == nullptr || !_bRowsHaveSourceRows())
        return NA_ROW_NAMED_BY_ITEMS;
    INAItemDescription* piKey = piUniqueKey(piTable, pclRecord);
    if (pclRecord->bUniqueKeyNotNullable()) {
        // The table's own key no row leaves NULL, where the query selects it
        // whole, names the row alone: an item the record takes for a key
        // (a column the table lets hold NULL) may hold less than the server.
        if (piKey != nullptr && bSelectedWhole(pclRecord, piKey)) {
            const int nKeyColumns = piKey->bIsComposedKey() ? piKey->nGetNumComponents() : 1;
            for (int n = 0; n < nKeyColumns && n < 32; ++n) {
                INAItemDescription* piColumn = piKey->bIsComposedKey() ? piKey->piGetItemComponent(n + 1) : piKey;
                if (piColumn == nullptr)
                    break;
                pKey->push_back(piColumn->pszGetName());
                if (piColumn != piKey)
                    piColumn->nExternalRelease();
            }
            if (static_cast<int>(pKey->size()) != nKeyColumns)
                pKey->clear();
        }
        if (piKey != nullptr)
            piKey->nExternalRelease();
        return NA_ROW_NAMED_BY_ITEMS;
    }
    if (piKey == nullptr) {
        // Without a unique key every column of the table names the row, but
        // a generated one: the server derives it from the others, which name
        // the row without it.
        for (unsigned i = 0; i < piTable->nGetNumItems() && pcsWhy->nTaille() == 0; ++i) {
            INAItemDescription* piItem = piTable->piNAGetItem(i);
            if (piItem == nullptr)
                continue;
            if (!piItem->bIsComposedKey() && piItem->bUpdatable() && !bSelected(pclRecord, piItem->pszGetName()))
                pcsWhy->Set(piItem->pszGetName());
            piItem->nExternalRelease();
        }
        if (pcsWhy->nTaille() > 0)
            return NA_ROW_NOT_NAMED;
        // Beside them, a unique key a row may leave NULL that the query
        // selects whole names a row holding a value in each of its columns,
        // which no other row holds.
        NullableKeySelected(piTable, pclRecord, pNullableKey);
        return NA_ROW_NAMED_BY_ITEMS;
    }
    const int nComponents = piKey->bIsComposedKey() ? piKey->nGetNumComponents() : 1;
    if (nComponents > 32)
        pcsWhy->Set(piKey->pszGetName());
    for (int n = 0; n < nComponents && pcsWhy->nTaille() == 0; ++n) {
        // Components are numbered from 1.
        INAItemDescription* piColumn = piKey->bIsComposedKey() ? piKey->piGetItemComponent(n + 1) : piKey;
        if (piColumn == nullptr) {
            pcsWhy->Set(piKey->pszGetName());
            continue;
        }
        if (!bSelected(pclRecord, piColumn->pszGetName())) {
            if (bIntegerItem(piColumn))
                pUnselected->push_back(piColumn->pszGetName());
            else
                pcsWhy->Set(piColumn->pszGetName());
        } else {
            pKey->push_back(piColumn->pszGetName());
        }
        if (piColumn != piKey)
            piColumn->nExternalRelease();
    }
    piKey->nExternalRelease();
    // A composite key the query selects in part: a condition on the columns
    // it leaves out would meet every row that shares them.
    if (pcsWhy->nTaille() == 0 && !pUnselected->empty() && !pKey->empty())
        pcsWhy->Set(pUnselected->front().c_str());
    if (pcsWhy->nTaille() > 0 || !pUnselected->empty())
        pKey->clear();
    // Only a query the host runs to modify its table selects more than it
    // asks for: every other one is read as it was before.
    if (pcsWhy->nTaille() == 0 && !pUnselected->empty() && !m_pclDataAccess->bRequeteAutoriseModifierFichier())
        pcsWhy->Set(pUnselected->front().c_str());
    if (pcsWhy->nTaille() > 0)
        return NA_ROW_NOT_NAMED;
    return pUnselected->empty() ? NA_ROW_NAMED_BY_ITEMS : NA_ROW_NAMED_BY_UNSELECTED_KEY;
}

int CNAStatement::_bSelectUnselectedKey(CNACommand* pclCommand)
{
    std::vector<std::wstring> unselected;
    CTString csWhy;
    if (_nQueryRowNaming(&unselected, &csWhy) != NA_ROW_NAMED_BY_UNSELECTED_KEY)
        return 1;
    CNAConnectionDescription* pclConnection = pclGetConnectionNoRef();
    IInfoFrom* piFrom = m_pclDataAccess->pclGetSourceQueryNoRef()->piGetFichierFrom(0);
    CTString csTable;
    if (pclConnection == nullptr || !pclConnection->bFormatTableName(m_pclError, piFrom->pszGetAlias(), &csTable))
        return 0;
    for (size_t n = 0; n < unselected.size(); ++n) {
        CTString csColumn;
        if (!pclConnection->bFormatItemName(m_pclError, unselected[n].c_str(), &csColumn))
            return 0;
        const std::wstring sSelected = std::wstring(csTable.pszGet()) + L"." + csColumn.pszGet();
        // Read from its result column, kept under a number no column of the
        // record has.
        const stSERVERCAPTURE stCapture{nullptr, kUnselectedKeyColumn + static_cast<int32_t>(n),
                                        static_cast<int32_t>(pclCommand->nGetDefineNbr()), NA_SF_NUMBER};
        if (!_bSelectCompanion(pclCommand, sSelected.c_str()) || !m_tabServerCapture.Ajoute(stCapture))
            return 0;
    }
    return 1;
}

int CNAStatement::_bAddWHEREUnselectedKey(CNACommand* pclCommand, int* pbNamed)
{
    *pbNamed = 0;
    std::vector<std::wstring> unselected;
    CTString csWhy;
    const int nNaming = _nQueryRowNaming(&unselected, &csWhy);
    if (nNaming == NA_ROW_NAMED_BY_ITEMS)
        return 1;
    const CNARecordValue* pclRead =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetOriginalRecordValueNoRef() : nullptr;
    const CNAServerValues* pclValues = pclRead != nullptr ? pclRead->pclGetServerValuesNoRef() : nullptr;
    CTString csTable;
    m_pclDataAccess->_GetDBSourceName(&csTable);
    CNAConnectionDescription* pclConnection = pclGetConnectionNoRef();
    std::wstring sCondition;
    for (size_t n = 0; nNaming == NA_ROW_NAMED_BY_UNSELECTED_KEY && n < unselected.size(); ++n) {
        // The value as the server sent it with the row read: digits only.
        CNAServerValues::stVALUE value;
        std::wstring sDigits;
        if (pclValues != nullptr && pclValues->bFind(kUnselectedKeyColumn + static_cast<int>(n), &value) &&
            !value.bNull) {
            for (uint32_t i = 0; i < value.nText; ++i) {
                const unsigned char c = value.pbyText[i];
                if (!((c >= '0' && c <= '9') || (c == '-' && i == 0))) {
                    sDigits.clear();
                    break;
                }
                sDigits += static_cast<wchar_t>(c);
            }
        }
        CTString csColumn;
        if (sDigits.empty() || pclConnection == nullptr ||
            !pclConnection->bFormatItemName(m_pclError, unselected[n].c_str(), &csColumn)) {
            // A row the host added, or one read without the key: it names
            // nothing.
            csWhy.Set(unselected[n].c_str());
            break;
        }
        sCondition += std::wstring(n == 0 ? L" WHERE " : L" AND ") + csTable.pszGet() + L"." + csColumn.pszGet() +
                      L"=" + sDigits;
    }
    if (csWhy.nTaille() > 0) {
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kNoSingleSourceRow, pclConnection, _pszLogicalName(),
                                   pszGetSearchItemName(), _pszLogicalName(), csWhy.pszGet());
        return 0;
    }
    *pbNamed = 1;
    m_bWriteOnRowAsRead = 1;
    return pclCommand->bComplete(sCondition.c_str(), static_cast<unsigned long>(-1));
}

int CNAStatement::_bUniqueKeySelectedWhole(std::vector<CNAColumn*>* pColumns)
{
    pColumns->clear();
    CSQLParserInfo* pclQuery = m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
    IInfoFrom* piFrom = pclQuery != nullptr && pclQuery->nGetFichierFromNbr() == 1 ? pclQuery->piGetFichierFrom(0)
                                                                                    : nullptr;
    INADataSourceDescription* piTable = piFrom != nullptr ? piFrom->piGetNADataSourceDescription() : nullptr;
    if (piTable == nullptr || m_pclCurrentRecord == nullptr)
        return 0;
    std::vector<std::wstring> key;
    NullableKeySelected(piTable, m_pclCurrentRecord, &key);
    for (const std::wstring& sName : key) {
        CNAColumn* pclColumn = pclSelected(m_pclCurrentRecord, sName.c_str());
        if (pclColumn == nullptr) {
            pColumns->clear();
            return 0;
        }
        pColumns->push_back(pclColumn);
    }
    return !pColumns->empty();
}

int CNAStatement::_bSelectedUniqueKey(CColumnArray* pclColumns)
{
    std::vector<std::wstring> unselected;
    CTString csWhy;
    if (m_pclCurrentRecord == nullptr || _nQueryRowNaming(&unselected, &csWhy) != NA_ROW_NAMED_BY_ITEMS ||
        m_pRowNaming == nullptr)
        return 0;
    const bool bNullable = m_pRowNaming->key.empty();
    const std::vector<std::wstring>& names = bNullable ? m_pRowNaming->nullableKey : m_pRowNaming->key;
    if (names.empty())
        return 0;
    const CNARecordValue* pclRow = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    std::vector<CNAColumn*> key;
    for (const std::wstring& sName : names) {
        CNAColumn* pclColumn = pclSelected(m_pclCurrentRecord, sName.c_str());
        // A column the server computes may be read from before the last
        // write: every column names the row then, as without the key. So
        // does a NULL in a key a row may leave NULL, which rows share.
        if (pclColumn == nullptr || pclColumn->eGetTypeColonne() != 0 || !pclColumn->bUpdatable() ||
            (bNullable && (pclRow == nullptr || !CNAServerLiteral::s_bNamesValue(pclColumn, pclRow))))
            return 0;
        key.push_back(pclColumn);
    }
    for (CNAColumn* pclColumn : key) {
        if (!pclColumns->Ajoute(pclColumn)) {
            pclColumns->SupprimeTout();
            return 0;
        }
        REF_AddRef(pclColumn);
    }
    return 1;
}

int CNAStatement::_bQueryKeyListed(const CColumnArray* pclColumns)
{
    std::vector<std::wstring> unselected;
    CTString csWhy;
    if (pclColumns == nullptr || m_pclCurrentRecord == nullptr || !_bQuerySource() ||
        _nQueryRowNaming(&unselected, &csWhy) != NA_ROW_NAMED_BY_ITEMS || m_pRowNaming == nullptr ||
        m_pRowNaming->key.empty())
        return 0;
    for (const std::wstring& sName : m_pRowNaming->key) {
        const CNAColumn* pclColumn = pclSelected(m_pclCurrentRecord, sName.c_str());
        bool bListed = false;
        for (int i = 0; pclColumn != nullptr && !bListed && i < pclColumns->nGetNbElement(); ++i)
            bListed = (*pclColumns)[i] == pclColumn;
        if (!bListed)
            return 0;
    }
    return 1;
}
