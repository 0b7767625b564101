// The MySQL table description's question to the server's catalog of
// columns, asked once with the description: which of the text defaults
// SHOW COLUMNS gave are expressions. From MariaDB 10.2.7 on,
// information_schema.COLUMNS writes a literal default quoted and an
// expression as it is (see mysql_column_defaults.h). The rows are checked
// again as the server compares table names (mysql_catalog_query.h). A
// catalog that cannot be read is no failure of the description: the
// description stays as SHOW COLUMNS made it.
#include <vector>

#include "common/text/utf8_convert.h"
#include "common/text/xy_string_concat.h"
#include "mysql/mysql_catalog_query.h"
#include "mysql/mysql_column_defaults.h"
#include "mysql/mysql_connection.h"
#include "mysql/mysql_data_source_description.h"

namespace {

bool bVersionAtLeast(const CMySQLConnection* pclConnection, int nMajor, int nMinor, int nPatch)
{
    const int nHasMajor = pclConnection->nGetServerMajor(), nHasMinor = pclConnection->nGetServerMinor();
    return nHasMajor > nMajor ||
           (nHasMajor == nMajor &&
            (nHasMinor > nMinor || (nHasMinor == nMinor && pclConnection->nGetServerPatch() >= nPatch)));
}

// MariaDB 10.2.7 and later write the catalog's defaults in that form.
bool bQuotesLiteralDefaults(const CMySQLConnection* pclConnection)
{
    return pclConnection->bServerIsMariaDB() && bVersionAtLeast(pclConnection, 10, 2, 7);
}

}  // namespace

void AddMySQLCatalogName(CXYStringConcat<wchar_t>* pclQuery, const wchar_t* pszText)
{
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    pclQuery->Add(L"CONVERT(X'");
    for (const wchar_t* p = pszText; p != nullptr && *p != 0; ++p) {
        char abyUtf8[8];
        const int nBytes = UTF32ToUTF8(static_cast<unsigned>(*p), abyUtf8);
        for (int i = 0; i < nBytes && i < static_cast<int>(sizeof abyUtf8); ++i) {
            const auto c = static_cast<unsigned char>(abyUtf8[i]);
            const wchar_t szHex[3] = {kDigits[c >> 4], kDigits[c & 15], 0};
            pclQuery->Add(szHex);
        }
    }
    pclQuery->Add(L"' USING utf8mb4)");
}

template <typename OnRow>
void CMySQLDataSourceDescription::_ForEachCatalogRow(const wchar_t* pszSelect, const wchar_t* pszSchemaColumn,
                                                     const wchar_t* pszTableColumn, const wchar_t* pszMore,
                                                     OnRow onRow)
{
    CMySQLConnection* pclConnection = _pclMySQLConnection();
    std::vector<CTString> parts;
    pclConnection->clGetQuoting().SplitTableName(pszGetDBTableName(), &parts);
    if (parts.empty() || parts.size() > 2)
        return;
    const bool bQualified = parts.size() == 2;
    const CTString& csTable = parts.back();

    // The schema and the table's name come first in each row.
    CXYStringConcat<wchar_t> clQuery(256);
    clQuery.Add(L"SELECT ");
    clQuery.Add(pszSchemaColumn);
    clQuery.Add(L", ");
    clQuery.Add(pszTableColumn);
    clQuery.Add(pszSelect);
    clQuery.Add(L" WHERE ");
    clQuery.Add(pszSchemaColumn);
    clQuery.Add(L" = ");
    if (bQualified)
        AddMySQLCatalogName(&clQuery, parts.front().pszGet());
    else
        clQuery.Add(L"DATABASE()");
    clQuery.Add(L" AND ");
    clQuery.Add(pszTableColumn);
    clQuery.Add(L" = ");
    AddMySQLCatalogName(&clQuery, csTable.pszGet());
    clQuery.Add(pszMore);
    if (clQuery.bEchec())
        return;
    CTString csSchema, csRowTable;
    (void)bForEachMySQLCatalogRow(m_pclConnection, clQuery.pszGet(), [&](CShowResultReader& reader) {
        if (!reader.bRead(0, &csSchema) || !reader.bRead(1, &csRowTable))
            return false;
        if (!pclConnection->bSameTableName(csRowTable.pszGet(), csTable.pszGet()) ||
            (bQualified && !pclConnection->bSameTableName(csSchema.pszGet(), parts.front().pszGet())))
            return true;
        return onRow(reader);
    });
}

void CMySQLDataSourceDescription::_ApplyCatalogDefaults(const std::vector<CNAItemDescription*>& items)
{
    if (items.empty() || !bQuotesLiteralDefaults(_pclMySQLConnection()))
        return;
    CTString csColumn, csDefault;
    bool bNoDefault = false;
    _ForEachCatalogRow(L", COLUMN_NAME, COLUMN_DEFAULT FROM information_schema.COLUMNS", L"TABLE_SCHEMA",
                       L"TABLE_NAME", L"", [&](CShowResultReader& reader) {
                           if (!reader.bRead(2, &csColumn) || !reader.bRead(3, &csDefault, &bNoDefault))
                               return false;
                           if (bNoDefault || bMariaDBCatalogLiteral(csDefault.pszGet()))
                               return true;
                           for (CNAItemDescription* pclItem : items)
                               if (csColumn.bEstEgal(pclItem->pszGetName()))
                                   pclItem->SetServerDefault();
                           return true;
                       });
}
