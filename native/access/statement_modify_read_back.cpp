// After a modify the server may have changed beyond what it wrote (a
// column set at each update, every column under a trigger before updates,
// a generated column, NULL written into a column that takes none): the
// record takes what the server stored in those columns, and the server's
// values of the columns that name the row, read back right after the write
// by a condition that can meet the written row only, built from values the
// server cannot have changed (a unique key as the write left it, else every
// other column, byte for byte, two rows at most read). Where there is no
// such condition, or it meets two rows or none, the record names no row
// until it is read again: the next write is refused (user error 101).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "native/access/data_access.h"
#include "native/access/held_references.h"
#include "native/access/statement.h"
#include "native/access/statement_sql.h"
#include "native/access/statement_table_names.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/model/write_plan.h"
#include "native/sql/command.h"
#include "native/sql/search.h"
#include "native/sql/server_literal.h"

namespace {

int bComplete(CNACommand* pclCommand, const wchar_t* pszText)
{
    return pclCommand->bComplete(pszText, static_cast<unsigned long>(-1));
}

bool bAmong(const std::vector<CNAColumn*>& columns, const CNAColumn* pclColumn)
{
    return std::find(columns.begin(), columns.end(), pclColumn) != columns.end();
}

// A column of the record's table that a write writes (not a query's
// computed item, nor a generated column).
bool bTableColumn(const CNAColumn* pclColumn)
{
    return pclColumn != nullptr && !pclColumn->bIsComposedKey() && pclColumn->nGetPhysicalIndice() >= 0 &&
           pclColumn->eGetTypeColonne() == 0 && pclColumn->bUpdatable();
}

// A unique key of the record none of whose columns the server may have
// set, and whose value as the write left it names one row; null when there
// is none.
CNAColumn* pclKeyLeftAsWritten(CNARecord* pclRecord, const CNARecordValue* pclRow,
                               const std::vector<CNAColumn*>& left)
{
    const auto bKept = [&](CNAColumn* pclColumn) {
        return bTableColumn(pclColumn) && !bAmong(left, pclColumn) && CNAServerLiteral::s_bNamesValue(pclColumn, pclRow);
    };
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclKey = pclRecord->pclGetColumnNoRef(i);
        if (pclKey == nullptr || !pclKey->bIsUnique())
            continue;
        if (!pclKey->bIsComposedKey()) {
            if (bKept(pclKey))
                return pclKey;
            continue;
        }
        const CNAColumn::CColumnArray* pclComponents = pclKey->pclGetTabComponent();
        bool bNamed = pclComponents != nullptr && pclComponents->nGetNbElement() > 0;
        for (int n = 0; bNamed && n < pclComponents->nGetNbElement(); ++n)
            bNamed = bKept((*pclComponents)[n]);
        if (bNamed)
            return pclKey;
    }
    return nullptr;
}

}  // namespace

void CNAStatement::_MarkRowNamesNone()
{
    CNARecordValue* pclRow = m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    CNAServerValues* pclValues = pclRow != nullptr ? pclRow->pclMakeServerValues() : nullptr;
    if (pclValues != nullptr)
        (void)pclValues->bMarkNamesNoRow(NA_NOROW_STORED_OTHERWISE);
}

