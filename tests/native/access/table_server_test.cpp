// The table object on the run's private server, made by the MySQL driver as
// the host gets it (piGetTableDesc, piGetTable): reading through it from one
// context and from two taking turns, the record buffer handed to the host
// and back, and the two ends that leave data accesses behind: the host
// closing a context and working again under its ids, and the host dropping
// the table without closing it, then reading through a new one; a refused
// return to a saved position, read where the host reads its error.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "native/access/statement.h"
#include "native/model/column.h"
#include "native/model/qf_record.h"
#include "native/model/record.h"
#include "tests/mysql/mysql_statement_support.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/native/driver/error_checks.h"

namespace {

class TableReading : public vxtest::TableOnServer
{
protected:
    void SetUp() override
    {
        vxtest::TableOnServer::SetUp();
        CNATable::gpclLastDataAccess = nullptr;
    }
    // The table t with ids 1 to 5, as the host gets it.
    CNATable* Table5()
    {
        return TableOf("t", "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(10))") != nullptr &&
                       m_client.bExecute("INSERT INTO t VALUES (1,'a'),(2,'b'),(3,'c'),(4,'d'),(5,'e')")
                   ? static_cast<CNATable*>(m_tables.back())
                   : nullptr;
    }
    // The host opens the table in the context; its data access.
    CNADataAccess* Open(CNATable* pclTable, INAContext* piContext)
    {
        EXPECT_EQ(1, pclTable->bHOuvre(piContext, kAccess, nullptr)) << DriverError()->pszGetError();
        return DataAccess(pclTable, piContext);
    }
    // The host lets the table go, before the test's end.
    void Drop(CNATable* pclTable)
    {
        m_tables.erase(std::find(m_tables.begin(), m_tables.end(), static_cast<INATable*>(pclTable)));
        EXPECT_EQ(0, pclTable->nExternalRelease());
    }
    // A read by the item id through the table; then the id read, "out" when
    // outside the file, "failed" when the read failed.
    static std::string Read(CNATable* pclTable, INAContext* piContext, eNA_PARSEDIRECTION eDirection)
    {
        eNA_LOCKTYPE eOut = kLock;
        if (pclTable->bHLitxxx(piContext, L"id", eDirection, 1, kLock, &eOut, 0) != 1)
            return "failed";
        int bOut = 1;
        if (pclTable->bHEnDehors(piContext, L"id", &bOut) != 1 || bOut)
            return "out";
        CNADataAccess* pclDataAccess = DataAccess(pclTable, piContext);
        CAny value;
        if (!pclDataAccess->pclGetCurrentRecordNoRef()->pclGetColumnNoRef(L"id")->bGetCurrentValue(&value, 0))
            return "unreadable";
        return vxtest::Narrow(vxtest::TextOf(value));
    }

    // Host connections of the test's own (their keys), which outlive the
    // tables made on them.
    std::vector<std::unique_ptr<vxtest::ServerHost>> m_hosts;
};

TEST_F(TableReading, ReadsThroughTheTable)
{
    CNATable* pclTable = Table5();
    ASSERT_NE(nullptr, pclTable);
    StandinContext& context = Context(1, 1);
    EXPECT_EQ(0, pclTable->bIsOpened(&context));
    CNADataAccess* pclDataAccess = Open(pclTable, &context);
    EXPECT_EQ(1, pclTable->bIsOpened(&context));

    std::vector<std::string> ids{Read(pclTable, &context, NADirection::kFirst)};
    while (ids.back() != "out" && ids.back() != "failed" && ids.size() < 10)
        ids.push_back(Read(pclTable, &context, NADirection::kNext));
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4", "5", "out"}), ids);
    EXPECT_EQ("5", Read(pclTable, &context, NADirection::kLast));
    EXPECT_EQ("4", Read(pclTable, &context, NADirection::kPrevious));
    long llCount = -1;
    EXPECT_EQ(1, pclTable->bHNbEnr(&context, &llCount, 0x10, 0));
    EXPECT_EQ(5, llCount);

    // The host gets the current row's own buffer with one reference, and
    // hands it back.
    CNAQFRecord* pclBuffer = nullptr;
    ASSERT_EQ(1, pclTable->bGetRecord(&context, &pclBuffer));
    EXPECT_EQ(pclDataAccess->pclGetCurrentRecordNoRef()->pclGetNAQFRecord(), pclBuffer);
    EXPECT_EQ(1u, pclBuffer->nGetExternalRef());
    EXPECT_EQ(1, pclTable->bSetRecord(&context, pclBuffer));
    EXPECT_EQ(0u, pclBuffer->nGetExternalRef());
}

TEST_F(TableReading, TwoContextsTakeTurns)
{
    CNATable* pclTable = Table5();
    ASSERT_NE(nullptr, pclTable);
    StandinContext& first = Context(1, 1);
    StandinContext& second = Context(2, 1);
    Open(pclTable, &first);
    Open(pclTable, &second);
    std::vector<std::string> forward{Read(pclTable, &first, NADirection::kFirst)};
    std::vector<std::string> backward{Read(pclTable, &second, NADirection::kLast)};
    for (int n = 0; n < 2; ++n) {
        forward.push_back(Read(pclTable, &first, NADirection::kNext));
        backward.push_back(Read(pclTable, &second, NADirection::kPrevious));
    }
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), forward);
    EXPECT_EQ((std::vector<std::string>{"5", "4", "3"}), backward);
}

