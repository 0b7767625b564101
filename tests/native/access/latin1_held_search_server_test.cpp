// A latin1 column on a Unicode connection, searched as the host searches it
// in each latin1 collation the run's server has, in a result held in memory
// (a query under its own LIMIT whose items name its rows, one whose computed
// id names none, a query sent as written) and in a query read in blocks and
// the table itself, whose searches the server answers: all give the
// server's rows. The rows
// hold every byte 0x80 to 0x9F (code page 1252's signs and letters, and the
// five bytes it leaves undefined, which the server sends as U+0081, U+008D,
// U+008F, U+0090 and U+009D and the 8-bit item holds as '?') beside '?',
// which every other character U+0080 to U+009F converts to. Each of those
// characters and a few beyond latin1 is searched exactly one way and by
// prefix the other, against the server's rows of the same condition on the
// text as the connection sends it; where the server refuses that condition
// (a character its latin1 lacks), against its rows of the text converted to
// latin1, as it stores such a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
// The server's refusal to compare a latin1 column with a text it cannot
// convert to latin1.
constexpr unsigned kIllegalMixOfCollations = 1267;

class Latin1HeldSearch : public vxtest::TableOnServer
{
protected:
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        // The driver's data accesses held the parses until here.
        m_parsed.clear();
    }
    // The query as the host's SQL module parses it, run by slot 16 or by the
    // execution object (slot 33) in a context of its own.
    INATable* Run(const std::wstring& sText, bool bExecution, StandinContext& context, unsigned nMode = 0)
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
    std::vector<std::string> ServerIds(const std::string& sQuery) { return Sorted(ServerFirstColumn(sQuery)); }
    static std::vector<std::string> Sorted(std::vector<std::string> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    CNADataSourceDescription* m_pclSource = nullptr;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
};

