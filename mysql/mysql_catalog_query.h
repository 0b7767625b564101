#pragma once

// The driver's own questions to the server's catalog (information_schema):
// how a name goes into their text, and how their rows are read. Names go to
// the server as UTF-8 bytes in hexadecimal, whatever the connection's
// character set, and the catalog compares them in its own collation: the
// caller checks each row's names again as the server compares table names.
// A question that cannot be answered is no failure of the caller: its
// errors go to an object of their own.
#include <new>

#include "common/text/ct_string.h"
#include "common/text/xy_string_concat.h"
#include "mysql/show_result_reader.h"
#include "native/access/statement_sql.h"
#include "native/driver/driver.h"
#include "native/driver/driver_sql.h"
#include "native/driver/error_object.h"

// The text as an SQL string of utf8mb4: CONVERT(X'...' USING utf8mb4).
void AddMySQLCatalogName(CXYStringConcat<wchar_t>* pclQuery, const wchar_t* pszText);

// The query's rows, each handed to onRow (a CShowResultReader&), which
// answers whether to go on; false when the query could not run or a row
// could not be fetched (what onRow saw before stands).
template <typename OnRow>
bool bForEachMySQLCatalogRow(CNAConnectionDescription* pclConnection, const wchar_t* pszQuery, OnRow onRow)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNADriverSQL* pclDriverSQL = pclDriver != nullptr ? pclDriver->pclGetDriverSQL() : nullptr;
    if (pclDriverSQL == nullptr || pszQuery == nullptr)
        return false;
    auto* pclScratch = new (std::nothrow) CNAError;
    if (pclScratch == nullptr)
        return false;
    pclScratch->AddRef();
    CNAStatementSQL* pclResult = nullptr;
    bool bRead = false;
    if (pclDriverSQL->bExecute(pclScratch, &pclResult, pclConnection, pszQuery, nullptr, 0) && pclResult != nullptr) {
        CShowResultReader reader(pclResult, pclScratch, pclConnection);
        bRead = reader.bReady();
        while (bRead) {
            const int nRow = reader.nNextRow();
            bRead = nRow >= 0;
            if (nRow != 1 || !onRow(reader))
                break;
        }
    }
    if (pclResult != nullptr)
        pclResult->nRelease();
    pclScratch->nRelease();
    return bRead;
}