TEST_F(TableReading, ContextClosedThenItsIdsReused)
{
    CNATable* pclTable = Table5();
    ASSERT_NE(nullptr, pclTable);
    StandinContext& context = Context(7, 1);
    Open(pclTable, &context);
    ASSERT_EQ("1", Read(pclTable, &context, NADirection::kFirst));
    ASSERT_EQ("2", Read(pclTable, &context, NADirection::kNext));
    EXPECT_EQ(1, m_piDriver->bCloseContext(&context));

    // The same ids again: nothing is open for them.
    StandinContext& reused = Context(7, 1);
    EXPECT_EQ(0, pclTable->bIsOpened(&reused));
    EXPECT_EQ("failed", Read(pclTable, &reused, NADirection::kNext));
    EXPECT_TRUE(vxtest::ErrorAt(*DriverError(), 19, L"6.7"));
    EXPECT_TRUE(vxtest::ErrorHas(*DriverError(), L"<t>"));
    // Opened again, it reads from the start.
    Open(pclTable, &reused);
    EXPECT_EQ("1", Read(pclTable, &reused, NADirection::kFirst));
}

TEST_F(TableReading, TableDroppedWithoutClosingThenANewOne)
{
    CNATable* pclFirst = Table5();
    ASSERT_NE(nullptr, pclFirst);
    StandinContext& context = Context(3, 1);
    CNADataAccess* pclDataAccess = Open(pclFirst, &context);
    ASSERT_EQ("1", Read(pclFirst, &context, NADirection::kFirst));
    // The host lets the table go without closing it: the data access lives
    // on in its context, open, and forgets the table.
    Drop(pclFirst);
    EXPECT_EQ(nullptr, pclDataAccess->pclGetTableNoRef());
    EXPECT_EQ(1, pclDataAccess->bIsOpened());

    CNATable* pclSecond = Table(Describe("t"));
    ASSERT_NE(nullptr, pclSecond);
    EXPECT_EQ(1, pclSecond->bIsOpened(&context));
    EXPECT_EQ("2", Read(pclSecond, &context, NADirection::kNext)) << "the browse goes on";
    int bNew = 9;
    CNADataAccess* pclFound = pclSecond->_pclGetDataAccess(&context, &bNew);
    EXPECT_EQ(pclDataAccess, pclFound);
    EXPECT_EQ(0, bNew);
    EXPECT_EQ(pclSecond, pclDataAccess->pclGetTableNoRef());
    pclFound->nRelease();
    EXPECT_EQ("3", Read(pclSecond, &context, NADirection::kNext));
}

