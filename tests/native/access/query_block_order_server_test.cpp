// A host query read in blocks in its own order, and a table browsed by an
// item in blocks, on the run's server: each block's SELECT, as the server's
// general log shows it, orders the rows no further than the first unique key
// no row leaves NULL, so that an index serves it and the server sorts
// nothing (its EXPLAIN shows no filesort), and the rows the host reads are
// the server's rows of the text, each once, in its order, both ways. A
// unique key that rows may leave NULL orders them only together with the
// columns behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/support/general_log.h"

namespace {

using vxtest::FromUtf8;
using vxtest::ToUtf8;

constexpr int kRows = 250;

class QueryBlockOrder : public vxtest::TableOnServer
{
protected:
    void SetUp() override
    {
        vxtest::TableOnServer::SetUp();
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE qb (id INT NOT NULL PRIMARY KEY, w INT NOT NULL, "
                                      "s VARCHAR(20) NOT NULL, n INT NULL, UNIQUE KEY (n), KEY (w))"))
            << m_client.sError();
        // w repeats; n is NULL on every fifth row.
        ASSERT_TRUE(m_client.bExecute("INSERT INTO qb SELECT seq, seq % 7, CONCAT('s', seq % 11), "
                                      "IF(seq % 5 = 0, NULL, seq) FROM seq_1_to_" +
                                      std::to_string(kRows)))
            << m_client.sError();
        // A composite primary key, a repeated in its first column.
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE qbc (id INT NOT NULL, a INT NOT NULL, b INT NOT NULL, "
                                      "w INT NOT NULL, s VARCHAR(20) NOT NULL, PRIMARY KEY (a, b))"))
            << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("INSERT INTO qbc SELECT seq, seq DIV 3, 2 - seq % 3, seq % 7, "
                                      "CONCAT('s', seq % 11) FROM seq_1_to_" +
                                      std::to_string(kRows)))
            << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("ANALYZE TABLE qb, qbc")) << m_client.sError();
        m_host = std::make_unique<vxtest::ServerHost>(L"VX Cache Size=100", vxtest::MariadbRoute::Socket, nullptr,
                                                      m_db.Name());
        for (const wchar_t* pszTable : {L"qb", L"qbc"}) {
            INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(pszTable, &m_host->Host());
            ASSERT_NE(nullptr, piSource) << ToUtf8(DriverError()->pszGetError());
            m_descriptions.push_back(piSource);
            m_sources[pszTable] = dynamic_cast<CNADataSourceDescription*>(piSource);
            ASSERT_NE(nullptr, m_sources[pszTable]);
        }
        m_pclSource = m_sources[L"qb"];
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&m_host->Host())) << ToUtf8(DriverError()->pszGetError());
        m_log.Start();
    }
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        m_parsed.clear();
    }

    INATable* Run(const std::wstring& sText, StandinContext& context)
    {
        const vxstandin::SqlCatalog catalog = CatalogOf([this](const std::wstring& sTable) {
            const auto found = m_sources.find(sTable);
            return found != m_sources.end() ? found->second : nullptr;
        });
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(sText, catalog)));
        INATable* piTable = nullptr;
        EXPECT_EQ(1, m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &m_host->Host(),
                                                     m_parsed.back().get(), 0))
            << ErrorOf(piTable, context);
        if (piTable != nullptr)
            m_tables.push_back(piTable);
        return piTable;
    }
    // Every row by the item (none: the query's order), from the first and
    // from the last, the second loop's ids turned round.
    std::vector<std::string> BothWays(INATable* piTable, StandinContext& context, const wchar_t* pszItem)
    {
        std::vector<std::string> ids = HostLoop(piTable, context, pszItem, true, nullptr, 1, kRows + 1);
        std::vector<std::string> back = HostLoop(piTable, context, pszItem, false, nullptr, 1, kRows + 1);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(ids, back) << "backwards";
        return ids;
    }
    // An ORDER BY list without blanks after its commas nor ASC.
    static std::string Plain(std::string sOrder)
    {
        for (const std::string sDrop : {", ", " ASC"})
            for (size_t nAt; (nAt = sOrder.find(sDrop)) != std::string::npos;)
                sOrder.erase(nAt + (sDrop[0] == ',' ? 1 : 0), sDrop[0] == ',' ? 1 : sDrop.size());
        return sOrder;
    }
    // The SELECTs the driver sent since the last call: read in blocks, each
    // block of 100 rows orders by exactly the columns given (read backwards,
    // each the other way) and is one the server runs without a sort; read
    // whole, each SELECT orders so, without a sort too where bUnsorted.
    void ExpectSelects(const std::string& sOrderBy, bool bBlocks, bool bUnsorted = false)
    {
        std::string sBackwards;
        for (std::string sItem : vxtest::SplitOn<std::string>(sOrderBy, ",")) {
            const bool bDescending = sItem.size() > 5 && sItem.compare(sItem.size() - 5, 5, " DESC") == 0;
            sBackwards += (sBackwards.empty() ? "" : ",") + (bDescending ? sItem.substr(0, sItem.size() - 5)
                                                                          : sItem + " DESC");
        }
        const std::vector<std::string> sent = m_log.Sent(m_sThread, "SELECT");
        std::vector<std::string> selects(sent.begin() + static_cast<long>(std::min(m_nSeen, sent.size())),
                                         sent.end());
        m_nSeen = sent.size();
        size_t nBlocks = 0;
        for (const std::string& sSelect : selects) {
            const size_t nAt = sSelect.find(" ORDER BY ");
            if (nAt == std::string::npos)
                continue;
            SCOPED_TRACE(sSelect);
            const bool bBlock = sSelect.size() > 10 && sSelect.compare(sSelect.size() - 10, 10, " LIMIT 100") == 0;
            if (bBlock != bBlocks)
                continue;
            const std::string sOrder =
                Plain(sSelect.substr(nAt + 10, bBlock ? sSelect.size() - nAt - 20 : std::string::npos));
            EXPECT_TRUE(sOrder == sOrderBy || sOrder == sBackwards) << "not " << sOrderBy;
            if (!bBlock && !bUnsorted)
                continue;
            nBlocks += bBlock ? 1 : 0;
            auto plan = m_client.Query("EXPLAIN FORMAT=JSON " + sSelect);
            ASSERT_TRUE(plan.has_value() && !plan->empty()) << m_client.sError();
            EXPECT_EQ(std::string::npos, (*plan)[0][0].value_or("").find("filesort")) << (*plan)[0][0].value_or("");
        }
        // Both ways, the first block and those after it.
        if (bBlocks)
            EXPECT_GE(nBlocks, 4u);
        else
            EXPECT_EQ(0u, nBlocks);
    }

    std::unique_ptr<vxtest::ServerHost> m_host;
    CNADataSourceDescription* m_pclSource = nullptr;
    std::map<std::wstring, CNADataSourceDescription*> m_sources;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
    vxtest::GeneralLog m_log;
    std::string m_sThread;
    size_t m_nSeen = 0;
};

