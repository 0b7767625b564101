// The collations asked of the server on one connection: the columns of a
// table, the names of collation numbers and the collations it weighs.
#include "native/model/collation_catalog.h"

#include <cwctype>
#include <new>

#include "common/text/any.h"
#include "native/access/statement_sql.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/wide_text_value.h"
#include "native/model/collation.h"
#include "native/model/server_collation.h"

namespace {

// A name as a quoted literal of the question; false for a missing name or
// one that holds a backslash, which a server's escapes may read either way.
bool bLiteral(const std::wstring& s, std::wstring* psOut)
{
    if (s.empty() || s.find(L'\\') != std::wstring::npos)
        return false;
    *psOut += L'\'';
    for (const wchar_t c : s) {
        if (c == L'\'')
            *psOut += L'\'';
        *psOut += c;
    }
    *psOut += L'\'';
    return true;
}

std::wstring sLower(const std::wstring& s)
{
    std::wstring sOut(s);
    for (wchar_t& c : sOut)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return sOut;
}

// Column n of the current row as wide text (empty for NULL).
std::wstring sTextOf(CNAStatementSQL& statement, unsigned nColumn)
{
    CAny value;
    if (!statement.bGetValue(&value, nColumn, 0))
        return {};
    const wchar_t* psz = NA_pszWideTextOf(&value);
    return psz != nullptr ? std::wstring(psz) : std::wstring();
}

// A question of the driver's own: a refusal (no right to read the schema,
// a column the server does not have) only leaves the answer empty, and the
// host sees no error.
int bAskQuietly(CNAConnectionDescription* pclConnection, const std::wstring& sSQL,
                const std::function<int(CNAStatementSQL&)>& fnRow)
{
    auto* pclQuiet = new (std::nothrow) CNAError;
    if (pclQuiet == nullptr)
        return 0;
    pclQuiet->AddRef();
    const int bDone = pclConnection->bForEachRow(pclQuiet, sSQL.c_str(), fnRow);
    pclQuiet->nRelease();
    return bDone;
}

}  // namespace

const CNACollationCatalog::stColumn* CNACollationCatalog::_pColumn(CNAConnectionDescription* pclConnection,
                                                                   const std::wstring& sDB, const std::wstring& sTable,
                                                                   const std::wstring& sColumn)
{
    const std::wstring sKey = sDB + L'\0' + sTable;
    auto table = m_tables.find(sKey);
    if (table == m_tables.end()) {
        table = m_tables.emplace(sKey, std::map<std::wstring, stColumn>()).first;
        std::wstring sSQL =
            L"SELECT COLUMN_NAME, COLLATION_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ";
        std::map<std::wstring, stColumn>& columns = table->second;
        if (pclConnection != nullptr && bLiteral(sDB, &sSQL) && (sSQL += L" AND TABLE_NAME = ", bLiteral(sTable, &sSQL)))
            (void)bAskQuietly(pclConnection, sSQL, [&](CNAStatementSQL& statement) {
                columns[sLower(sTextOf(statement, 0))] = stColumn{sTextOf(statement, 1), sTextOf(statement, 2)};
                return 1;
            });
    }
    const auto column = table->second.find(sLower(sColumn));
    return column != table->second.end() ? &column->second : nullptr;
}

std::wstring CNACollationCatalog::sColumnCollation(CNAConnectionDescription* pclConnection, const std::wstring& sDB,
                                                   const std::wstring& sTable, const std::wstring& sColumn)
{
    const stColumn* pColumn = _pColumn(pclConnection, sDB, sTable, sColumn);
    return pColumn != nullptr ? pColumn->sCollation : std::wstring();
}

std::wstring CNACollationCatalog::sColumnType(CNAConnectionDescription* pclConnection, const std::wstring& sDB,
                                              const std::wstring& sTable, const std::wstring& sColumn)
{
    const stColumn* pColumn = _pColumn(pclConnection, sDB, sTable, sColumn);
    return pColumn != nullptr ? pColumn->sType : std::wstring();
}

std::wstring CNACollationCatalog::sCollationOfId(CNAConnectionDescription* pclConnection, unsigned nId)
{
    const auto known = m_ids.find(nId);
    if (known != m_ids.end())
        return known->second;
    std::wstring& sName = m_ids[nId];
    if (pclConnection == nullptr)
        return sName;
    const auto Read = [&](CNAStatementSQL& statement) {
        sName = sTextOf(statement, 0);
        return 1;
    };
    const std::wstring sId = std::to_wstring(nId);
    (void)bAskQuietly(pclConnection, L"SELECT COLLATION_NAME FROM information_schema.COLLATIONS WHERE ID = " + sId,
                      Read);
    // MariaDB 10.10 on names a collation of several character sets in full
    // only there.
    if (sName.empty())
        (void)bAskQuietly(pclConnection,
                          L"SELECT FULL_COLLATION_NAME FROM information_schema.COLLATION_CHARACTER_SET_APPLICABILITY "
                          L"WHERE ID = " + sId,
                          Read);
    return sName;
}

stColumnCollation CNACollationCatalog::Collation(CNAConnectionDescription* pclConnection, const std::wstring& sName,
                                                 bool bByServer)
{
    stColumnCollation collation;
    if (sName.empty() || CNACollation::s_pclOf(sName.c_str()) == nullptr)
        return collation;
    collation.pclBuiltIn = CNACollation::s_pclByName(sName.c_str());
    if (collation.pclBuiltIn != nullptr && !bByServer)
        return collation;
    const std::wstring sKey = sLower(sName);
    auto asked = m_server.find(sKey);
    if (asked == m_server.end())
        asked = m_server.emplace(sKey, CNAServerCollation::s_pAsk(pclConnection, sKey)).first;
    collation.pServer = asked->second;
    collation.pclBuiltIn = collation.pServer == nullptr ? CNACollation::s_pclOf(sName.c_str()) : nullptr;
    return collation;
}

void CNACollationCatalog::ForgetTable(const wchar_t* pszName)
{
    if (pszName == nullptr)
        return;
    // The last part of the name, outside backquotes, without them (a
    // doubled backquote stands for one).
    std::wstring sTable;
    bool bQuoted = false;
    for (const wchar_t* p = pszName; *p != 0; ++p) {
        if (*p == L'`') {
            if (bQuoted && p[1] == L'`')
                sTable += *++p;
            else
                bQuoted = !bQuoted;
        } else if (*p == L'.' && !bQuoted) {
            sTable.clear();
        } else {
            sTable += *p;
        }
    }
    const std::wstring sLowerTable = sLower(sTable);
    for (auto table = m_tables.begin(); table != m_tables.end();) {
        const std::wstring& sKey = table->first;
        if (sLower(sKey.substr(sKey.find(L'\0') + 1)) == sLowerTable)
            table = m_tables.erase(table);
        else
            ++table;
    }
}
