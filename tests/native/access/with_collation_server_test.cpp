// A text column read through a WITH the main query reads by its own name,
// held in memory and browsed, searched and filtered by the host: the server
// names the WITH as the column's table, which no catalog knows, so the
// driver follows the WITH's text to its table's column and compares in that
// column's collation, as the server does (never the connection's result
// character set's). Each collation is its own table; each WITH shape (plain,
// its own column names, a WITH over another, one hiding a view of its name)
// and the view itself give the server's rows of the same text. A WITH whose
// column is an expression names no table's column: the comparison is
// refused with user error 103 naming the item, never made in a collation
// the server does not use.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "native/driver/wide_text_value.h"
#include "native/model/data_source_description.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/native/access/table_server_fixture.h"

namespace {

using vxtest::FromUtf8;

class WithCollation : public vxtest::TableOnServer
{
protected:
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        // The driver's data accesses held the parses until here.
        m_parsed.clear();
    }
    // The query as the host's SQL module parses it over the tables
    // described, run by slot 16 or by the execution object (slot 33) in a
    // context of its own; null (with the failure) when the run fails.
    INATable* Run(const std::string& sText, bool bExecution, StandinContext& context)
    {
        const std::map<std::wstring, CNADataSourceDescription*>* pSources = &m_sources;
        const vxstandin::SqlCatalog catalog = CatalogOf([pSources](const std::wstring& sTable) {
            const auto found = pSources->find(sTable);
            return found != pSources->end() ? found->second : nullptr;
        });
        try {
            m_parsed.push_back(std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(FromUtf8(sText), catalog)));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the host's parse refuses " << sText << ": " << e.what();
            return nullptr;
        }
        INATable* piTable = nullptr;
        StandinQueryExecution execution(0, L"");
        EXPECT_EQ(1, m_piDriver->bOpenConnection(&Host())) << vxtest::ToUtf8(DriverError()->pszGetError());
        const int bDone = bExecution ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &Host(),
                                                                          m_parsed.back().get(), 0, &execution)
                                     : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &Host(),
                                                                        m_parsed.back().get(), 0);
        EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
        if (piTable != nullptr)
            m_tables.push_back(piTable);
        return bDone == 1 ? piTable : nullptr;
    }
    void Describe(const std::string& sTable)
    {
        auto* pclSource = dynamic_cast<CNADataSourceDescription*>(TableOnServer::Describe(sTable.c_str()));
        ASSERT_NE(nullptr, pclSource) << sTable;
        m_sources[FromUtf8(sTable)] = pclSource;
    }
    std::vector<std::string> SortedIds(std::vector<std::string> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The host's browse by s, each row's rank in the server's order of the
    // same text: never falling forwards (never rising backwards), every row
    // once.
    void ExpectServerOrder(INATable* piTable, StandinContext& context, const std::string& sText)
    {
        std::map<std::string, int> rank;
        const auto rows = m_client.Query("SELECT id, DENSE_RANK() OVER (ORDER BY s) FROM (" + sText + ") q");
        ASSERT_TRUE(rows.has_value()) << m_client.sError();
        for (const auto& row : *rows)
            rank[row[0].value_or("")] = std::stoi(row[1].value_or("0"));
        for (const bool bForward : {true, false}) {
            const std::vector<std::string> ids = HostLoop(piTable, context, L"s", bForward);
            EXPECT_EQ(rank.size(), ids.size()) << (bForward ? "forwards" : "backwards");
            for (size_t n = 1; n < ids.size(); ++n) {
                const int nBefore = rank[ids[n - 1]];
                const int nAfter = rank[ids[n]];
                EXPECT_TRUE(bForward ? nBefore <= nAfter : nBefore >= nAfter)
                    << (bForward ? "forwards: " : "backwards: ") << ids[n - 1] << " before " << ids[n];
            }
        }
    }

    std::map<std::wstring, CNADataSourceDescription*> m_sources;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
};

struct CollationCase
{
    const char* pszCollation;
    const char* pszCharset;
    std::vector<const char*> rows;
    // Searched exactly, and filtered between equal bounds.
    std::vector<const char*> searched;
};