// A return to a saved position whose record was deleted since, through
// the table or on another connection, is refused, and the host reads why
// where it reads the table's errors, through its context: user error 13
// (the record was not found again), with its text, at every block size and
// by each key, and as well for a position saved without an item (after a
// read without one, or a read by record number), which the driver reads
// again by its row. The browse of the position then goes on around the
// record. A return to a record still there gives its values as the server
// now holds them, the browse going on from it, and a position saved after
// it holds the record the host then stands on.
TEST_F(TableReading, ARefusedReturnGivesTheHostItsError)
{
    constexpr unsigned kRecordNotFoundAgain = 13;
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE r (id INT PRIMARY KEY, v VARCHAR(10), w INT, x INT, KEY kv (v), "
                                  "KEY kvw (v, w))"))
        << m_client.sError();
    INADataSourceDescription* piSource = Describe("r");
    ASSERT_NE(nullptr, piSource);
    StandinContext* pContext = &Context(100, 1);
    // How the host stood on the record and saved the position. Read and
    // saved by the same item (none: the reads without an item, in the unique
    // key's order), the position is that of the host's browse.
    const struct
    {
        const char* pszName;
        const wchar_t* pszRead;
        const wchar_t* pszSave;
        bool bByNumber;
    } roads[] = {
        {"by id", L"id", L"id", false},
        {"by v", L"v", L"v", false},
        {"by kvw", L"kvw", L"kvw", false},
        {"without an item (empty)", L"", L"", false},
        {"without an item (null)", nullptr, nullptr, false},
        {"by v, read by number, saved without an item", L"v", nullptr, true},
    };
    enum Then { kDeletedHere, kDeletedElsewhere, kStillThere };
    for (const wchar_t* pszKeys : {L"VX Cache Size=1", L"VX Cache Size=2", L"VX Cache Size=7", L""}) {
        m_hosts.push_back(
            std::make_unique<vxtest::ServerHost>(pszKeys, vxtest::MariadbRoute::Socket, nullptr, m_db.Name()));
        CNATable* pclTable = Table(piSource, &m_hosts.back()->Host());
        ASSERT_NE(nullptr, pclTable);
        for (const auto& road : roads) {
            const bool bOwnBrowse = !road.bByNumber;
            for (const Then eThen : {kDeletedHere, kDeletedElsewhere, kStillThere}) {
                SCOPED_TRACE(vxtest::Narrow(pszKeys) + ", " + road.pszName +
                             (eThen == kDeletedHere        ? ", deleted through the table"
                              : eThen == kDeletedElsewhere ? ", deleted elsewhere"
                                                           : ", still there"));
                ASSERT_TRUE(m_client.bExecute("DELETE FROM r") &&
                            m_client.bExecute("INSERT INTO r VALUES (1,'a',0,0),(2,'b',0,0),(3,'b',0,0),"
                                              "(4,'d',0,0),(5,'e',0,0)"))
                    << m_client.sError();
                StandinContext& context = *pContext;
                ASSERT_EQ(1, pclTable->bHOuvre(&context, kAccess, nullptr)) << DriverError()->pszGetError();
                eNA_LOCKTYPE eOut = kLock;
                const auto read = [&](eNA_PARSEDIRECTION eDirection) {
                    if (pclTable->bHLitxxx(&context, road.pszRead, eDirection, 1, kLock, &eOut, 0) != 1)
                        return std::string("failed");
                    int bOut = 1;
                    if (pclTable->bHEnDehors(&context, road.pszRead, &bOut) != 1 || bOut)
                        return std::string("out");
                    return vxtest::Narrow(Current(pclTable, &context, L"id"));
                };
                wchar_t szItem[256] = L"";
                ASSERT_EQ("1", read(NADirection::kFirst));
                ASSERT_EQ("2", read(NADirection::kNext));
                if (road.bByNumber) {
                    ASSERT_EQ(1, pclTable->bHLit(&context, 0, kLock, &eOut))
                        << pclTable->piGetLastError(&context)->pszGetError();
                }
                int nPosition = -1;
                ASSERT_EQ(1, pclTable->bHSauvePosition(&context, road.pszSave, &nPosition, 0));
                if (eThen == kStillThere) {
                    // Changed elsewhere (outside every key), and the browse
                    // away from it.
                    ASSERT_TRUE(m_client.bExecute("UPDATE r SET x = 7 WHERE id = 2")) << m_client.sError();
                    ASSERT_EQ("5", read(NADirection::kLast));
                    ASSERT_EQ(1, pclTable->bHRetourPosition(&context, nPosition, szItem, 1, 0))
                        << pclTable->piGetLastError(&context)->pszGetError();
                    EXPECT_EQ(L"2", Current(pclTable, &context, L"id"));
                    EXPECT_EQ(L"7", Current(pclTable, &context, L"x")) << "read again";
                    if (bOwnBrowse) {
                        EXPECT_EQ("3", read(NADirection::kNext)) << "the browse goes on from the record";
                        int nOn3 = -1;
                        ASSERT_EQ(1, pclTable->bHSauvePosition(&context, road.pszSave, &nOn3, 0));
                        ASSERT_EQ("1", read(NADirection::kFirst));
                        ASSERT_EQ(1, pclTable->bHRetourPosition(&context, nOn3, szItem, 0, 0))
                            << pclTable->piGetLastError(&context)->pszGetError();
                        EXPECT_EQ(L"3", Current(pclTable, &context, L"id")) << "saved after the return";
                    }
                    EXPECT_EQ(1, pclTable->bHLiberePosition(&context, nPosition));
                    EXPECT_EQ(1, pclTable->bHFerme(&context));
                    continue;
                }
                if (eThen == kDeletedHere) {
                    ASSERT_EQ(1, pclTable->bHSupprime(&context, 0, kLock))
                        << pclTable->piGetLastError(&context)->pszGetError();
                } else {
                    ASSERT_TRUE(m_client.bExecute("DELETE FROM r WHERE id = 2")) << m_client.sError();
                    // Read again: the browse no longer holds the row.
                    ASSERT_EQ("1", read(NADirection::kFirst));
                }
                EXPECT_EQ("0", m_client.Value("SELECT COUNT(*) FROM r WHERE id = 2").value_or("?"));

                EXPECT_EQ(0, pclTable->bHRetourPosition(&context, nPosition, szItem, 1, 0));
                INAError* piError = pclTable->piGetLastError(&context);
                ASSERT_NE(nullptr, piError);
                EXPECT_EQ(kRecordNotFoundAgain, piError->dwGetErrorId());
                EXPECT_STRNE(L"", piError->pszGetError());
                if (bOwnBrowse) {
                    EXPECT_EQ("1", read(NADirection::kPrevious)) << "the record before the deleted one";
                    EXPECT_EQ(0, pclTable->bHRetourPosition(&context, nPosition, szItem, 1, 0));
                    EXPECT_EQ(kRecordNotFoundAgain, pclTable->piGetLastError(&context)->dwGetErrorId());
                }
                EXPECT_EQ("3", read(NADirection::kNext)) << "the record after the deleted one";
                EXPECT_EQ(1, pclTable->bHLiberePosition(&context, nPosition));
                EXPECT_EQ(1, pclTable->bHFerme(&context));
            }
        }
    }
}

}  // namespace
