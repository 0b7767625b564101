// The columns a write leaves to the server: a default of the server's own
// (an expression or a function) that an add leaves NULL is not written, so
// that the server applies it, and a generated column is never written (the
// description makes it not updatable). Either way the record would show
// what the server did not store: the values it gave are read back by the
// row's unique key right after the write.
#include <new>
#include <vector>

#include "common/text/xy_string_concat.h"
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sql.h"
#include "native/driver/driver.h"
#include "native/driver/driver_sql.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/convert_variant.h"
#include "native/model/record.h"
#include "native/sql/command.h"
#include "native/sql/search.h"

namespace {

// The columns the server filled in a write of that kind.
bool bFilledByServer(CNAColumn* pclColumn, eNAQUERYTYPE eKind)
{
    if (pclColumn == nullptr || pclColumn->bIsComposedKey() || pclColumn->bIsIdAuto() ||
        pclColumn->eGetTypeColonne() != 0)
        return false;
    return !pclColumn->bUpdatable() || CNAStatement::s_bServerDefaultApplies(pclColumn, eKind);
}

bool bAmong(const std::vector<CNAColumn*>& columns, const CNAColumn* pclColumn)
{
    for (const CNAColumn* pclEach : columns)
        if (pclEach == pclColumn)
            return true;
    return false;
}

// Whether the column's value, as the record holds it, names the row: every
// part of it defined and written by the driver, not filled by the server.
bool bKnownValue(CNAColumn* pclColumn, const std::vector<CNAColumn*>& filled)
{
    if (!pclColumn->bIsComposedKey())
        return !bAmong(filled, pclColumn) && pclColumn->bValueDefined(0);
    const CNAColumn::CColumnArray* pclComponents = pclColumn->pclGetTabComponent();
    if (pclComponents == nullptr || pclComponents->nGetNbElement() == 0)
        return false;
    for (int n = 0; n < pclComponents->nGetNbElement(); ++n) {
        CNAColumn* pclComponent = (*pclComponents)[n];
        if (pclComponent == nullptr || bAmong(filled, pclComponent) || !pclComponent->bValueDefined(0))
            return false;
    }
    return true;
}

// A unique key of the record whose value is known; null when there is none.
CNAColumn* pclNamingKey(CNARecord* pclRecord, const std::vector<CNAColumn*>& filled)
{
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        if (pclColumn != nullptr && pclColumn->bIsUnique() && bKnownValue(pclColumn, filled))
            return pclColumn;
    }
    return nullptr;
}

// One column of the result's row into the record's column, as a browse
// reads it.
void ReadInto(CNAStatementSQL* pclResult, unsigned nIndex, CNAColumn* pclColumn)
{
    CNAConvertVariant* pclValue = pclColumn->pclGetNAValue();
    if (pclValue == nullptr)
        return;
    const bool bMemo = pclColumn->bIsMemo() != 0;
    if (bMemo) {
        pclColumn->SetNotModified();
        pclValue->SetValueType(pclColumn->eGetZLType());
    }
    if (!pclResult->bGetValue(pclValue, nIndex, 0)) {
        if (bMemo)
            pclValue->SetNull();
        return;
    }
    pclColumn->_SetItemValueDefinedInQFRecord(pclValue->pclGetValue()->bIsNull() ? 0 : 1, 0);
}

}  // namespace

int CNAStatement::s_bServerDefaultApplies(CNAColumn* pclColumn, eNAQUERYTYPE eKind)
{
    return eKind == NA_QUERY_INSERT && pclColumn->bServerDefault() && !pclColumn->bValueDefined(0);
}

int CNAStatement::bReadServerFilledValues(eNAQUERYTYPE eKind)
{
    if (m_pclCurrentRecord == nullptr || m_pclDataAccess == nullptr || _bQuerySource())
        return 1;
    std::vector<CNAColumn*> filled;
    for (int i = 0; i < m_pclCurrentRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = m_pclCurrentRecord->pclGetColumnNoRef(i);
        if (bFilledByServer(pclColumn, eKind))
            filled.push_back(pclColumn);
    }
    if (filled.empty())
        return 1;
    CNAColumn* pclKey = pclNamingKey(m_pclCurrentRecord, filled);
    CNAConnectionDescription* pclConnection = pclGetConnectionNoRef();
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNADriverSQL* pclDriverSQL = pclDriver != nullptr ? pclDriver->pclGetDriverSQL() : nullptr;
    if (pclKey == nullptr || pclConnection == nullptr || pclDriverSQL == nullptr)
        return 1;

    // What goes wrong here is no failure of the write: the errors go to an
    // object of their own.
    auto* pclScratch = new (std::nothrow) CNAError;
    if (pclScratch == nullptr)
        return 1;
    pclScratch->AddRef();
    auto* pclSearch = new (std::nothrow) CNARecherche(pclScratch, pclConnection);
    CNACommand* pclCommand = m_pclDataAccess->pclAllocCommand(pclScratch);
    CNACommand* pclCondition = m_pclDataAccess->pclAllocCommand(pclScratch);
    if (pclSearch != nullptr)
        REF_AddRef(pclSearch);
    if (pclCommand != nullptr)
        REF_AddRef(pclCommand);
    if (pclCondition != nullptr)
        REF_AddRef(pclCondition);
    int bBuilt = pclSearch != nullptr && pclCommand != nullptr && pclCondition != nullptr &&
                 pclSearch->bRechercheEnreg(m_pclCurrentRecord, pclKey->piGetItemNoRef(), NADirection::kFirst, 1,
                                            nullptr) &&
                 pclSearch->bGetSQL(pclCondition, nullptr, nullptr);
    if (bBuilt) {
        CXYStringConcat<wchar_t> clColumns;
        for (size_t n = 0; n < filled.size(); ++n) {
            if (n > 0)
                clColumns.Add(L",");
            const wchar_t* pszName = filled[n]->pszGetFormatedName();
            clColumns.Add(pszName != nullptr ? pszName : L"");
        }
        bBuilt = !clColumns.bEchec() && pclCommand->bComplete(L"SELECT ", static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(clColumns.pszGet(), static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(L" FROM ", static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(_pszSQLTableName(), static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(L" WHERE ", static_cast<unsigned long>(-1)) &&
                 pclCommand->bAdd(pclCondition, CNACommand::ADDMODE_SHARE);
    }
    const wchar_t* pszText =
        bBuilt ? pclCommand->pszGetFormatedSQL(static_cast<CNACommand::ePARAMTYPECONV>(0x7F)) : nullptr;
    CNAStatementSQL* pclResult = nullptr;
    if (pszText != nullptr && pclDriverSQL->bExecute(pclScratch, &pclResult, pclConnection, pszText, nullptr, 0) &&
        pclResult != nullptr && pclResult->bFetch(0) && pclResult->bHasCurrentRow()) {
        for (size_t n = 0; n < filled.size(); ++n)
            ReadInto(pclResult, static_cast<unsigned>(n), filled[n]);
    }
    if (pclResult != nullptr)
        pclResult->nRelease();
    if (pclCondition != nullptr)
        REF_Release(pclCondition);
    if (pclCommand != nullptr)
        REF_Release(pclCommand);
    if (pclSearch != nullptr)
        REF_Release(pclSearch);
    pclScratch->nRelease();
    return 1;
}
