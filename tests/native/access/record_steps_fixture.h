#pragma once

// The host's steps on one record, run through the table object, through a
// host query by slot 16 (modes 0 and 8) and by the execution object (slot
// 33), each on a table of its own made by the admin client: the items set
// in the record buffer as the host sets them, writes and reads by record
// number, reads by a browse, saved positions and the returns to them, the
// driver's transactions and another connection's SQL. Each step's answer
// and the user error the host then reads are checked, and that a step
// which must send nothing sends nothing (the host session's count of
// statements); at the end the whole table is read back by the admin client
// and compared byte for byte, in any order.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/access/statement.h"
#include "native/driver/wide_text_value.h"
#include "native/model/data_source_description.h"
#include "native/sql/host_sql_types.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/native/access/table_server_fixture.h"

namespace vxtest {

enum class RecordDo
{
    kSet,        // the items of the text ("w=7,id=5"; NULL sets NULL) in the record buffer
    kSetHeld,    // the item of the text set to the value it holds
    kModify,     // bHModifie of record number 0
    kDelete,     // bHSupprime of record number 0
    kAdd,        // bHAjoute
    kReadZero,   // bHLit of record number 0
    kReadFirst,  // bHLitxxx of the first record, without an item
    kReadNext,   // bHLitxxx of the next record, without an item
    kSave,       // bHSauvePosition without an item: the position kept for kReturn
    kReturn,     // bHRetourPosition to the position kept
    kBegin,      // the driver's transaction: begin (a level inside an active one),
    kCommit,     // commit of the innermost level,
    kRollBack,   // roll-back of the innermost level
    kOther,      // another connection runs the text (<t> the table)
    kHolds,      // the record holds these values ("id=9,w=0"), read from the host's buffer
};

struct RecordStep
{
    RecordDo eDo;
    const char* pszText = nullptr;
    // 1 done; else the user error the host reads.
    unsigned nAnswer = 1;
    // Nothing sent (a refusal of user error 101 or 96 sends nothing too,
    // always).
    bool bSendsNothing = false;
};

// How the host reaches the table: opened itself, or through a query by
// slot 16 in a mode, or by the execution object.
struct RecordRoad
{
    int nSlot;  // 0, 16 or 33
    unsigned nMode = 0;
};

struct RecordCase
{
    const char* pszName;
    const char* pszCreate;  // CREATE TABLE <t> ...
    const char* pszRows;    // VALUES of INSERT INTO <t>
    // The host query over <t>, or null for the table alone.
    const wchar_t* pszQuery;
    // The row the host stands on: "item=text", or null for the first.
    const char* pszPick;
    std::vector<RecordStep> steps;
    const char* pszCheck;            // what the check reads of each row
    std::vector<const char*> rows;  // the rows then, "v|v", in any order
    // A trigger made on <t> once the rows are in ("BEFORE UPDATE ON <t> ...").
    const char* pszTrigger = nullptr;
    // The query is run on the table itself too.
    bool bTableToo = false;
    // The connection's extended information ("VX Unicode Support=0"), or
    // null for the default description.
    const wchar_t* pszKeys = nullptr;
};

inline std::string RecordReplaced(std::string s, const std::string& sTable)
{
    for (size_t n = s.find("<t>"); n != std::string::npos; n = s.find("<t>", n))
        s.replace(n, 3, sTable);
    return s;
}

class RecordSteps : public TableOnServer
{
protected:
    static constexpr unsigned kNamesNoRow = 101;
    static constexpr unsigned kNotNamedExactly = 96;

    void TearDown() override
    {
        TableOnServer::TearDown();
        // The driver's data accesses held the parses until here.
        m_parsed.clear();
    }