TEST_F(QueryBlockOrder, EachBlockOrdersNoFurtherThanItsUniqueKey)
{
    struct Case
    {
        const char* pszName;
        const char* pszText;
        const wchar_t* pszItem;  // the browse's item; "" for the query's order
        const char* pszServer;   // the server's ids in the browse's order
        const char* pszOrderBy;  // the ORDER BY of each SELECT
        bool bBlocks;            // read in blocks of 100, each served by an index
        bool bUnsorted = false;  // read whole, served by an index
    };
    const Case cases[] = {
        {"its own ORDER BY the primary key", "SELECT id, w, s FROM qb WHERE id <= 1000 ORDER BY id", L"",
         "SELECT id FROM qb ORDER BY id", "`qb`.`id`", true},
        {"its own ORDER BY the primary key, descending", "SELECT id, w, s FROM qb ORDER BY id DESC", L"",
         "SELECT id FROM qb ORDER BY id DESC", "`qb`.`id` DESC", true},
        // Rows alike in the query's order are told apart by the key.
        {"its own ORDER BY a repeated item, then the key", "SELECT id, w, s FROM qb ORDER BY w, id", L"",
         "SELECT id FROM qb ORDER BY w, id", "`qb`.`w`,`qb`.`id`", false},
        // Rows that leave n NULL tie on it: the primary key goes behind.
        {"its own ORDER BY a unique key rows leave NULL", "SELECT id, n, s FROM qb ORDER BY n", L"",
         "SELECT id FROM qb ORDER BY n, id", "`qb`.`n`,`qb`.`id`", false},
        {"browsed by the primary key", "SELECT id, w, s FROM qb ORDER BY w", L"id", "SELECT id FROM qb ORDER BY id",
         "`qb`.`id`", true},
        // Its own ORDER BY a composite primary key whole: no column behind,
        // read whole in the key's order, which needs no sort.
        {"its own ORDER BY a composite primary key", "SELECT id, a, b, w, s FROM qbc WHERE a < 1000 ORDER BY a, b",
         L"", "SELECT id FROM qbc ORDER BY a, b", "`qbc`.`a`,`qbc`.`b`", false, true},
        {"its own ORDER BY a composite primary key, descending",
         "SELECT x.id, x.a, x.b, x.w FROM qbc AS x ORDER BY x.a DESC, x.b DESC", L"",
         "SELECT id FROM qbc ORDER BY a DESC, b DESC", "`x`.`a` DESC,`x`.`b` DESC", false, true},
        // The key's columns in another order order the rows apart all the
        // same.
        {"its own ORDER BY a composite key's columns turned round",
         "SELECT id, a, b, w FROM qbc ORDER BY b, a", L"", "SELECT id FROM qbc ORDER BY b, a", "`qbc`.`b`,`qbc`.`a`",
         false},
    };
    unsigned long dwContext = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        StandinContext& context = Context(1, ++dwContext);
        INATable* piTable = Run(FromUtf8(c.pszText), context);
        ASSERT_NE(nullptr, piTable);
        if (m_sThread.empty())
            m_sThread = ServerThread(&m_host->Host());
        EXPECT_EQ(ServerFirstColumn(c.pszServer), BothWays(piTable, context, c.pszItem));
        ExpectSelects(c.pszOrderBy, c.bBlocks, c.bUnsorted);
    }

    // The table itself, browsed by its key: the same blocks.
    StandinContext& context = Context(1, ++dwContext);
    INATable* piTable = m_piDriver->piGetTable(&m_host->Host(), m_pclSource);
    ASSERT_NE(nullptr, piTable) << ToUtf8(DriverError()->pszGetError());
    m_tables.push_back(piTable);
    ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(piTable, context);
    EXPECT_EQ(ServerFirstColumn("SELECT id FROM qb ORDER BY id"), BothWays(piTable, context, L"id"));
    ExpectSelects("`id`", true);
}

}  // namespace
