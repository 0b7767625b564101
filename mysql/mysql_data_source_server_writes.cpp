// Which of a MySQL table's columns the server may store values of its own
// in, at an add or at a modify, whatever the write gives them, from the
// catalog's answer (mysql_table_writes.h): every column of a table with a
// trigger before its inserts (at an add) or before its updates (at a
// modify), and the period columns of a table that keeps its rows' versions,
// which no item shows (every item is marked so). Through a view, the table
// under it: the view's column list shows no AUTO_INCREMENT, ON UPDATE or
// generated column, and no trigger is ever the view's own; each column of
// the view is its table's column of the same place in the definition, or an
// expression the server computes (never written). Where the catalog cannot tell (it cannot be read, it does not
// show this account the table's triggers, a view it cannot read down to one
// table the account sees), the server may store a value of its own in any
// column, at an add and at a modify.
#include <cwctype>
#include <new>
#include <string>
#include <vector>

#include "mysql/mysql_connection.h"
#include "mysql/mysql_data_source_description.h"
#include "mysql/mysql_table_writes.h"
#include "mysql/mysql_view_source.h"

namespace {

// Views over views, down to the table written, read at most that deep.
constexpr int kMostViews = 8;

bool bSameColumnName(const std::wstring& a, const wchar_t* pszB)
{
    size_t n = 0;
    for (; n < a.size() && pszB[n] != 0; ++n)
        if (std::towupper(static_cast<wint_t>(a[n])) != std::towupper(static_cast<wint_t>(pszB[n])))
            return false;
    return n == a.size() && pszB[n] == 0;
}

}  // namespace

void CMySQLDataSourceDescription::_SetEveryColumnFilled(bool bAtAdd, bool bAtModify)
{
    for (unsigned i = 0; i < nGetNumItems(); ++i) {
        CNAItemDescription* pclItem = pclGetItemNoRef(i);
        if (pclItem == nullptr || pclItem->bIsComposedKey())
            continue;
        if (bAtAdd)
            pclItem->SetFilledAtAdd();
        if (bAtModify)
            pclItem->SetFilledAtModify();
    }
}

void CMySQLDataSourceDescription::_ApplyServerWrites()
{
    CMySQLConnection* pclConnection = _pclMySQLConnection();
    // A server before 5.0 has neither triggers nor views.
    if (nGetNumItems() == 0 || pclConnection->nGetServerMajor() < 5)
        return;
    std::vector<CTString> parts;
    pclConnection->clGetQuoting().SplitTableName(pszGetDBTableName(), &parts);
    stMySQLTableWrites stWrites;
    if (parts.empty() || parts.size() > 2 ||
        !pclConnection->bGetTableWrites(parts.size() == 2 ? parts.front().pszGet() : nullptr, parts.back().pszGet(),
                                        false, &stWrites)) {
        _SetEveryColumnFilled(true, true);
        return;
    }
    try {
        // Each item's column in the table read so far (empty: an
        // expression), down through the views.
        std::vector<std::wstring> columns;
        for (unsigned i = 0; i < nGetNumItems(); ++i) {
            const CNAItemDescription* pclItem = pclGetItemNoRef(i);
            columns.emplace_back(pclItem != nullptr && !pclItem->bIsComposedKey() ? pclItem->pszGetName() : L"");
        }
        std::wstring sSchema = parts.size() == 2 ? parts.front().pszGet() : L"";
        int nViews = 0;
        while (stWrites.bView) {
            stMySQLViewSource source;
            if (++nViews > kMostViews || !bReadMySQLViewSource(stWrites.sViewDefinition.c_str(), &source)) {
                _SetEveryColumnFilled(true, true);
                return;
            }
            for (std::wstring& sColumn : columns) {
                if (sColumn.empty())
                    continue;
                const stMySQLViewSource::stCOLUMN* pstShown = nullptr;
                for (const stMySQLViewSource::stCOLUMN& stColumn : source.columns)
                    if (pstShown == nullptr && bSameColumnName(stColumn.sName, sColumn.c_str()))
                        pstShown = &stColumn;
                if (pstShown == nullptr) {
                    _SetEveryColumnFilled(true, true);
                    return;
                }
                sColumn = pstShown->sTableColumn;
            }
            if (!source.sSchema.empty())
                sSchema = source.sSchema;
            if (!pclConnection->bGetTableWrites(sSchema.empty() ? nullptr : sSchema.c_str(), source.sTable.c_str(), true,
                                                &stWrites) ||
                !stWrites.bVisible) {
                _SetEveryColumnFilled(true, true);
                return;
            }
        }
        for (unsigned i = 0; nViews > 0 && i < nGetNumItems(); ++i) {
            CNAItemDescription* pclItem = pclGetItemNoRef(i);
            if (pclItem == nullptr || pclItem->bIsComposedKey())
                continue;
            const stMySQLTableWrites::stCOLUMN* pstColumn = nullptr;
            for (const stMySQLTableWrites::stCOLUMN& stColumn : stWrites.columns)
                if (pstColumn == nullptr && bSameColumnName(stColumn.sName, columns[i].c_str()))
                    pstColumn = &stColumn;
            if (pstColumn == nullptr && !columns[i].empty()) {
                _SetEveryColumnFilled(true, true);
                return;
            }
            // An expression of the view, or a generated column, the server
            // computes: never written.
            if (pstColumn == nullptr || pstColumn->bComputed) {
                pclItem->SetNotUpdatable();
                continue;
            }
            if (pstColumn->bNumbered)
                pclItem->SetFilledAtAdd();
            if (pstColumn->bSetAtUpdate)
                pclItem->SetFilledAtModify();
        }
    } catch (const std::bad_alloc&) {
        _SetEveryColumnFilled(true, true);
        return;
    }
    if (stWrites.bRowVersioned) {
        for (unsigned i = 0; i < nGetNumItems(); ++i) {
            CNAItemDescription* pclItem = pclGetItemNoRef(i);
            if (pclItem != nullptr && !pclItem->bIsComposedKey())
                pclItem->SetRowVersioned();
        }
    }
    if (!stWrites.bTriggersShown) {
        _SetEveryColumnFilled(true, true);
        return;
    }
    _SetEveryColumnFilled(stWrites.bBeforeInsert, stWrites.bBeforeUpdate);
}
