// The MySQL table description's question to MariaDB's catalog: which of
// the text defaults SHOW COLUMNS gave are expressions. From 10.2.7 on,
// information_schema.COLUMNS writes a literal default quoted and an
// expression as it is (see mysql_column_defaults.h). The names go to the
// server as UTF-8 bytes in hexadecimal, whatever the connection's character
// set; the catalog compares them in its own collation, so the rows are
// checked again as the server compares table names.
#include <new>
#include <vector>

#include "common/text/utf8_convert.h"
#include "common/text/xy_string_concat.h"
#include "mysql/mysql_column_defaults.h"
#include "mysql/mysql_connection.h"
#include "mysql/mysql_data_source_description.h"
#include "mysql/show_result_reader.h"
#include "native/access/statement_sql.h"
#include "native/driver/driver.h"
#include "native/driver/driver_sql.h"
#include "native/driver/error_object.h"

namespace {

// MariaDB 10.2.7 and later write the catalog's defaults in that form.
bool bQuotesLiteralDefaults(const CMySQLConnection* pclConnection)
{
    if (!pclConnection->bServerIsMariaDB())
        return false;
    const int nMajor = pclConnection->nGetServerMajor(), nMinor = pclConnection->nGetServerMinor();
    return nMajor > 10 || (nMajor == 10 && (nMinor > 2 || (nMinor == 2 && pclConnection->nGetServerPatch() >= 7)));
}

// The text as an SQL string of utf8mb4: CONVERT(X'...' USING utf8mb4).
void AddUtf8Literal(CXYStringConcat<wchar_t>* pclQuery, const wchar_t* pszText)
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

}  // namespace

void CMySQLDataSourceDescription::_ApplyCatalogDefaults(const std::vector<CNAItemDescription*>& items)
{
    CMySQLConnection* pclConnection = _pclMySQLConnection();
    if (items.empty() || !bQuotesLiteralDefaults(pclConnection))
        return;
    std::vector<CTString> parts;
    pclConnection->clGetQuoting().SplitTableName(pszGetDBTableName(), &parts);
    if (parts.empty() || parts.size() > 2)
        return;
    const bool bQualified = parts.size() == 2;
    const CTString& csTable = parts.back();

    CXYStringConcat<wchar_t> clQuery(256);
    clQuery.Add(L"SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_DEFAULT FROM information_schema.COLUMNS "
                L"WHERE TABLE_SCHEMA = ");
    if (bQualified)
        AddUtf8Literal(&clQuery, parts.front().pszGet());
    else
        clQuery.Add(L"DATABASE()");
    clQuery.Add(L" AND TABLE_NAME = ");
    AddUtf8Literal(&clQuery, csTable.pszGet());
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNADriverSQL* pclDriverSQL = pclDriver != nullptr ? pclDriver->pclGetDriverSQL() : nullptr;
    if (clQuery.bEchec() || pclDriverSQL == nullptr)
        return;

    // A catalog that cannot be read is no failure of the description: the
    // defaults stay literals.
    auto* pclScratch = new (std::nothrow) CNAError;
    if (pclScratch == nullptr)
        return;
    pclScratch->AddRef();
    CNAStatementSQL* pclResult = nullptr;
    if (pclDriverSQL->bExecute(pclScratch, &pclResult, m_pclConnection, clQuery.pszGet(), nullptr, 0) &&
        pclResult != nullptr) {
        CShowResultReader reader(pclResult, pclScratch, m_pclConnection);
        CTString csSchema, csRowTable, csColumn, csDefault;
        bool bNoDefault = false;
        while (reader.bReady() && reader.nNextRow() == 1) {
            if (!reader.bRead(0, &csSchema) || !reader.bRead(1, &csRowTable) || !reader.bRead(2, &csColumn) ||
                !reader.bRead(3, &csDefault, &bNoDefault))
                break;
            if (bNoDefault || !pclConnection->bSameTableName(csRowTable.pszGet(), csTable.pszGet()) ||
                (bQualified && !pclConnection->bSameTableName(csSchema.pszGet(), parts.front().pszGet())) ||
                bMariaDBCatalogLiteral(csDefault.pszGet()))
                continue;
            for (CNAItemDescription* pclItem : items)
                if (csColumn.bEstEgal(pclItem->pszGetName()))
                    pclItem->SetServerDefault();
        }
    }
    if (pclResult != nullptr)
        pclResult->nRelease();
    pclScratch->nRelease();
}
