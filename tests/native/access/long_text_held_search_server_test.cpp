// Long texts (well past the few hundred characters an index key or a memo's
// leading part would hold) searched, filtered and browsed as the host does,
// in results held in memory (a query whose user variable holds it whole, one
// under its own LIMIT, a query sent as written) and on the table itself,
// against the server's rows of the same condition: texts that differ only
// past their first 600 characters, by case, by a trailing blank or by their
// length, in a binary PAD SPACE collation, a case-insensitive one and a NO
// PAD one. A held result read again from memory (a user variable's run)
// compares in its columns' collations, as its first reading did.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr unsigned kAsWritten = 4;

class LongTextHeldSearch : public vxtest::TableOnServer
{
protected:
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        m_parsed.clear();
    }
    // The query as the host's SQL module parses it, run by slot 16 or by the
    // execution object in a context of its own.
    INATable* Run(const std::wstring& sText, bool bExecution, StandinContext& context, unsigned nMode)
    {
        CNADataSourceDescription* pclSource = m_pclSource;
        const vxstandin::SqlCatalog catalog = CatalogOf([pclSource](const std::wstring&) { return pclSource; });
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(sText, catalog)));
        INATable* piTable = nullptr;
        StandinQueryExecution execution(0, L"");
        EXPECT_EQ(1, m_piDriver->bOpenConnection(&Host())) << vxtest::ToUtf8(DriverError()->pszGetError());
        const int bDone = bExecution ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &Host(),
                                                                          m_parsed.back().get(), nMode, &execution)
                                     : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &Host(),
                                                                        m_parsed.back().get(), nMode);
        EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
        if (piTable != nullptr)
            m_tables.push_back(piTable);
        return piTable;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    CNADataSourceDescription* m_pclSource = nullptr;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
};

std::string X(size_t n, const std::string& sTail)
{
    return std::string(n, 'x') + sTail;
}

