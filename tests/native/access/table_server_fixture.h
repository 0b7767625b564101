#pragma once

// Tables of the MySQL driver on the run's private server, reached the way
// the host reaches them: the driver made by piQueryInterface, a host
// connection description to a scratch database of the test's own, table
// descriptions (piGetTableDesc) and tables (piGetTable) held by external
// references, and host contexts stood in for. What the server holds is
// read back through a raw client. At the end every context is closed and
// every reference the test took given back before the driver goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/text/utf8_convert.h"

#include "mysql/mysql_driver.h"
#include "native/access/data_access.h"
#include "native/access/table.h"
#include "native/driver/context.h"
#include "native/driver/driver_exports.h"
#include "native/driver/error_object.h"
#include "native/driver/wide_text_value.h"
#include "native/model/column.h"
#include "native/model/data_source_description.h"
#include "native/model/na_data_source_description.h"
#include "native/model/qf_record.h"
#include "native/model/record.h"
#include "tests/common/text/any_vm_fixture.h"
#include "tests/fakes/test_driver.h"
#include "tests/host/db/standin_context.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/mysql/mysql_server_connection.h"
#include "tests/support/raw_client.h"
#include "tests/support/scratch_database.h"

namespace vxtest {

// The parts of a text between its separators (one part for a text without
// any; an empty text gives one empty part).
template <class S>
std::vector<S> SplitOn(const S& s, const S& sSeparator)
{
    std::vector<S> parts;
    for (size_t nAt = 0;;) {
        const size_t nFound = s.find(sSeparator, nAt);
        parts.push_back(s.substr(nAt, nFound == S::npos ? S::npos : nFound - nAt));
        if (nFound == S::npos)
            return parts;
        nAt = nFound + sSeparator.size();
    }
}

// Rows read back by the raw client as text, each cell "NULL" or its bytes
// in hexadecimal, the cells joined by "|", the rows sorted: compared byte
// for byte, in any order.
inline std::vector<std::string> SortedHexRows(const RawRows& rows, size_t nColumns)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string s;
        for (size_t i = 0; i < nColumns && i < row.size(); ++i) {
            s += i ? "|" : "";
            if (!row[i]) {
                s += "NULL";
                continue;
            }
            for (unsigned char c : *row[i]) {
                s += kDigits[c >> 4];
                s += kDigits[c & 15];
            }
        }
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class TableOnServer : public AnyVmTest
{
protected:
    static constexpr eNA_ACCESS kAccess = static_cast<eNA_ACCESS>(0);
    static constexpr eNA_LOCKTYPE kLock = static_cast<eNA_LOCKTYPE>(1);

    void SetUp() override
    {
        AnyVmTest::SetUp();
        StartTestDriverModule();
        m_former = CNADriver::g_SetFactory({DriverFactory(), nullptr});
        m_piDriver = piQueryInterface(0);
        ASSERT_NE(nullptr, m_piDriver);
        ASSERT_FALSE(m_db.Name().empty());
        m_client = ConnectAsTestUser(m_db.Name());
        m_server.emplace(std::wstring{}, MariadbRoute::Socket, nullptr, m_db.Name());
    }
    void TearDown() override
    {
        for (StandinContext* pContext : m_contexts)
            m_piDriver->bCloseContext(pContext);
        for (INATable* piTable : m_tables)
            piTable->nExternalRelease();
        for (INADataSourceDescription* piSource : m_descriptions)
            piSource->nExternalRelease();
        if (m_piDriver != nullptr)
            m_piDriver->nExternalRelease();
        CNADriver::g_SetFactory(m_former);
        AnyVmTest::TearDown();
    }

    static CNADriver* NewDriver() { return new (std::nothrow) CMySQLDriver; }
    // How the driver is made: a test may give a MySQL driver of its own.
    virtual CNADriver* (*DriverFactory())() { return &NewDriver; }

    StandinConnectionDescription& Host() { return m_server->Host(); }
    CNADriver* Driver() const { return static_cast<CNADriver*>(m_piDriver); }
    CNAError* DriverError() const { return Driver()->pclGetError(); }

    // The driver's description of a table the database holds, held by the
    // test; the test fails when there is none.
    INADataSourceDescription* Describe(const char* pszTable)
    {
        INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(FromUtf8(pszTable).c_str(), &Host());
        EXPECT_NE(nullptr, piSource) << DriverError()->pszGetError();
        if (piSource != nullptr)
            m_descriptions.push_back(piSource);
        return piSource;
    }
    // The driver's table of the description on the host's connection (the
    // test's by default), held by the test.
    CNATable* Table(INADataSourceDescription* piSource, INAConnectionDescription* piConnection = nullptr)
    {
        INATable* piTable = m_piDriver->piGetTable(piConnection != nullptr ? piConnection : &Host(), piSource);
        EXPECT_NE(nullptr, piTable) << DriverError()->pszGetError();
        if (piTable == nullptr)
            return nullptr;
        m_tables.push_back(piTable);
        return static_cast<CNATable*>(piTable);
    }
    // The table made by this SQL, described and handed out.
    CNATable* TableOf(const char* pszTable, const std::string& sCreate)
    {
        EXPECT_TRUE(m_client.bExecute(sCreate)) << m_client.sError();
        INADataSourceDescription* piSource = Describe(pszTable);
        return piSource != nullptr ? Table(piSource) : nullptr;
    }
    // A host context (its id, its data key), closed with the driver at the
    // end.
    StandinContext& Context(unsigned long dwCtxID, unsigned long dwDataID = 1)
    {
        m_ownedContexts.push_back(std::make_unique<StandinContext>(dwCtxID, dwDataID));
        m_contexts.push_back(m_ownedContexts.back().get());
        return *m_ownedContexts.back();
    }
    // The driver's context of the host context, without a reference; null
    // when it keeps none.
    CNAContext* DriverContext(INAContext* piContext)
    {
        CNAContext* pclContext = Driver()->pclFindContext(piContext);
        if (pclContext != nullptr)
            pclContext->nRelease();
        return pclContext;
    }
    // The data access of the context on the table, without a reference;
    // null when it has none.
    static CNADataAccess* DataAccess(CNATable* pclTable, INAContext* piContext)
    {
        CNADataAccess* pclDataAccess = pclTable->_pclFindDataAccess(piContext);
        if (pclDataAccess != nullptr)
            pclDataAccess->nRelease();
        return pclDataAccess;
    }
    // Reads the first record by the item; 1 when one was read.
    static int ReadFirst(CNATable* pclTable, INAContext* piContext, const wchar_t* pszItem)
    {
        eNA_LOCKTYPE eLock = kLock;
        return pclTable->bHLitxxx(piContext, pszItem, static_cast<eNA_PARSEDIRECTION>(0), 1, kLock, &eLock, 0);
    }
    // What the host asks after a read by the item: whether the browse is out,
    // and whether the record is found (and the answer valid).
    static bool bOut(INATable* piTable, StandinContext& context, const wchar_t* pszItem)
    {
        int bOutside = 1;
        EXPECT_EQ(1, piTable->bHEnDehors(&context, pszItem, &bOutside));
        return bOutside != 0;
    }
    // The memo index of the item among the source's memos, as the host
    // writes a memo by it; the count of memos when it is none.
    static unsigned MemoIndex(INADataSourceDescription* piSource, const std::wstring& sItem)
    {
        unsigned nMemo = piSource->nGetNumMemos();
        for (unsigned n = 0; n < piSource->nGetNumMemos(); ++n) {
            INAItemDescription* piMemo = piSource->piNAGetMemo(n);
            if (piMemo != nullptr && sItem == piMemo->pszGetName())
                nMemo = n;
            if (piMemo != nullptr)
                piMemo->nExternalRelease();
        }
        return nMemo;
    }
    static bool bFound(INATable* piTable, StandinContext& context, const wchar_t* pszItem)
    {
        int bFoundHere = 0, bValid = 0;
        EXPECT_EQ(1, piTable->bEvalHTrouve(&context, pszItem, &bFoundHere, &bValid));
        return bFoundHere != 0 && bValid != 0;
    }
    // The error the host reads after a call on the table (its context's, else
    // the driver's), as text.
    std::string ErrorOf(INATable* piTable, StandinContext& context) const
    {
        INAError* piError = piTable != nullptr ? piTable->piGetLastError(&context) : m_piDriver->piGetLastError();
        CNAError* pclError = static_cast<CNAError*>(piError);
        return pclError != nullptr ? "error " + std::to_string(pclError->nGetUserErrorCode()) + ": " +
                                         ToUtf8(pclError->pszGetError())
                                   : "no error object";
    }
    // The item of the host's record buffer, as text: "(null)" for NULL.
    static std::string RecordItem(INATable* piTable, StandinContext& context, const wchar_t* pszItem)
    {
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        INAItemDescription* piItem = piSource != nullptr ? piSource->piNAGetItem(pszItem) : nullptr;
        const std::string sValue = RecordItem(piTable, context, piItem);
        if (piItem != nullptr)
            piItem->nExternalRelease();
        if (piSource != nullptr)
            piSource->nExternalRelease();
        return sValue;
    }
    static std::string RecordItem(INATable* piTable, StandinContext& context, INAItemDescription* piItem)
    {
        CNAQFRecord* pclRecord = nullptr;
        if (piTable->bGetRecord(&context, &pclRecord) != 1 || pclRecord == nullptr)
            return "(no record)";
        CAny value;
        const int bDefined = piItem != nullptr && pclRecord->vbItemValueDefined(piItem, 0);
        if (bDefined)
            static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
        // The host gives the buffer back.
        EXPECT_EQ(1, piTable->bSetRecord(&context, pclRecord));
        if (!bDefined)
            return "(undefined)";
        const wchar_t* psz = NA_pszWideTextOf(&value);
        return psz != nullptr ? ToUtf8(psz) : "(null)";
    }
    // The host's loop: from an end (or a search, exact or generic), then
    // next or previous while not out (while found, for a search), each
    // record's id item taken; at most nMost records. Every read must
    // succeed.
    std::vector<std::string> HostLoop(INATable* piTable, StandinContext& context, const wchar_t* pszItem, bool bForward,
                                      const CAny* pSearch = nullptr, int bExact = 1, size_t nMost = 40)
    {
        std::vector<std::string> ids;
        eNA_LOCKTYPE eLock = kLock;
        const int bStarted =
            pSearch != nullptr
                ? piTable->bHRecherche(&context, pszItem, pSearch, bExact, 1, kLock, &eLock, bForward ? 1 : 0, 0)
                : piTable->bHLitxxx(&context, pszItem, static_cast<eNA_PARSEDIRECTION>(bForward ? 0 : 1), 1, kLock,
                                    &eLock, 0);
        EXPECT_EQ(1, bStarted) << ErrorOf(piTable, context);
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        INAItemDescription* piId = piSource != nullptr ? piSource->piNAGetItem(L"id") : nullptr;
        while (bStarted && ids.size() < nMost && !bOut(piTable, context, pszItem) &&
               (pSearch == nullptr || bFound(piTable, context, pszItem))) {
            ids.push_back(RecordItem(piTable, context, piId));
            if (piTable->bHLitxxx(&context, pszItem, static_cast<eNA_PARSEDIRECTION>(bForward ? 2 : 3), 1, kLock,
                                  &eLock, 0) != 1) {
                ADD_FAILURE() << "after " << ids.back() << ": " << ErrorOf(piTable, context);
                break;
            }
        }
        if (piId != nullptr)
            piId->nExternalRelease();
        if (piSource != nullptr)
            piSource->nExternalRelease();
        return ids;
    }
    // The value of the column in the context's current record, as text;
    // "(none)" when there is none.
    static std::wstring Current(CNATable* pclTable, INAContext* piContext, const wchar_t* pszColumn)
    {
        CNADataAccess* pclDataAccess = DataAccess(pclTable, piContext);
        CNARecord* pclRecord = pclDataAccess != nullptr ? pclDataAccess->pclGetCurrentRecordNoRef() : nullptr;
        CNAColumn* pclColumn = pclRecord != nullptr ? pclRecord->pclGetColumnNoRef(pszColumn) : nullptr;
        CAny value;
        if (pclColumn == nullptr || !pclColumn->bGetCurrentValue(&value, 0))
            return L"(none)";
        const wchar_t* pszValue = NA_pszWideTextOf(&value);
        return pszValue != nullptr ? pszValue : L"(none)";
    }
    // The first value of each row of the server's answer to the query, in
    // its order ("NULL" for NULL); the test fails when the query does.
    std::vector<std::string> ServerFirstColumn(const std::string& sQuery)
    {
        std::vector<std::string> values;
        auto rows = m_client.Query(sQuery);
        EXPECT_TRUE(rows.has_value()) << m_client.sError() << " in " << sQuery;
        for (const auto& row : rows.value_or(RawRows{}))
            values.push_back(row[0].value_or("NULL"));
        return values;
    }
    // The host's SQL module's catalog over the driver's descriptions: each
    // table by its name, each item from its table's description.
    static vxstandin::SqlCatalog CatalogOf(std::function<CNADataSourceDescription*(const std::wstring&)> source)
    {
        return {[source](const std::wstring& sTable) -> INADataSourceDescription* { return source(sTable); },
                [source](const std::wstring& sTable, const std::wstring& sItem) -> INAItemDescription* {
                    CNADataSourceDescription* pclSource = source(sTable);
                    return pclSource != nullptr ? pclSource->pclNAGetItemNoRef(sItem.c_str(), 0) : nullptr;
                }};
    }
    // The server's thread of the host's connection (CONNECTION_ID()), as
    // the general log names it; "0" without one.
    std::string ServerThread(INAConnectionDescription* piHost)
    {
        CNAConnectionDescription* pclConnection = Driver()->_pclFindConnection(piHost);
        if (pclConnection == nullptr)
            return "0";
        const HandleCell id =
            ValueOnHandle(*static_cast<CMySQLConnection*>(pclConnection), "SELECT CONNECTION_ID()");
        Driver()->nReleaseConnection(pclConnection);
        return id.value_or("0");
    }
    bool bTableExists(const std::string& sTable)
    {
        auto rows = m_client.Query("SHOW TABLES LIKE '" + sTable + "'");
        return rows.has_value() && !rows->empty();
    }
    std::string Count(const std::string& sTable)
    {
        auto rows = m_client.Query("SELECT COUNT(*) FROM `" + sTable + "`");
        return rows && !rows->empty() && (*rows)[0][0] ? *(*rows)[0][0] : "(failed)";
    }

    INADriver* m_piDriver = nullptr;
    CNADriver::stFactory m_former{};
    ScratchDatabase m_db;
    RawClient m_client;
    std::optional<ServerHost> m_server;
    std::vector<INATable*> m_tables;
    std::vector<INADataSourceDescription*> m_descriptions;
    std::vector<std::unique_ptr<StandinContext>> m_ownedContexts;
    std::vector<StandinContext*> m_contexts;
};

}  // namespace vxtest