    // The host's connection of the description's keys, one for each.
    StandinConnectionDescription& Connection(const wchar_t* pszKeys)
    {
        const std::wstring sKeys = pszKeys != nullptr ? pszKeys : L"";
        for (auto& host : m_hosts)
            if (host.first == sKeys)
                return host.second->Host();
        m_hosts.emplace_back(sKeys, std::make_unique<ServerHost>(sKeys, MariadbRoute::Socket, nullptr, m_db.Name()));
        return m_hosts.back().second->Host();
    }
    // The table by slot 16 or 33 (the query), or opened (no query).
    INATable* Open(const std::string& sTable, const wchar_t* pszQuery, RecordRoad road, StandinContext& context,
                   const wchar_t* pszKeys)
    {
        StandinConnectionDescription& host = Connection(pszKeys);
        EXPECT_EQ(1, m_piDriver->bOpenConnection(&host)) << ToUtf8(DriverError()->pszGetError());
        INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(FromUtf8(sTable).c_str(), &host);
        EXPECT_NE(nullptr, piSource) << ToUtf8(DriverError()->pszGetError());
        if (piSource == nullptr)
            return nullptr;
        m_descriptions.push_back(piSource);
        INATable* piTable = nullptr;
        if (pszQuery == nullptr) {
            piTable = m_piDriver->piGetTable(&host, piSource);
            EXPECT_NE(nullptr, piTable) << ToUtf8(DriverError()->pszGetError());
            if (piTable == nullptr)
                return nullptr;
            m_tables.push_back(piTable);
            EXPECT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(piTable, context);
            return piTable;
        }
        auto* pclSource = dynamic_cast<CNADataSourceDescription*>(piSource);
        const vxstandin::SqlCatalog catalog{
            [pclSource](const std::wstring&) -> INADataSourceDescription* { return pclSource; },
            [pclSource](const std::wstring&, const std::wstring& sItem) -> INAItemDescription* {
                return pclSource->pclNAGetItemNoRef(sItem.c_str(), 0);
            }};
        std::wstring sQuery = pszQuery;
        for (size_t n = sQuery.find(L"<t>"); n != std::wstring::npos; n = sQuery.find(L"<t>", n))
            sQuery.replace(n, 3, FromUtf8(sTable));
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(sQuery, catalog)));
        StandinQueryExecution execution(0, L"");
        const int bDone =
            road.nSlot == 33
                ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &host, m_parsed.back().get(),
                                                    road.nMode, &execution)
                : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host, m_parsed.back().get(), road.nMode);
        EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
        if (piTable != nullptr)
            m_tables.push_back(piTable);
        return piTable;
    }
    // The item's value in the host's record buffer, or "NULL".
    std::wstring Item(INATable* piTable, StandinContext& context, const std::wstring& sItem)
    {
        CNAQFRecord* pclRecord = nullptr;
        if (piTable->bGetRecord(&context, &pclRecord) != 1 || pclRecord == nullptr)
            return L"(no record)";
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        INAItemDescription* piItem = piSource != nullptr ? piSource->piNAGetItem(sItem.c_str()) : nullptr;
        std::wstring sValue = L"(no item)";
        if (piItem != nullptr) {
            sValue = L"NULL";
            if (pclRecord->vbItemValueDefined(piItem, 0)) {
                CAny value;
                static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
                const wchar_t* psz = NA_pszWideTextOf(&value);
                sValue = psz != nullptr ? psz : L"";
            }
            piItem->nExternalRelease();
        }
        if (piSource != nullptr)
            piSource->nExternalRelease();
        EXPECT_EQ(1, piTable->bSetRecord(&context, pclRecord));
        return sValue;
    }
    // The item set as the host sets it: as text, NULL, or (bHeld) the very
    // value it holds, given back; a memo by its memo index, any other item
    // in the record buffer.
    void SetItem(INATable* piTable, StandinContext& context, const std::wstring& sItem, const std::wstring& sValue,
                 bool bHeld)
    {
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        ASSERT_NE(nullptr, piSource);
        const unsigned nMemo = MemoIndex(piSource, sItem);
        if (nMemo < piSource->nGetNumMemos()) {
            piSource->nExternalRelease();
            CAny value;
            if (bHeld)
                ASSERT_EQ(1, piTable->bGetBLOB(&context, nMemo, &value)) << ErrorOf(piTable, context);
            else
                ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, sValue.c_str()));
            EXPECT_EQ(1, piTable->bSetBLOB(&context, nMemo, &value)) << ErrorOf(piTable, context);
            return;
        }
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        INAItemDescription* piItem = piSource->piNAGetItem(sItem.c_str());
        ASSERT_NE(nullptr, piItem) << ToUtf8(sItem.c_str());
        CAny value;
        const int bHeldDefined = pclRecord->vbItemValueDefined(piItem, 0);
        if (bHeld)
            static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
        else
            ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, sValue == L"NULL" ? L"" : sValue.c_str()));
        pclRecord->vSetItemValue(piItem, &value, 0);
        // A NULL given back stays NULL.
        pclRecord->vSetItemValueDefined(piItem, bHeld ? bHeldDefined : sValue == L"NULL" ? 0 : 1, 0);
        piItem->nExternalRelease();
        piSource->nExternalRelease();
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
    }
    // The statements the host's session received (the counter's own one
    // taken off).
    long Sent(const wchar_t* pszKeys)
    {
        return SessionCounter(Driver(), &Connection(pszKeys), "Questions") + 1;
    }

    void RunCase(const RecordCase& c, RecordRoad road, int nCase)
    {
        const std::string sTable = "t" + std::to_string(nCase);
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " " + c.pszCreate)) << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES " + c.pszRows)) << m_client.sError();
        if (c.pszTrigger != nullptr)
            ASSERT_TRUE(m_client.bExecute("CREATE TRIGGER " + sTable + "_u " + RecordReplaced(c.pszTrigger, sTable)))
                << m_client.sError();
        StandinContext& context = Context(7, static_cast<unsigned long>(nCase));
        INATable* piTable = Open(sTable, road.nSlot == 0 ? nullptr : c.pszQuery, road, context, c.pszKeys);
        ASSERT_NE(nullptr, piTable);
        StandinConnectionDescription& host = Connection(c.pszKeys);

        // The host stands on its row.
        eNA_LOCKTYPE eLock = kLock;
        ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", NADirection::kFirst, 1, kLock, &eLock, 0))
            << ErrorOf(piTable, context);
        if (c.pszPick != nullptr) {
            const std::vector<std::string> pick = SplitOn<std::string>(c.pszPick, "=");
            while (!bOut(piTable, context, L"") && Item(piTable, context, FromUtf8(pick[0])) != FromUtf8(pick[1]))
                ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", NADirection::kNext, 1, kLock, &eLock, 0))
                    << ErrorOf(piTable, context);
            ASSERT_FALSE(bOut(piTable, context, L"")) << "the host's row";
        }

        int nPosition = -1;
        int nStep = 0;
        for (const RecordStep& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++nStep));
            const bool bCount = step.bSendsNothing || step.nAnswer == kNamesNoRow || step.nAnswer == kNotNamedExactly;
            const long nBefore = bCount ? Sent(c.pszKeys) : 0;
            int bDone = 1;
            switch (step.eDo) {
            case RecordDo::kSet:
                for (const std::string& sPair : SplitOn<std::string>(step.pszText, ",")) {
                    const std::vector<std::string> pair = SplitOn<std::string>(sPair, "=");
                    SetItem(piTable, context, FromUtf8(pair[0]), FromUtf8(pair[1]), false);
                }
                continue;
            case RecordDo::kSetHeld:
                SetItem(piTable, context, FromUtf8(step.pszText), L"", true);
                continue;
            case RecordDo::kHolds:
                for (const std::string& sPair : SplitOn<std::string>(step.pszText, ",")) {
                    const std::vector<std::string> pair = SplitOn<std::string>(sPair, "=");
                    EXPECT_EQ(pair[1], ToUtf8(Item(piTable, context, FromUtf8(pair[0])).c_str())) << pair[0];
                }
                continue;
            case RecordDo::kModify:
                bDone = piTable->bHModifie(&context, 0, 0, kLock);
                break;
            case RecordDo::kDelete:
                bDone = piTable->bHSupprime(&context, 0, kLock);
                break;
            case RecordDo::kAdd:
                bDone = piTable->bHAjoute(&context, 0, kLock);
                break;
            case RecordDo::kReadZero:
                bDone = piTable->bHLit(&context, 0, kLock, &eLock);
                break;
            case RecordDo::kReadFirst:
            case RecordDo::kReadNext:
                bDone = piTable->bHLitxxx(&context, L"",
                                          step.eDo == RecordDo::kReadFirst ? NADirection::kFirst : NADirection::kNext,
                                          1, kLock, &eLock, 0);
                break;
            case RecordDo::kSave:
                bDone = piTable->bHSauvePosition(&context, L"", &nPosition, 0);
                break;
            case RecordDo::kReturn: {
                wchar_t szItem[256] = {};
                bDone = piTable->bHRetourPosition(&context, nPosition, szItem, 1, 0);
                break;
            }
            case RecordDo::kBegin:
                ASSERT_EQ(1, m_piDriver->bTransactionBegin(&host, L"")) << ToUtf8(DriverError()->pszGetError());
                continue;
            case RecordDo::kCommit:
                ASSERT_EQ(1, m_piDriver->bTransactionCommit(&host, L"")) << ToUtf8(DriverError()->pszGetError());
                continue;
            case RecordDo::kRollBack:
                ASSERT_EQ(1, m_piDriver->bTransactionRollBack(&host, L"")) << ToUtf8(DriverError()->pszGetError());
                continue;
            case RecordDo::kOther:
                ASSERT_TRUE(m_client.bExecute(RecordReplaced(step.pszText, sTable))) << m_client.sError();
                continue;
            }
            if (step.nAnswer == 1) {
                EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
                if (step.bSendsNothing)
                    EXPECT_EQ(0, Sent(c.pszKeys) - nBefore - 1) << "nothing sent";
                continue;
            }
            EXPECT_EQ(0, bDone);
            INAError* piError = piTable->piGetLastError(&context);
            ASSERT_NE(nullptr, piError);
            EXPECT_EQ(step.nAnswer, piError->dwGetErrorId()) << ErrorOf(piTable, context);
            if (bCount)
                EXPECT_EQ(0, Sent(c.pszKeys) - nBefore - 1) << "nothing sent";
        }

        RawRows expected;
        for (const char* pszRow : c.rows) {
            RawRow row;
            for (const std::string& sValue : SplitOn<std::string>(pszRow, "|"))
                row.push_back(sValue == "NULL" ? std::nullopt : std::optional<std::string>(sValue));
            expected.push_back(row);
        }
        auto after = m_client.Query("SELECT " + std::string(c.pszCheck) + " FROM " + sTable);
        ASSERT_TRUE(after.has_value()) << m_client.sError();
        const size_t nColumns = expected.front().size();
        EXPECT_EQ(SortedHexRows(expected, nColumns), SortedHexRows(*after, nColumns));
    }

    // Every case on every road it takes: the table itself where it has no
    // query or asks for it too, else slot 16 in modes 0 and 8 and slot 33.
    void RunCases(const std::vector<RecordCase>& cases)
    {
        int nCase = 0;
        for (const RecordCase& c : cases) {
            for (const RecordRoad road : {RecordRoad{16, 0}, RecordRoad{16, 8}, RecordRoad{33, 0}, RecordRoad{0, 0}}) {
                if ((road.nSlot == 0) != (c.pszQuery == nullptr) && !(road.nSlot == 0 && c.bTableToo))
                    continue;
                SCOPED_TRACE(std::string(c.pszName) +
                             (road.nSlot == 0 ? ", the table"
                                              : ", slot " + std::to_string(road.nSlot) + " mode " +
                                                    std::to_string(road.nMode)));
                RunCase(c, road, ++nCase);
            }
        }
    }

    std::vector<std::pair<std::wstring, std::unique_ptr<ServerHost>>> m_hosts;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
};

}  // namespace vxtest