TEST_F(LongTextHeldSearch, TextsThatDifferPastTheirLeadingPartAreTheServersRows)
{
    // A PAD SPACE binary, a case-insensitive and a NO PAD collation, and a
    // text the row's buffer holds whole beside the memos.
    const char* const columns[] = {"TEXT CHARACTER SET latin1 COLLATE latin1_bin",
                                   "TEXT CHARACTER SET latin1 COLLATE latin1_swedish_ci",
                                   "TEXT CHARACTER SET latin1 COLLATE latin1_nopad_bin",
                                   "VARCHAR(1100) CHARACTER SET latin1 COLLATE latin1_bin"};
    std::string sCreate = "CREATE TABLE lt (id INT PRIMARY KEY";
    for (size_t i = 0; i < std::size(columns); ++i)
        sCreate += ", c" + std::to_string(i) + " " + columns[i];
    ASSERT_TRUE(m_client.bExecute(sCreate + ")")) << m_client.sError();
    // Short ones too: what decides is the whole text, short or long.
    const std::vector<std::string> texts = {X(600, "A"),  X(600, "a"),  X(600, ""),  X(600, " "),
                                            X(599, "A"),  X(600, "Ab"), X(1000, "A"), X(1000, "b"),
                                            X(1000, ""),  X(700, "a "), "A",          "a "};
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string sHex = vxtest::HexLiteral(texts[i]);
        ASSERT_TRUE(m_client.bExecute("INSERT INTO lt VALUES (" + std::to_string(i + 1) + ", " + sHex + ", " + sHex +
                                      ", " + sHex + ", " + sHex + ")"))
            << m_client.sError();
    }
    m_pclSource = dynamic_cast<CNADataSourceDescription*>(Describe("lt"));
    ASSERT_NE(nullptr, m_pclSource);

    struct Shape
    {
        const char* pszName;
        const char* pszTail;
        bool bExecution;
        unsigned nMode;
    };
    const Shape shapes[] = {{"a user variable, execution object", ", (@n:=IFNULL(@n,0)+1) AS rn FROM lt", true, 0},
                            {"its own LIMIT", " FROM lt ORDER BY id LIMIT 100", false, 0},
                            {"sent as written", " FROM lt", false, kAsWritten}};
    struct Source
    {
        std::string sName;
        StandinContext* pContext;
        INATable* piTable;
        bool bFilters;
    };
    std::vector<Source> sources;
    unsigned long dwContext = 0;
    StandinContext& tableContext = Context(4, ++dwContext);
    INATable* piTable = m_piDriver->piGetTable(&Host(), m_pclSource);
    ASSERT_NE(nullptr, piTable) << vxtest::ToUtf8(DriverError()->pszGetError());
    m_tables.push_back(piTable);
    ASSERT_EQ(1, piTable->bHOuvre(&tableContext, kAccess, nullptr)) << ErrorOf(piTable, tableContext);
    sources.push_back({"the table itself", &tableContext, piTable, true});
    for (const Shape& shape : shapes) {
        StandinContext& context = Context(4, ++dwContext);
        INATable* piQuery =
            Run(FromUtf8("SELECT id, c0, c1, c2, c3" + std::string(shape.pszTail)), shape.bExecution, context, shape.nMode);
        ASSERT_NE(nullptr, piQuery) << shape.pszName;
        sources.push_back({shape.pszName, &context, piQuery, shape.nMode != kAsWritten});
    }

    // Searched values around the leading part: equal to a row's past it
    // but for case, a trailing blank, or a character more or less.
    const std::vector<std::string> searched = {X(600, "a "), X(600, "a"),   X(600, "A"),  X(600, ""), X(600, "  "),
                                               X(599, ""),   X(1000, "A "), X(1000, ""), "a"};
    // Filter bounds: both past the leading part, and one before it.
    const std::vector<std::pair<std::string, std::string>> bounds = {
        {X(600, "B"), X(600, "b")}, {X(600, "a"), X(600, "a")}, {"aB", "zzz"}, {X(600, ""), X(600, "A")}};

    const auto Wide = [](const std::string& s) {
        CAny value;
        EXPECT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, FromUtf8(s).c_str()));
        return value;
    };
    const auto Latin1 = [](const std::string& s) { return "_latin1 " + vxtest::HexLiteral(s); };
    const auto Short = [](const std::string& s) {
        const size_t nX = s.find_first_not_of('x');
        return std::to_string(nX == std::string::npos ? s.size() : nX) + " 'x' + '" +
               (nX == std::string::npos ? "" : s.substr(nX)) + "'";
    };
    for (size_t nColumn = 0; nColumn < std::size(columns); ++nColumn) {
        const std::string sColumn = "c" + std::to_string(nColumn);
        const std::wstring sItem = FromUtf8(sColumn);
        SCOPED_TRACE(columns[nColumn]);
        for (const Source& source : sources) {
            SCOPED_TRACE(source.sName);
            // Browsed both ways in the server's order: the ranks of the
            // rows read never go back (rows of equal texts in any order).
            std::map<std::string, long> rank;
            const auto ranks = m_client.Query("SELECT id, DENSE_RANK() OVER (ORDER BY " + sColumn + ") FROM lt");
            ASSERT_TRUE(ranks.has_value()) << m_client.sError();
            for (const auto& row : *ranks)
                rank[row[0].value_or("")] = std::stol(row[1].value_or("0"));
            for (const bool bForward : {true, false}) {
                const std::vector<std::string> read =
                    HostLoop(source.piTable, *source.pContext, sItem.c_str(), bForward);
                EXPECT_EQ(texts.size(), read.size());
                for (size_t i = 1; i < read.size(); ++i)
                    EXPECT_TRUE(bForward ? rank[read[i - 1]] <= rank[read[i]] : rank[read[i - 1]] >= rank[read[i]])
                        << "browse " << (bForward ? "forwards" : "backwards") << ": " << read[i - 1] << " then "
                        << read[i];
            }
            for (const std::string& sValue : searched) {
                const CAny value = Wide(sValue);
                const std::string sHex = Latin1(sValue);
                for (const bool bExact : {true, false}) {
                    SCOPED_TRACE(std::string(bExact ? "exact" : "generic") + " search for " + Short(sValue));
                    const std::string sWhere =
                        sColumn + (bExact ? " = " + sHex : " LIKE CONCAT(" + sHex + ", '%')");
                    const std::vector<std::string> expected = Sorted(ServerFirstColumn("SELECT id FROM lt WHERE " + sWhere));
                    EXPECT_EQ(expected, Sorted(HostLoop(source.piTable, *source.pContext, sItem.c_str(), bExact,
                                                        &value, bExact ? 1 : 0)));
                    if (!source.bFilters)
                        continue;
                    for (const auto& [sLow, sHigh] : bounds) {
                        SCOPED_TRACE("inside a filter from " + Short(sLow) + " to " + Short(sHigh));
                        const CAny low = Wide(sLow), high = Wide(sHigh);
                        ASSERT_EQ(1, source.piTable->bHFiltre(source.pContext, sItem.c_str(), &low, 1, &high, 1,
                                                              nullptr))
                            << ErrorOf(source.piTable, *source.pContext);
                        const std::string sBetween = sColumn + " BETWEEN " + Latin1(sLow) + " AND " + Latin1(sHigh);
                        EXPECT_EQ(Sorted(ServerFirstColumn("SELECT id FROM lt WHERE " + sBetween)),
                                  Sorted(HostLoop(source.piTable, *source.pContext, sItem.c_str(), true)));
                        EXPECT_EQ(Sorted(ServerFirstColumn("SELECT id FROM lt WHERE " + sBetween + " AND " + sWhere)),
                                  Sorted(HostLoop(source.piTable, *source.pContext, sItem.c_str(), !bExact, &value,
                                                  bExact ? 1 : 0)));
                        ASSERT_EQ(1, source.piTable->bHDesactiveFiltre(source.pContext, sItem.c_str(), 0))
                            << ErrorOf(source.piTable, *source.pContext);
                    }
                }
            }
        }
    }
}

}  // namespace