void CNAStatement::_ReadRowLeftByModify(const std::vector<CNAColumn*>& left)
{
    CNARecord* pclRecord = m_pclCurrentRecord;
    CNARecordValue* pclRow = pclRecord != nullptr ? pclRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    const CNAWritePlan* pPlan = pclRow != nullptr && m_pclDataAccess != nullptr ? _pclWritePlan() : nullptr;
    if (pPlan == nullptr) {
        _MarkRowNamesNone();
        return;
    }
    // What is read back: the columns the server may have set and the naming
    // columns' server values as the write plan captures them (an INSERT's
    // returned row alike), each at its place in the row, NULL elsewhere,
    // then the exact forms.
    std::vector<CNAWritePlan::stCAPTURE> captures(pPlan->captures);
    int nCount = 0;
    for (const CNAWritePlan::stCAPTURE& stCapture : captures)
        nCount = std::max(nCount, stCapture.nPhysical + 1);
    for (const CNAColumn* pclColumn : left)
        nCount = std::max(nCount, pclColumn->nGetPhysicalIndice() + 1);
    std::vector<std::wstring> names(static_cast<size_t>(nCount), L"NULL");
    const auto name = [&names](const CNAColumn* pclColumn) {
        const wchar_t* pszName = pclColumn->pszGetFormatedOriginalName();
        if (pszName != nullptr && *pszName != L'\0' && pclColumn->nGetPhysicalIndice() >= 0)
            names[static_cast<size_t>(pclColumn->nGetPhysicalIndice())] = pszName;
    };
    for (const CNAWritePlan::stCAPTURE& stCapture : captures)
        name(stCapture.pclColumn);
    for (const CNAColumn* pclColumn : left)
        name(pclColumn);
    std::wstring sSelect = L"SELECT ";
    for (int n = 0; n < nCount; ++n)
        sSelect += (n > 0 ? L"," : L"") + names[static_cast<size_t>(n)];
    if (nCount == 0)
        sSelect += L"NULL";
    int nNext = std::max(nCount, 1);
    for (CNAWritePlan::stCAPTURE& stCapture : captures) {
        const CNAServerForm* pstForm = pclRecord->pclGetServerForm(stCapture.nPhysical);
        stCapture.nCompanion = pstForm->bCompanion() ? nNext++ : -1;
        if (stCapture.nCompanion >= 0)
            sSelect += std::wstring(L",") + pstForm->csCompanion.pszGet();
    }
    CTString csTable;
    if (_bQuerySource())
        m_pclDataAccess->_GetDBSourceName(&csTable);
    else
        csTable.Set(_pszSQLTableName());

    // The condition that can meet the written row only: never a value the
    // server may have set. A query's row named by its table's key that it
    // does not select is named by it again (and keeps it); else a unique
    // key as the write left it; else every other column, byte for byte,
    // the row one of two at most.
    std::vector<std::wstring> unselected;
    CTString csWhy;
    const bool bUnselectedKey =
        _bQuerySource() && _nQueryRowNaming(&unselected, &csWhy) == NA_ROW_NAMED_BY_UNSELECTED_KEY;
    CNAColumn* pclKey = bUnselectedKey ? nullptr : pclKeyLeftAsWritten(pclRecord, pclRow, left);
    CColumnArray tabNaming(8);
    bool bBuilt = true;
    bool bOthers = false;
    for (int i = 0; i < pclRecord->nGetNbColumn() && bBuilt; ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        if (!bTableColumn(pclColumn) || bAmong(left, pclColumn))
            continue;
        bOthers = true;
        // Named without it: the rest name the row, or two rows come back.
        if (pclKey != nullptr || bUnselectedKey || _bItemNamesNoRow(pclColumn, pclRow))
            continue;
        bBuilt = tabNaming.Ajoute(pclColumn) != 0;
        if (bBuilt)
            REF_AddRef(pclColumn);
    }
    // A key the query does not select may have been set with the rest (the
    // server may have set every column the query shows).
    if (bUnselectedKey && !bOthers)
        bBuilt = false;
    if (pclKey == nullptr && !bUnselectedKey && tabNaming.nGetNbElement() == 0)
        bBuilt = false;
    // Each held with one reference while the read-back is made.
    CNARecherche* pclSearch = nullptr;
    CNACommand* pclCommand = nullptr;
    CNACommand* pclCondition = nullptr;
    if (bBuilt) {
        NA_ReplaceHeld(pclSearch, bUnselectedKey ? nullptr : pclAllocRecherche());
        NA_ReplaceHeld(pclCommand, m_pclDataAccess->pclAllocCommand(m_pclError));
        NA_ReplaceHeld(pclCondition, m_pclDataAccess->pclAllocCommand(m_pclError));
    }
    bBuilt = pclCommand != nullptr && pclCondition != nullptr && (bUnselectedKey || pclSearch != nullptr);
    size_t nUnselectedAt = 0;
    if (bBuilt && bUnselectedKey) {
        // Selected after the exact forms, and kept under their own numbers.
        nUnselectedAt = static_cast<size_t>(nNext);
        CNAConnectionDescription* pclConnection = pclGetConnectionNoRef();
        for (const std::wstring& sColumn : unselected) {
            CTString csColumn;
            bBuilt = bBuilt && pclConnection != nullptr &&
                     pclConnection->bFormatItemName(m_pclError, sColumn.c_str(), &csColumn);
            if (bBuilt)
                sSelect += std::wstring(L",") + csTable.pszGet() + L"." + csColumn.pszGet();
        }
        // " WHERE " and the key's values as the row was read.
        int bNamed = 0;
        bBuilt = bBuilt && _bAddWHEREUnselectedKey(pclCondition, &bNamed) && bNamed;
    } else if (bBuilt) {
        // Written as a write's condition is: a query's columns by their
        // table's own name.
        std::optional<CTableNamesOfWrite> tableNames;
        if (_bQuerySource())
            tableNames.emplace(pclRecord, m_pclDataAccess);
        bBuilt = (pclKey != nullptr
                      ? pclSearch->bRechercheEnreg(pclRecord, pclKey->piGetItemNoRef(), NADirection::kFirst, 1,
                                                   nullptr, 0, 1)
                      : pclSearch->bRechercheEnreg(pclRecord, tabNaming[0]->piGetItemNoRef(), NADirection::kFirst, 1,
                                                   &tabNaming, 1, 1)) &&
                 *pclSearch->pszGetInexactItem() == L'\0' && pclSearch->bGetSQL(pclCondition, nullptr, nullptr);
    }
    bBuilt = bBuilt && bComplete(pclCommand, sSelect.c_str()) && bComplete(pclCommand, L" FROM ") &&
             bComplete(pclCommand, csTable.pszGet()) && (bUnselectedKey || bComplete(pclCommand, L" WHERE ")) &&
             pclCommand->bAdd(pclCondition, CNACommand::ADDMODE_SHARE) && bComplete(pclCommand, L" LIMIT 2");
    const char* pszText = bBuilt ? pclCommand->pszGetFormatedSQLA(CNACommand::PARAMTYPE_NONE) : nullptr;
    // One row, read on the statement's own result (as an INSERT's returned
    // row is): two rows that the condition names alike cannot be told
    // apart, and none means another user changed the row since.
    bool bOne = false;
    if (pszText != nullptr && *pszText != '\0' &&
        (m_pclStatementSQL != nullptr ? _bResetStatementSQL() : _bAllocStatementSQL()) &&
        m_pclStatementSQL->bExecuteDirect(pszText, 0) && m_pclStatementSQL->bFetch(0) &&
        m_pclStatementSQL->bHasCurrentRow()) {
        // The record as the write left it, given back where a second row
        // comes: its items then hold no row's values.
        CNARecordValue* pclWritten = pclRow->pclGetClone(CNARecordValue::COPY_ALL);
        if (pclWritten != nullptr)
            REF_AddRef(pclWritten);
        _ResetServerCapture();
        bOne = pclWritten != nullptr;
        for (const CNAWritePlan::stCAPTURE& stPlanned : captures) {
            const stSERVERCAPTURE stCapture{stPlanned.pclColumn, stPlanned.nPhysical, stPlanned.nCompanion,
                                            stPlanned.eForm};
            if (!bOne || !m_tabServerCapture.Ajoute(stCapture)) {
                bOne = false;
                break;
            }
            REF_AddRef(stCapture.pclColumn);
        }
        for (size_t n = 0; bOne && bUnselectedKey && n < unselected.size(); ++n) {
            const stSERVERCAPTURE stCapture{nullptr, kUnselectedKeyColumn + static_cast<int32_t>(n),
                                            static_cast<int32_t>(nUnselectedAt + n), NA_SF_NUMBER};
            bOne = m_tabServerCapture.Ajoute(stCapture) != 0;
        }
        if (bOne) {
            // The values the server set first: the guards are taken from the
            // buffer as it holds them.
            for (CNAColumn* pclColumn : left)
                s_ReadStoredValue(m_pclStatementSQL, static_cast<unsigned>(pclColumn->nGetPhysicalIndice()),
                                  pclColumn);
            _KeepServerValues();
            bOne = m_pclStatementSQL->bFetch(0) && !m_pclStatementSQL->bHasCurrentRow();
            if (!bOne)
                (void)pclRecord->bCopyToCurrentRecord(pclWritten);
        }
        _ResetServerCapture();
        if (pclWritten != nullptr)
            REF_Release(pclWritten);
    }
    if (!bOne) {
        // Nothing of this fails the write, which is done.
        if (m_pclError != nullptr)
            m_pclError->Reset();
        _MarkRowNamesNone();
    }
    NA_ReplaceHeld(pclCondition, static_cast<CNACommand*>(nullptr));
    NA_ReplaceHeld(pclCommand, static_cast<CNACommand*>(nullptr));
    NA_ReplaceHeld(pclSearch, static_cast<CNARecherche*>(nullptr));
}