TEST_F(WithCollation, AWithReadByItsOwnNameComparesInItsTablesColumnsCollation)
{
    // Each a collation where the connection's result set (utf8mb4_general_ci)
    // finds other rows or orders them otherwise.
    const std::vector<CollationCase> cases = {
        {"latin1_swedish_ci", "latin1", {"A", "a", "Ä", "ä", "Å", "b", "Z", "Ö", "O"}, {"A", "ä", "O"}},
        {"utf32_bin", "utf32", {"a", "A", "b", "B", "ä"}, {"a", "B"}},
        {"ucs2_bin", "ucs2", {"a", "A", "b", "B", "ä", "ß"}, {"A", "ä"}},
        {"ucs2_unicode_ci", "ucs2", {"ß", "ss", "s", "S", "ä", "a", "z"}, {"ss", "s"}},
        {"cp1251_general_cs", "cp1251", {"Ё", "ё", "Е", "е", "а", "А", "b", "B"}, {"е", "B"}},
    };
    unsigned long dwContext = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const CollationCase& c = cases[i];
        const std::string sTable = "qwc" + std::to_string(i);
        const std::string sView = "vwc" + std::to_string(i);
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " (id INT PRIMARY KEY, s VARCHAR(8) CHARACTER SET " +
                                      c.pszCharset + " COLLATE " + c.pszCollation + ")"))
            << m_client.sError();
        for (size_t n = 0; n < c.rows.size(); ++n)
            ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES (" + std::to_string(n + 1) +
                                          ", CONVERT(_utf8mb4 " + vxtest::HexLiteral(c.rows[n]) + " USING " +
                                          c.pszCharset + "))"))
                << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("CREATE VIEW " + sView + " AS SELECT id, s FROM " + sTable))
            << m_client.sError();
        Describe(sTable);
        Describe(sView);
        const std::vector<std::string> texts = {
            "WITH k AS (SELECT id, s FROM " + sTable + ") SELECT id, s FROM k",
            "WITH k (i, t) AS (SELECT id, s FROM " + sTable + ") SELECT i AS id, k.t AS s FROM k",
            "WITH j AS (SELECT id, s AS t FROM " + sTable + " WHERE id > 0), k AS (SELECT j.id, t AS s FROM j) "
            "SELECT id, s FROM k",
            // A table of the WITH's name is hidden by it.
            "WITH " + sView + " AS (SELECT id, s FROM " + sTable + ") SELECT id, s FROM " + sView,
            "SELECT id, s FROM " + sView + " ORDER BY id LIMIT 100",
        };
        for (const std::string& sText : texts) {
            for (const bool bExecution : {false, true}) {
                SCOPED_TRACE(std::string(c.pszCollation) + ": " + sText + (bExecution ? ", slot 33" : ", slot 16"));
                StandinContext& context = Context(4, ++dwContext);
                INATable* piQuery = Run(sText, bExecution, context);
                ASSERT_NE(nullptr, piQuery);
                ExpectServerOrder(piQuery, context, sText);
                for (const char* pszSearched : c.searched) {
                    SCOPED_TRACE(pszSearched);
                    const std::string sValue = "_utf8mb4 " + vxtest::HexLiteral(pszSearched);
                    const std::vector<std::string> expected =
                        SortedIds(ServerFirstColumn("SELECT id FROM (" + sText + ") q WHERE s = " + sValue));
                    ASSERT_FALSE(expected.empty());
                    CAny value;
                    ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, FromUtf8(pszSearched).c_str()));
                    EXPECT_EQ(expected, SortedIds(HostLoop(piQuery, context, L"s", true, &value, 1)));
                    ASSERT_EQ(1, piQuery->bHFiltre(&context, L"s", &value, 1, &value, 1, nullptr))
                        << ErrorOf(piQuery, context);
                    EXPECT_EQ(expected, SortedIds(HostLoop(piQuery, context, L"s", true)));
                    ASSERT_EQ(1, piQuery->bHDesactiveFiltre(&context, L"s", 0)) << ErrorOf(piQuery, context);
                }
            }
        }
    }
}

TEST_F(WithCollation, AWithWhoseTextColumnNamesNoTablesColumnIsNotComparedInMemory)
{
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE qwx (id INT PRIMARY KEY, s VARCHAR(8) CHARACTER SET latin1 "
                                  "COLLATE latin1_swedish_ci)"))
        << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("INSERT INTO qwx VALUES (1, 'A'), (2, _utf8mb4 X'C384'), (3, 'b')"))
        << m_client.sError();
    Describe("qwx");
    const char* const texts[] = {
        "WITH k AS (SELECT id, CONCAT(s, '') AS s FROM qwx) SELECT id, s FROM k",
        "WITH k AS (SELECT id, s COLLATE latin1_bin AS s FROM qwx) SELECT id, s FROM k",
        "WITH k AS (SELECT a.id, b.s FROM qwx a JOIN qwx b ON b.id = a.id) SELECT id, s FROM k",
    };
    unsigned long dwContext = 100;
    for (const char* pszText : texts) {
        SCOPED_TRACE(pszText);
        StandinContext& context = Context(4, ++dwContext);
        INATable* piQuery = Run(pszText, false, context);
        ASSERT_NE(nullptr, piQuery);
        // Its number item is browsed as ever.
        EXPECT_FALSE(HostLoop(piQuery, context, L"id", true).empty());
        CAny value;
        ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, L"A"));
        eNA_LOCKTYPE eLock = kLock;
        EXPECT_EQ(0, piQuery->bHRecherche(&context, L"s", &value, 1, 1, kLock, &eLock, 1, 0));
        const std::string sError = ErrorOf(piQuery, context);
        EXPECT_EQ(0u, sError.find("error 103: ")) << sError;
        EXPECT_NE(std::string::npos, sError.find("La rubrique <s> de <Q> ne peut pas être comparée en mémoire"))
            << sError;
        EXPECT_EQ(0, piQuery->bHLitxxx(&context, L"s", static_cast<eNA_PARSEDIRECTION>(0), 1, kLock, &eLock, 0));
        EXPECT_EQ(0u, ErrorOf(piQuery, context).find("error 103")) << ErrorOf(piQuery, context);
    }
}

}  // namespace