TEST_F(Latin1HeldSearch, C1CharactersAndUndefinedBytesAreFoundAsTheServerFindsThem)
{
    const auto collations = m_client.Query(
        "SELECT COLLATION_NAME FROM information_schema.COLLATIONS WHERE CHARACTER_SET_NAME = 'latin1' ORDER BY ID");
    ASSERT_TRUE(collations.has_value()) << m_client.sError();
    ASSERT_GE(collations->size(), 4u);
    std::string sCreate = "CREATE TABLE ql1 (id INT PRIMARY KEY";
    std::string sCopy = "UPDATE ql1 SET id = id";
    for (size_t i = 0; i < collations->size(); ++i) {
        const std::string sColumn = "c" + std::to_string(i);
        sCreate += ", " + sColumn + " VARCHAR(4) CHARACTER SET latin1 COLLATE " + (*collations)[i][0].value_or("");
        sCopy += ", " + sColumn + " = c0";
    }
    ASSERT_TRUE(m_client.bExecute(sCreate + ")")) << m_client.sError();
    // The id is the byte; texts of two bytes for the prefixes.
    ASSERT_TRUE(m_client.bExecute("INSERT INTO ql1 (id, c0) SELECT seq, CHAR(seq USING latin1) FROM seq_128_to_159"))
        << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("INSERT INTO ql1 (id, c0) VALUES (1, 'a'), (2, '?'), (3, X'3F81'), (4, X'813F'), "
                                  "(5, X'9D9D'), (6, X'8061'), (7, X'FF')"))
        << m_client.sError();
    ASSERT_TRUE(m_client.bExecute(sCopy)) << m_client.sError();
    m_pclSource = dynamic_cast<CNADataSourceDescription*>(Describe("ql1"));
    ASSERT_NE(nullptr, m_pclSource);

    std::vector<uint32_t> chars;
    for (uint32_t c = 0x80; c <= 0x9F; ++c)
        chars.push_back(c);
    // '?', 1252's letters of the bytes 0x80 and 0x9F, a letter latin1 lacks.
    for (const uint32_t c : {0x3Fu, 0x20ACu, 0x178u, 0x100u})
        chars.push_back(c);
    struct Shape
    {
        const char* pszName;
        const char* pszId;
        const char* pszTail;
        unsigned nMode;
    };
    const Shape shapes[] = {{"its own LIMIT", "id", " ORDER BY id LIMIT 100", 0},
                            {"its own LIMIT, a computed id", "ql1.id+0 AS id", " ORDER BY id LIMIT 100", 0},
                            {"sent as written", "id", "", kAsWritten},
                            {"read in blocks", "id", "", 0}};
    const Shape table = {"the table itself", "id", "", 0};
    unsigned long dwContext = 0;
    StandinContext& tableContext = Context(4, ++dwContext);
    INATable* piTable = m_piDriver->piGetTable(&Host(), m_pclSource);
    ASSERT_NE(nullptr, piTable) << vxtest::ToUtf8(DriverError()->pszGetError());
    m_tables.push_back(piTable);
    ASSERT_EQ(1, piTable->bHOuvre(&tableContext, kAccess, nullptr)) << ErrorOf(piTable, tableContext);
    for (size_t i = 0; i < collations->size(); ++i) {
        const std::string sCollation = (*collations)[i][0].value_or("");
        const std::string sColumn = "c" + std::to_string(i);
        // By slot 16 and by the execution object in turn.
        const bool bExecution = i % 2 != 0;
        SCOPED_TRACE(sCollation + (bExecution ? ", slot 33" : ", slot 16"));
        struct Held
        {
            const Shape* pShape;
            StandinContext* pContext;
            INATable* piTable;
        };
        std::vector<Held> tables{{&table, &tableContext, piTable}};
        for (const Shape& shape : shapes) {
            StandinContext& context = Context(4, ++dwContext);
            INATable* piQuery =
                Run(FromUtf8("SELECT " + std::string(shape.pszId) + ", " + sColumn + " FROM ql1" + shape.pszTail),
                    bExecution, context, shape.nMode);
            ASSERT_NE(nullptr, piQuery) << shape.pszName;
            tables.push_back({&shape, &context, piQuery});
        }
        for (const uint32_t c : chars) {
            char szHex[16];
            std::snprintf(szHex, sizeof szHex, "%08X", static_cast<unsigned>(c));
            const wchar_t szSearched[] = {static_cast<wchar_t>(c), L'\0'};
            const std::string sSent = "_utf8mb4 " + vxtest::HexLiteral(vxtest::ToUtf8(szSearched));
            const std::string sStored =
                "CONVERT(_utf32 X'" + std::string(szHex) + "' USING latin1) COLLATE " + sCollation;
            CAny value;
            ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, szSearched));
            for (const bool bExact : {true, false}) {
                const bool bForward = (c % 2 == 0) == bExact;
                const auto Condition = [&](const std::string& sValue) {
                    return "SELECT id FROM ql1 WHERE " + sColumn +
                           (bExact ? " = " + sValue : " LIKE CONCAT(" + sValue + ", '%')");
                };
                const bool bRefused =
                    !m_client.Query(Condition(sSent)).has_value() && m_client.nError() == kIllegalMixOfCollations;
                const std::vector<std::string> expected = ServerIds(Condition(bRefused ? sStored : sSent));
                for (const Held& held : tables) {
                    char szName[48];
                    std::snprintf(szName, sizeof szName, "U+%04X, %s, %s", static_cast<unsigned>(c),
                                  bExact ? "exact" : "generic", bForward ? "forwards" : "backwards");
                    SCOPED_TRACE(std::string(szName) + ", " + held.pShape->pszName);
                    std::vector<std::string> found = HostLoop(held.piTable, *held.pContext, FromUtf8(sColumn).c_str(),
                                                              bForward, &value, bExact ? 1 : 0);
                    std::sort(found.begin(), found.end());
                    EXPECT_EQ(expected, found);
                }
            }
        }
    }
}

std::string X(size_t n, const std::string& sTail)
{
    return std::string(n, 'x') + sTail;
}

TEST_F(Latin1HeldSearch, TextsThatDifferPastTheirLeadingPartAreTheServersRows)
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
                    const std::vector<std::string> expected = ServerIds("SELECT id FROM lt WHERE " + sWhere);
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
                        EXPECT_EQ(ServerIds("SELECT id FROM lt WHERE " + sBetween),
                                  Sorted(HostLoop(source.piTable, *source.pContext, sItem.c_str(), true)));
                        EXPECT_EQ(ServerIds("SELECT id FROM lt WHERE " + sBetween + " AND " + sWhere),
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
