// Searches and filters of the data access on the run's private server: a
// search on unique, duplicate, text and composite items, both ways, read
// on past its rows; the found and out-of-range answers and their refusal
// on an item never browsed; the cancel; filters with one or two bounds,
// included or not; one filter active at a time across items; switching
// off and on; a filter carried over to the next item's browse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/sql/filter.h"
#include "native/sql/host_sql_types.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/native/access/statement_server_fixture.h"
#include "tests/native/sql/key_value_bytes.h"

namespace {

using vxtest::FromUtf8;

constexpr eNA_LOCKTYPE kLock = static_cast<eNA_LOCKTYPE>(1);
constexpr unsigned kItemNotBrowsed = 5;
constexpr NA_WRITEPARSEFLAGS kKeepFilter = 0x8000;

// Rows 1..30: a unique id, v with duplicates (id mod 7), a composite key
// (a, c) = (id mod 4, -id), a text w: "ab" + two digits on even rows, "b"
// + two digits on odd ones.
constexpr const char* kCreate =
    "CREATE TABLE s (id INT PRIMARY KEY, v INT, a INT, c INT, w VARCHAR(10), "
    "KEY kv (v), KEY kac (a, c), KEY kw (w))";
constexpr const char* kFill =
    "INSERT INTO s SELECT seq, seq % 7, seq % 4, -seq, CONCAT(IF(seq % 2 = 0, 'ab', 'b'), LPAD(seq, 2, '0')) "
    "FROM seq_1_to_30";

// What a read shows: the id, or "out".
constexpr const char* kOut = "out";

class DataAccessSearch : public vxtest::StatementOnServer
{
protected:
    void SetUp() override
    {
        vxtest::StatementOnServer::SetUp();
        m_pclAccess = OpenTable("s", kCreate);
        ASSERT_TRUE(m_client.bExecute(kFill)) << m_client.sError();
    }

    int Search(const wchar_t* pszItem, const wchar_t* pszSearchItem, const CAny& value, int bExact, int bForward,
               NA_WRITEPARSEFLAGS nFlags = 0)
    {
        eNA_LOCKTYPE eOut = kLock;
        return m_pclAccess->bHRecherche(pszItem, pszSearchItem, &value, bExact, 1, kLock, &eOut, bForward, nFlags);
    }
    // The query sent as written (its result held whole, searched in
    // memory), kept open until the test ends; null when it fails.
    CNADataAccess* RunWritten(const wchar_t* pszText, const wchar_t* pszName)
    {
        constexpr unsigned kAsWritten = 4;
        m_condition = std::make_unique<StandinParsedQuery>(vxstandin::ParsedQuerySpec{.text = pszText});
        CNADataAccess* pclQuery = Driver()->pclAllocDataAccess(nullptr, m_pclConnection, m_pclError);
        REF_AddRef(pclQuery);
        m_accesses.push_back(pclQuery);
        int bHasResult = 0;
        const int bRun = pclQuery->bExecuteQuery(&bHasResult, pszName, m_condition.get(), kAsWritten, nullptr);
        EXPECT_EQ(1, bRun) << m_pclError->pszGetError();
        return bRun == 1 ? pclQuery : nullptr;
    }
    int Read(const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection, NA_WRITEPARSEFLAGS nFlags = 0)
    {
        eNA_LOCKTYPE eOut = kLock;
        return m_pclAccess->bHLitxxx(pszItem, eDirection, 1, kLock, &eOut, nFlags);
    }
    // The id of the current record, or "out" when the item's browse is out.
    std::string Shown(const wchar_t* pszItem)
    {
        int bOut = 1;
        EXPECT_EQ(1, m_pclAccess->bHEndehors(pszItem, &bOut)) << m_pclError->pszGetError();
        if (bOut)
            return kOut;
        CAny value;
        if (!Column(m_pclAccess, L"id")->bGetCurrentValue(&value, 0))
            return "(unreadable)";
        return Utf8(vxtest::TextOf(value).c_str());
    }
    bool bFound(const wchar_t* pszItem)
    {
        int bFoundOut = -1;
        int bInside = -1;
        EXPECT_EQ(1, m_pclAccess->bEvalHTrouve(pszItem, &bFoundOut, &bInside)) << m_pclError->pszGetError();
        int bOut = -1;
        EXPECT_EQ(1, m_pclAccess->bHEndehors(pszItem, &bOut));
        EXPECT_EQ(bInside, !bOut) << "inside is the contrary of out";
        return bFoundOut != 0;
    }
    // The ids read while the search finds, then the first read that does
    // not find (an id, or "out").
    std::vector<std::string> ReadFound(const wchar_t* pszItem, eNA_PARSEDIRECTION eMove)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < 40 && bFound(pszItem); ++i) {
            ids.push_back(Shown(pszItem));
            if (Read(pszItem, eMove) != 1) {
                ids.push_back("(failed)");
                return ids;
            }
        }
        ids.push_back("then " + Shown(pszItem));
        return ids;
    }
    // The ids read on from the current record in the direction, to the end.
    std::vector<std::string> ReadOn(const wchar_t* pszItem, eNA_PARSEDIRECTION eMove)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < 40; ++i) {
            if (Read(pszItem, eMove) != 1) {
                ids.push_back("(failed)");
                break;
            }
            if (Shown(pszItem) == kOut)
                break;
            ids.push_back(Shown(pszItem));
        }
        return ids;
    }
    // Every id of a browse from the start, or from the end.
    std::vector<std::string> Browse(const wchar_t* pszItem, bool bBackward = false, NA_WRITEPARSEFLAGS nFlags = 0)
    {
        std::vector<std::string> ids;
        EXPECT_EQ(1, Read(pszItem, bBackward ? NADirection::kLast : NADirection::kFirst, nFlags))
            << m_pclError->pszGetError();
        for (int i = 0; i < 40 && Shown(pszItem) != kOut; ++i) {
            ids.push_back(Shown(pszItem));
            if (Read(pszItem, bBackward ? NADirection::kPrevious : NADirection::kNext, nFlags) != 1) {
                ids.push_back("(failed)");
                break;
            }
        }
        return ids;
    }
    // The ids of a plain SELECT.
    std::vector<std::string> Expected(const std::string& sWhereOrder)
    {
        std::vector<std::string> ids;
        auto rows = m_client.Query("SELECT id FROM s " + sWhereOrder);
        EXPECT_TRUE(rows.has_value()) << m_client.sError();
        for (const auto& row : rows.value_or(vxtest::RawRows{}))
            ids.push_back(row[0].value_or("(null)"));
        return ids;
    }
    // The first column of each row of a SELECT.
    std::vector<std::string> Ids(const std::string& sSql)
    {
        std::vector<std::string> ids;
        auto rows = m_client.Query(sSql);
        EXPECT_TRUE(rows.has_value()) << m_client.sError();
        for (const auto& row : rows.value_or(vxtest::RawRows{}))
            ids.push_back(row[0].value_or("(null)"));
        return ids;
    }
    static CAny Composite(int32_t nA, const int32_t* pnC)
    {
        return vxtest::Key(vxtest::Bytes(nA) + (pnC != nullptr ? vxtest::Bytes(*pnC) : std::string()));
    }

    CNADataAccess* m_pclAccess = nullptr;
    std::unique_ptr<StandinParsedQuery> m_condition;
};

// A search reads its matching rows in the browse item's order, from the
// first or from the last, then goes on past them to the neighbouring rows
// where nothing is found any more.
TEST_F(DataAccessSearch, SearchesReadTheirRowsThenGoOnPastThem)
{
    const int32_t nMinusFive = -5;
    struct Case
    {
        const char* pszName;
        const wchar_t* pszItem;
        const wchar_t* pszSearchItem;
        CAny value;
        int bExact;
        int bForward;
        std::string sFound;  // the SELECT of the rows found, in the order read
        std::string sThen;   // the first row read that no longer matches
    };
    const Case cases[] = {
        {"unique, exact", L"id", L"id", Int(5), 1, 1, "WHERE id = 5", "6"},
        {"unique, exact, from the last", L"id", L"id", Int(5), 1, 0, "WHERE id = 5", "4"},
        {"duplicates", L"v", L"v", Int(3), 1, 1, "WHERE v = 3 ORDER BY id", "4"},
        {"duplicates from the last", L"v", L"v", Int(3), 1, 0, "WHERE v = 3 ORDER BY id DESC", "30"},
        {"a value no row holds lands on the next", L"v", L"v", Int(-1), 1, 1, "WHERE 0", "7"},
        {"past every value", L"v", L"v", Int(9), 1, 1, "WHERE 0", kOut},
        {"generic text", L"w", L"w", Text("ab"), 0, 1, "WHERE w LIKE 'ab%' ORDER BY w", "1"},
        {"generic text from the last", L"w", L"w", Text("ab"), 0, 0, "WHERE w LIKE 'ab%' ORDER BY w DESC", kOut},
        {"exact text is no prefix", L"w", L"w", Text("ab"), 1, 1, "WHERE 0", "2"},
        {"composite, exact", L"kac", L"kac", Composite(1, &nMinusFive), 1, 1, "WHERE id = 5", "1"},
        {"composite, its first component", L"kac", L"kac", Composite(2, nullptr), 0, 1,
         "WHERE a = 2 ORDER BY c", "27"},
        {"composite, its first component from the last", L"kac", L"kac", Composite(2, nullptr), 0, 0,
         "WHERE a = 2 ORDER BY c DESC", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_pclError->Reset();
        ASSERT_EQ(1, Search(c.pszItem, c.pszSearchItem, c.value, c.bExact, c.bForward)) << m_pclError->pszGetError();
        std::vector<std::string> expected = Expected(c.sFound);
        expected.push_back("then " + c.sThen);
        EXPECT_EQ(expected, ReadFound(c.pszItem, c.bForward ? NADirection::kNext : NADirection::kPrevious));
    }
}

// The two-item form searches one item and reads in the order of the other.
TEST_F(DataAccessSearch, ASearchReadInTheOrderOfAnotherItem)
{
    ASSERT_EQ(1, Search(L"w", L"v", Int(3), 1, 1)) << m_pclError->pszGetError();
    std::vector<std::string> ids = ReadFound(L"w", NADirection::kNext);
    ASSERT_FALSE(ids.empty());
    ids.pop_back();
    EXPECT_EQ(Expected("WHERE v = 3 ORDER BY w"), ids);
}

// The found and out-of-range answers on an item that has no browse are
// refused with user error 5 and change nothing; once browsed they answer.
TEST_F(DataAccessSearch, FoundAndOutOnAnItemNeverBrowsed)
{
    ASSERT_EQ(1, Read(L"id", NADirection::kFirst));
    const unsigned nStatements = m_pclAccess->nGetStatementCount();
    int bFoundOut = 7;
    int bInside = 7;
    int bOut = 7;
    for (const wchar_t* pszItem : {L"v", L"nosuch"}) {
        SCOPED_TRACE(Utf8(pszItem));
        m_pclError->Reset();
        EXPECT_EQ(0, m_pclAccess->bHEndehors(pszItem, &bOut));
        EXPECT_EQ(kItemNotBrowsed, m_pclError->nGetUserErrorCode());
        EXPECT_STREQ(L"s", m_pclError->pszGetLogicalTableName());
        m_pclError->Reset();
        EXPECT_EQ(0, m_pclAccess->bEvalHTrouve(pszItem, &bFoundOut, &bInside));
        EXPECT_EQ(kItemNotBrowsed, m_pclError->nGetUserErrorCode());
    }
    EXPECT_EQ(7, bFoundOut) << "no answer written";
    EXPECT_EQ(7, bInside);
    EXPECT_EQ(7, bOut);
    EXPECT_EQ(nStatements, m_pclAccess->nGetStatementCount()) << "no statement made";
    EXPECT_EQ("1", Shown(L"id"));
    EXPECT_TRUE(bFound(L"id")) << "a plain browse finds";
    ASSERT_EQ(1, Read(L"id", NADirection::kPrevious));
    EXPECT_EQ(kOut, Shown(L"id"));
    EXPECT_FALSE(bFound(L"id"));
}

// A cancelled search no longer judges: every row read is found, through
// its own rows and past them. An empty name (null or "") is the last
// browse's; an item without browse or a data access without any is no
// error.
TEST_F(DataAccessSearch, ACancelledSearchFindsEveryRow)
{
    EXPECT_EQ(1, m_pclAccess->bHAnnuleRecherche(nullptr)) << "no browse yet";
    EXPECT_EQ(1, m_pclAccess->bHAnnuleRecherche(L"nosuch"));
    struct Case
    {
        const char* pszName;
        const wchar_t* pszCancel;
        bool bBrowseIdBetween;  // the last browse is another item's
        bool bCancelled;
    };
    const Case cases[] = {
        {"by its item", L"v", true, true},
        {"null names the last browse", nullptr, false, true},
        {"empty names the last browse", L"", false, true},
        {"null names another item's browse", nullptr, true, false},
        {"empty names another item's browse", L"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(1, Search(L"v", L"v", Int(3), 1, 1));
        ASSERT_EQ(1, Read(L"v", NADirection::kNext));
        if (c.bBrowseIdBetween) {
            ASSERT_EQ(1, Read(L"id", NADirection::kFirst));
        }
        EXPECT_EQ(1, m_pclAccess->bHAnnuleRecherche(c.pszCancel));
        std::vector<std::string> expected =
            c.bCancelled ? std::vector<std::string>{"17", "24", "4", "11", "18"} : std::vector<std::string>{"17", "24"};
        std::vector<std::string> ids;
        for (size_t i = 0; i < 5; ++i) {
            ASSERT_EQ(1, Read(L"v", NADirection::kNext)) << m_pclError->pszGetError();
            if (!bFound(L"v"))
                break;
            ids.push_back(Shown(L"v"));
        }
        EXPECT_EQ(expected, ids);
    }
}

// Filters with one or two bounds, each included or not, read both ways.
TEST_F(DataAccessSearch, FilterBounds)
{
    const CAny five = Int(5);
    const CAny nine = Int(9);
    const CAny two = Int(2);
    const CAny ab04 = Text("ab04");
    const CAny b09 = Text("b09");
    struct Case
    {
        const char* pszName;
        const wchar_t* pszItem;
        const CAny* pclMin;
        int bMinIncluded;
        const CAny* pclMax;
        int bMaxIncluded;
        const char* pszSelect;
    };
    const Case cases[] = {
        {"both bounds included", L"id", &five, 1, &nine, 1, "WHERE id BETWEEN 5 AND 9 ORDER BY id"},
        {"both bounds excluded", L"id", &five, 0, &nine, 0, "WHERE id > 5 AND id < 9 ORDER BY id"},
        {"the lower one included", L"id", &five, 1, &nine, 0, "WHERE id >= 5 AND id < 9 ORDER BY id"},
        {"a lower bound only", L"v", &five, 1, nullptr, 0, "WHERE v >= 5 ORDER BY v, id"},
        {"a lower bound only, excluded", L"v", &five, 0, nullptr, 0, "WHERE v > 5 ORDER BY v, id"},
        {"an upper bound only", L"v", nullptr, 0, &two, 1, "WHERE v <= 2 ORDER BY v, id"},
        {"an upper bound only, excluded", L"v", nullptr, 0, &two, 0, "WHERE v < 2 ORDER BY v, id"},
        {"equal bounds", L"v", &two, 1, &two, 1, "WHERE v = 2 ORDER BY id"},
        {"equal bounds, one excluded", L"v", &two, 1, &two, 0, "WHERE 0"},
        {"texts", L"w", &ab04, 0, &b09, 1, "WHERE w > 'ab04' AND w <= 'b09' ORDER BY w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(1, m_pclAccess->bHFiltre(c.pszItem, c.pclMin, c.bMinIncluded, c.pclMax, c.bMaxIncluded, nullptr))
            << m_pclError->pszGetError();
        const std::vector<std::string> expected = Expected(c.pszSelect);
        EXPECT_EQ(expected, Browse(c.pszItem));
        EXPECT_EQ(std::vector<std::string>(expected.rbegin(), expected.rend()), Browse(c.pszItem, true));
    }
}

// Only the latest filter is active: a filter on one item switches off the
// other item's; switching on from any item brings back the latest, not
// the item's own. A filter that cannot be set changes nothing.
TEST_F(DataAccessSearch, OneFilterActiveAtATime)
{
    const CAny five = Int(5);
    const CAny nine = Int(9);
    const CAny three = Int(3);
    const std::vector<std::string> all = Expected("ORDER BY id");
    const std::vector<std::string> byV = Expected("ORDER BY v, id");
    const std::vector<std::string> idFiltered = Expected("WHERE id BETWEEN 5 AND 9 ORDER BY id");
    const std::vector<std::string> vFiltered = Expected("WHERE v = 3 ORDER BY id");

    ASSERT_EQ(1, m_pclAccess->bHFiltre(L"id", &five, 1, &nine, 1, nullptr));
    EXPECT_EQ(idFiltered, Browse(L"id"));
    CNAFilter* pclIdFilter = m_pclAccess->pclGetLatestFilterNoRef();
    ASSERT_NE(nullptr, pclIdFilter);

    ASSERT_EQ(1, m_pclAccess->bHFiltre(L"v", &three, 1, &three, 1, nullptr));
    EXPECT_NE(pclIdFilter, m_pclAccess->pclGetLatestFilterNoRef());
    EXPECT_EQ(all, Browse(L"id")) << "the filter on id is off";
    EXPECT_EQ(vFiltered, Browse(L"v"));

    // Off, then on again from the other item: v's filter, the latest, comes
    // back; id's stays off.
    EXPECT_EQ(1, m_pclAccess->bHDesactiveFiltre(L"v"));
    EXPECT_EQ(byV, Browse(L"v"));
    EXPECT_EQ(1, m_pclAccess->bHActiveFiltre(L"id"));
    EXPECT_EQ(all, Browse(L"id"));
    EXPECT_EQ(vFiltered, Browse(L"v"));

    // Switching on or off an item without browse is no error.
    EXPECT_EQ(1, m_pclAccess->bHDesactiveFiltre(L"nosuch"));
    EXPECT_EQ(1, m_pclAccess->bHActiveFiltre(L"nosuch"));

    // A filter on an unknown item fails and leaves the latest one on.
    CNAFilter* pclLatest = m_pclAccess->pclGetLatestFilterNoRef();
    EXPECT_EQ(0, m_pclAccess->bHFiltre(L"nosuch", &five, 1, &nine, 1, nullptr));
    EXPECT_EQ(pclLatest, m_pclAccess->pclGetLatestFilterNoRef());
    EXPECT_EQ(vFiltered, Browse(L"v"));
}

// A browse with flag 0x8000 takes the active filter of the browse before
// it; without the flag it keeps its own.
TEST_F(DataAccessSearch, AFilterCarriedOverToTheNextBrowse)
{
    const CAny five = Int(5);
    const CAny nine = Int(9);
    ASSERT_EQ(1, m_pclAccess->bHFiltre(L"id", &five, 1, &nine, 1, nullptr));
    ASSERT_EQ(1, Read(L"id", NADirection::kFirst));
    EXPECT_EQ(Expected("ORDER BY v, id"), Browse(L"v"));
    ASSERT_EQ(1, Read(L"id", NADirection::kFirst));
    EXPECT_EQ(Expected("WHERE id BETWEEN 5 AND 9 ORDER BY v, id"), Browse(L"v", false, kKeepFilter));
    // Switched off, it is no longer carried.
    ASSERT_EQ(1, m_pclAccess->bHDesactiveFiltre(L"id"));
    ASSERT_EQ(1, m_pclAccess->bHDesactiveFiltre(L"v"));
    ASSERT_EQ(1, Read(L"id", NADirection::kFirst));
    EXPECT_EQ(Expected("ORDER BY w"), Browse(L"w", false, kKeepFilter));
}

// A filter switched off or on in the middle of a browse: the next read
// re-positions the browse on the current record and goes on from there
// under the filter as it now is.
TEST_F(DataAccessSearch, AFilterSwitchedInTheMiddleOfABrowse)
{
    const CAny five = Int(5);
    const CAny nine = Int(9);
    struct Case
    {
        const char* pszName;
        bool bBackward;
        bool bSwitchOn;       // browse unfiltered, then switch on; else the reverse
        const char* pszStandOn;
        const char* pszRest;  // the SELECT of the rows read on
    };
    const Case cases[] = {
        {"off, reading on", false, false, "6", "WHERE id > 6 ORDER BY id"},
        {"off, reading back", true, false, "8", "WHERE id < 8 ORDER BY id DESC"},
        {"on, reading on", false, true, "7", "WHERE id > 7 AND id <= 9 ORDER BY id"},
        {"on, reading back", true, true, "7", "WHERE id < 7 AND id >= 5 ORDER BY id DESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(1, m_pclAccess->bHFiltre(L"id", &five, 1, &nine, 1, nullptr));
        if (c.bSwitchOn) {
            ASSERT_EQ(1, m_pclAccess->bHDesactiveFiltre(L"id"));
        }
        const eNA_PARSEDIRECTION eMove = c.bBackward ? NADirection::kPrevious : NADirection::kNext;
        ASSERT_EQ(1, Read(L"id", c.bBackward ? NADirection::kLast : NADirection::kFirst));
        while (Shown(L"id") != c.pszStandOn && Shown(L"id") != kOut) {
            ASSERT_EQ(1, Read(L"id", eMove));
        }
        ASSERT_EQ(c.pszStandOn, Shown(L"id"));
        if (c.bSwitchOn) {
            EXPECT_EQ(1, m_pclAccess->bHActiveFiltre(L"id"));
        } else {
            EXPECT_EQ(1, m_pclAccess->bHDesactiveFiltre(L"id"));
        }
        EXPECT_EQ(Expected(c.pszRest), ReadOn(L"id", eMove)) << m_pclError->pszGetError();
    }
}

// Past its rows, a search reads back into them.
TEST_F(DataAccessSearch, BackFromPastASearchsRows)
{
    ASSERT_EQ(1, Search(L"v", L"v", Int(3), 1, 1));
    EXPECT_EQ((std::vector<std::string>{"3", "10", "17", "24", "then 4"}), ReadFound(L"v", NADirection::kNext));
    EXPECT_EQ(Expected("WHERE v < 4 ORDER BY v DESC, id DESC"), ReadOn(L"v", NADirection::kPrevious))
        << m_pclError->pszGetError();
}

// A condition the host parsed: the item chosen for it is written into the
// caller's buffer and browses the rows the condition keeps.
TEST_F(DataAccessSearch, AFilterOnAParsedCondition)
{
    const std::wstring text = L"v = 3 AND id > 10";
    using vxstandin::ExpressionSpec;
    using vxstandin::Span;
    const auto number = [&](const wchar_t* pszPiece, int n) {
        return ExpressionSpec{.eOperator = OPEXP_LITERAL, .position = Span(text, pszPiece),
                              .value = std::make_shared<CAny>(Int(n))};
    };
    const auto column = [&](const wchar_t* pszItem) {
        return ExpressionSpec{.eOperator = OPEXP_ITEM, .item = pszItem, .position = Span(text, pszItem)};
    };
    const ExpressionSpec where{
        .eOperator = 2,
        .position = Span(text, text),
        .operands = {ExpressionSpec{.eOperator = OPEXP_EQUAL, .position = Span(text, L"v = 3"),
                                    .operands = {column(L"v"), number(L"3", 3)}},
                     ExpressionSpec{.eOperator = OPEXP_SUPERIOR, .position = Span(text, L"id > 10"),
                                    .operands = {column(L"id"), number(L"10", 10)}}}};
    // The filter keeps the host's condition: it lives as long as the data access.
    m_condition = std::make_unique<StandinParsedQuery>(vxstandin::ParsedQuerySpec{.text = text, .where = where});
    StandinParsedQuery& condition = *m_condition;
    wchar_t szItem[255] = L"untouched";
    ASSERT_EQ(1, m_pclAccess->bHFiltre(&condition, szItem)) << m_pclError->pszGetError();
    EXPECT_STREQ(L"id", szItem) << "a unique item serves at once";
    EXPECT_EQ(Expected("WHERE v = 3 AND id > 10 ORDER BY id"), Browse(szItem));
    EXPECT_EQ(Expected("ORDER BY v, id"), Browse(L"v")) << "the condition is id's filter only";
}

// On a query sent as written the search runs on the table cache that the
// query's first read fills: the found state is judged on each row read.
// Equal values keep the query's own order (here id descending).
TEST_F(DataAccessSearch, ASearchOnAQuerySentAsWritten)
{
    CNADataAccess* pclQuery = RunWritten(L"SELECT id, v, w FROM s WHERE id > 10 ORDER BY id DESC", L"QS");
    ASSERT_NE(nullptr, pclQuery);
    m_pclAccess = pclQuery;
    for (int bForward : {1, 0}) {
        SCOPED_TRACE(bForward);
        ASSERT_EQ(1, Search(L"v", L"v", Int(3), 1, bForward)) << m_pclError->pszGetError();
        ASSERT_NE(nullptr, pclQuery->pclGetTableCacheNoRef());
        std::vector<std::string> expected =
            Expected(bForward ? "WHERE v = 3 AND id > 10 ORDER BY id DESC" : "WHERE v = 3 AND id > 10 ORDER BY id");
        expected.push_back(bForward ? "then 25" : "then 16");
        EXPECT_EQ(expected, ReadFound(L"v", bForward ? NADirection::kNext : NADirection::kPrevious));
    }
}

}  // namespace

namespace {

// A YEAR, a TIME, a VARBINARY and a FLOAT, each searched as the host gives its
// values (texts), on the table (the server's WHERE) and on a query sent as
// written (held whole, searched in memory): the rows found are those of
// the server's own comparison, in the item's order, and the read after
// them is the row that follows them there.
TEST_F(DataAccessSearch, SearchesOnYearTimeBinaryAndFloatFindTheServersRows)
{
    CNADataAccess* pclTable =
        OpenTable("k", "CREATE TABLE k (id INT PRIMARY KEY, y YEAR, tm TIME(3), vb VARBINARY(6), f FLOAT, "
                       "u VARCHAR(8) CHARACTER SET utf32 COLLATE utf32_bin, "
                       "u16 VARCHAR(8) CHARACTER SET utf16 COLLATE utf16_bin, "
                       "KEY ky (y), KEY kt (tm), KEY kvb (vb), KEY kf (f), KEY ku (u), KEY ku16 (u16))");
    ASSERT_NE(nullptr, pclTable);
    // u and u16 hold characters past the BMP (an emoji).
    ASSERT_TRUE(m_client.bExecute(
        "INSERT INTO k VALUES (1, 1901, '10:00:00', X'41', 1.1, 'A', '\xF0\x9F\x98\x80'), (2, 2155, "
        "'10:00:00.5', X'4100', 3.14159, '\xF0\x9F\x98\x80', 'b'), (3, 0, '23:59:59.999', X'', -2.25, 'b', ''), "
        "(4, 2000, '00:00:00', X'00', 0.1, '', 'it''s'), (5, NULL, NULL, NULL, NULL, NULL, NULL), (6, 1999, "
        "'10:59:59.999', X'C3A9', 1.1, 'a\xF0\x9F\x98\x80', 'A'), (7, 2001, '11:00:00', X'41', 100000, "
        "'it''s', NULL), (8, 1902, '12:00:00', X'E9', 7, '\xF0\x9F\x98\x80x', 'a\xF0\x9F\x98\x80')"))
        << m_client.sError();
    // Rows of NULLs: the server reads the few rows of u and u16 through
    // their index.
    ASSERT_TRUE(m_client.bExecute("INSERT INTO k (id) SELECT seq FROM seq_9_to_40")) << m_client.sError();
    struct Case
    {
        const wchar_t* pszItem;
        const char* pszValue;
        int bExact;
        const char* pszWhere;  // the server's rows
        bool bInMemory;        // also on the query held whole
        bool bOnTable = true;
    };
    const Case cases[] = {
        {L"y", "1901", 1, "y = 1901", true},
        {L"y", "2155", 1, "y = 2155", true},
        {L"y", "0000", 1, "y = 0", true},
        {L"y", "19", 0, "y LIKE '19%'", false},
        {L"y", "2", 0, "y LIKE '2%'", false},
        {L"tm", "100000", 1, "tm = '10:00:00'", true},
        {L"tm", "100000500", 1, "tm = '10:00:00.5'", true},
        {L"tm", "10", 0, "tm >= '10:00:00' AND tm < '11:00:00'", false},
        {L"tm", "105", 0, "tm >= '10:50:00' AND tm < '11:00:00'", false},
        {L"vb", "A", 1, "vb = 'A'", true},
        // A FLOAT is found by the FLOAT the value is stored as: the server's
        // own f = 1.1 compares it with the double 1.1 and finds none.
        {L"f", "1.1", 1, "f = CAST(1.1 AS FLOAT)", true},
        {L"f", "3.14159", 1, "f = CAST(3.14159 AS FLOAT)", true},
        {L"f", "-2.25", 1, "f = -2.25", true},
        // A text in a binary item is its bytes in code page 1252, as the
        // item takes it (its UTF-8 bytes are another row).
        {L"vb", "\xC3\xA9", 1, "vb = X'E9'", true},
        // A generic search for the empty text finds every text that is not
        // NULL; the server's LIKE '%' through the index of a utf32 or utf16
        // column misses the characters past the BMP.
        {L"u", "", 0, "u IS NOT NULL", true},
        {L"u16", "", 0, "u16 IS NOT NULL", true},
    };
    const auto ids = [&](const std::string& sSql) {
        std::vector<std::string> out;
        auto rows = m_client.Query(sSql);
        EXPECT_TRUE(rows.has_value()) << m_client.sError();
        for (const auto& row : rows.value_or(vxtest::RawRows{}))
            out.push_back(row[0].value_or("(null)"));
        return out;
    };
    CNADataAccess* pclQuery = RunWritten(L"SELECT id, y, tm, vb, f, u, u16 FROM k ORDER BY id", L"QK");
    ASSERT_NE(nullptr, pclQuery);
    for (const Case& c : cases) {
        const std::string sItem = Utf8(c.pszItem);
        SCOPED_TRACE(sItem + " " + c.pszValue + (c.bExact ? " exact" : " generic"));
        const std::vector<std::string> order = ids("SELECT id FROM k ORDER BY " + sItem + ", id");
        std::vector<std::string> expected = ids("SELECT id FROM k WHERE " + std::string(c.pszWhere) + " ORDER BY " +
                                                sItem + ", id");
        ASSERT_FALSE(expected.empty());
        const auto last = std::find(order.begin(), order.end(), expected.back());
        expected.push_back("then " + (last + 1 == order.end() ? std::string(kOut) : *(last + 1)));
        for (CNADataAccess* pclAccess : {pclTable, pclQuery}) {
            if (pclAccess == pclQuery ? !c.bInMemory : !c.bOnTable)
                continue;
            SCOPED_TRACE(pclAccess == pclTable ? "the table" : "in memory");
            m_pclAccess = pclAccess;
            m_pclError->Reset();
            // The host's texts are wide.
            CAny value;
            value.__SetType(ZLTYPE_PSTRW, 0);
            (void)value.Objet().SetValue(FromUtf8(c.pszValue).c_str());
            value.ClearFlags();
            ASSERT_EQ(1, Search(c.pszItem, c.pszItem, value, c.bExact, 1)) << m_pclError->pszGetError();
            EXPECT_EQ(expected, ReadFound(c.pszItem, NADirection::kNext));
        }
    }
}

// A TIME beyond a day, or negative, is no time of day: a search of the
// hour 10 never finds 100:00:00 (whose digits begin as those of 10:00:00
// do) nor -10:00:00, and the read after the rows found is the next time.
TEST_F(DataAccessSearch, ATimeSearchNeverFindsATimeBeyondADay)
{
    m_pclAccess = OpenTable("kt", "CREATE TABLE kt (id INT PRIMARY KEY, tm TIME, KEY kt (tm))");
    ASSERT_NE(nullptr, m_pclAccess);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO kt VALUES (1, '10:00:00'), (2, '100:00:00'), (3, '-10:00:00'), "
                                  "(4, '11:00:00'), (5, '10:30:00')"))
        << m_client.sError();
    struct Case
    {
        const wchar_t* pszValue;
        int bExact;
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {L"100000000", 1, {"1", "then 5"}},
        {L"10", 0, {"1", "5", "then 4"}},
        {L"1000", 0, {"1", "then 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.pszValue));
        CAny value;
        value.__SetType(ZLTYPE_PSTRW, 0);
        (void)value.Objet().SetValue(c.pszValue);
        value.ClearFlags();
        m_pclError->Reset();
        ASSERT_EQ(1, Search(L"tm", L"tm", value, c.bExact, 1)) << m_pclError->pszGetError();
        EXPECT_EQ(c.read, ReadFound(L"tm", NADirection::kNext));
    }
}

// An ENUM and a SET are sorted by their members' numbers: the read after a
// search's rows is the next member's row there, not the next text ('' is
// the last member here, after 'zz'), on the table and in memory.
TEST_F(DataAccessSearch, EnumAndSetSearchesGoOnInTheMembersOrder)
{
    CNADataAccess* pclTable = OpenTable("ke", "CREATE TABLE ke (id INT PRIMARY KEY, e ENUM('x','y','zz',''), "
                                              "s SET('p','q','r'), KEY ke (e), KEY ks (s))");
    ASSERT_NE(nullptr, pclTable);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO ke VALUES (1, 'x', 'q'), (2, 'y', 'p,q'), (3, '', ''), "
                                  "(4, 'zz', 'r'), (5, NULL, NULL), (6, 'x', 'p')"))
        << m_client.sError();
    CNADataAccess* pclQuery = RunWritten(L"SELECT id, e, s FROM ke ORDER BY id", L"QE");
    ASSERT_NE(nullptr, pclQuery);
    struct Case
    {
        const wchar_t* pszItem;
        const char* pszValue;
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {L"e", "zz", {"4", "then 3"}},
        {L"e", "", {"3", "then out"}},
        {L"e", "X", {"1", "6", "then 2"}},
        // q (2) sorts before p,q (3): by the members' bits.
        {L"s", "q", {"1", "then 2"}},
        {L"s", "p,q", {"2", "then 4"}},
    };
    for (CNADataAccess* pclAccess : {pclTable, pclQuery}) {
        SCOPED_TRACE(pclAccess == pclTable ? "the table" : "in memory");
        m_pclAccess = pclAccess;
        for (const Case& c : cases) {
            SCOPED_TRACE(Utf8(c.pszItem) + " '" + c.pszValue + "'");
            m_pclError->Reset();
            ASSERT_EQ(1, Search(c.pszItem, c.pszItem, Text(c.pszValue), 1, 1)) << m_pclError->pszGetError();
            EXPECT_EQ(c.read, ReadFound(c.pszItem, NADirection::kNext));
        }
    }
}

// A filter on an ENUM takes the rows between its bounds in the members'
// order, the key's own: '' is the last member here, so '' to 'zz' holds no
// row and '' alone as the lower bound only its own, through a plain key and
// a primary one, and a search inside the filter finds only what both take.
TEST_F(DataAccessSearch, EnumFiltersGoByTheMembersOrder)
{
    CNADataAccess* pclPlain = OpenTable("fe", "CREATE TABLE fe (id INT PRIMARY KEY, e ENUM('x','y','zz',''), "
                                              "KEY ke (e))");
    ASSERT_NE(nullptr, pclPlain);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO fe VALUES (1, 'x'), (2, 'y'), (3, ''), (4, 'zz'), (5, NULL), "
                                  "(6, 'x')"))
        << m_client.sError();
    CNADataAccess* pclPrimary =
        OpenTable("fk", "CREATE TABLE fk (id INT NOT NULL, e ENUM('x','y','zz','') NOT NULL, PRIMARY KEY (e))");
    ASSERT_NE(nullptr, pclPrimary);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO fk VALUES (1, 'x'), (2, 'y'), (3, ''), (4, 'zz')"))
        << m_client.sError();
    const CAny empty = Text("");
    const CAny y = Text("y");
    const CAny zz = Text("zz");
    struct Case
    {
        const char* pszName;
        const CAny* pclMin;
        const CAny* pclMax;
        std::vector<std::string> plain;
        std::vector<std::string> primary;
    };
    const Case cases[] = {
        {"'' to 'zz'", &empty, &zz, {}, {}},
        {"'' to 'y'", &empty, &y, {}, {}},
        {"'' and on", &empty, nullptr, {"3"}, {"3"}},
        {"'y' to ''", &y, &empty, {"2", "4", "3"}, {"2", "4", "3"}},
        {"up to ''", nullptr, &empty, {"1", "6", "2", "4", "3"}, {"1", "2", "4", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        for (CNADataAccess* pclAccess : {pclPlain, pclPrimary}) {
            SCOPED_TRACE(pclAccess == pclPlain ? "a plain key" : "the primary key");
            m_pclAccess = pclAccess;
            m_pclError->Reset();
            ASSERT_EQ(1, m_pclAccess->bHFiltre(L"e", c.pclMin, 1, c.pclMax, 1, nullptr)) << m_pclError->pszGetError();
            const std::vector<std::string>& expected = pclAccess == pclPlain ? c.plain : c.primary;
            EXPECT_EQ(expected, Browse(L"e"));
            EXPECT_EQ(std::vector<std::string>(expected.rbegin(), expected.rend()), Browse(L"e", true));
        }
    }
    // 'x' searched inside the filter from '' on: the filter holds no 'x'.
    m_pclAccess = pclPlain;
    ASSERT_EQ(1, m_pclAccess->bHFiltre(L"e", &empty, 1, nullptr, 0, nullptr)) << m_pclError->pszGetError();
    ASSERT_EQ(1, Search(L"e", L"e", Text("x"), 1, 1)) << m_pclError->pszGetError();
    EXPECT_FALSE(bFound(L"e"));
}

// A NULL searched finds the NULL rows (IS NULL), never 0 nor the empty
// value, on the table and in memory, and the read after them is the first
// value.
TEST_F(DataAccessSearch, ANullSearchFindsTheNullRows)
{
    CNADataAccess* pclTable = OpenTable("kn", "CREATE TABLE kn (id INT PRIMARY KEY, n INT, b VARBINARY(4), "
                                              "w VARCHAR(4), KEY kn (n), KEY kb (b), KEY kw (w))");
    ASSERT_NE(nullptr, pclTable);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO kn VALUES (1, NULL, NULL, NULL), (2, 0, X'', ''), "
                                  "(3, NULL, NULL, NULL), (4, 5, X'00', 'a')"))
        << m_client.sError();
    CNADataAccess* pclQuery = RunWritten(L"SELECT id, n, b, w FROM kn ORDER BY id", L"QN");
    ASSERT_NE(nullptr, pclQuery);
    CAny null;
    null.SetNull();
    for (CNADataAccess* pclAccess : {pclTable, pclQuery}) {
        SCOPED_TRACE(pclAccess == pclTable ? "the table" : "in memory");
        m_pclAccess = pclAccess;
        for (const wchar_t* pszItem : {L"n", L"b", L"w"}) {
            SCOPED_TRACE(Utf8(pszItem));
            m_pclError->Reset();
            ASSERT_EQ(1, Search(pszItem, pszItem, null, 1, 1)) << m_pclError->pszGetError();
            EXPECT_EQ((std::vector<std::string>{"1", "3", "then 2"}), ReadFound(pszItem, NADirection::kNext));
            ASSERT_EQ(1, Search(pszItem, pszItem, null, 1, 0)) << m_pclError->pszGetError();
            EXPECT_EQ((std::vector<std::string>{"3", "1", "then out"}), ReadFound(pszItem, NADirection::kPrevious));
            // The empty value is a value, not NULL.
            CAny empty = Text("");
            if (std::wstring(pszItem) != L"n") {
                ASSERT_EQ(1, Search(pszItem, pszItem, empty, 1, 1)) << m_pclError->pszGetError();
                EXPECT_EQ((std::vector<std::string>{"2", "then 4"}), ReadFound(pszItem, NADirection::kNext));
            }
        }
    }
}

// A TIME that keeps more than milliseconds is found by the time its item
// shows: 10:00:00.000001 is read as 10:00:00.000, and a search of that
// finds it, on the table as in memory, both ways.
TEST_F(DataAccessSearch, ATimePastMillisecondsIsFoundByWhatItsItemShows)
{
    CNADataAccess* pclTable =
        OpenTable("k6", "CREATE TABLE k6 (id INT PRIMARY KEY, tm TIME(6), KEY kt (tm))");
    ASSERT_NE(nullptr, pclTable);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO k6 VALUES (1, '10:00:00.000001'), (2, '10:00:00'), "
                                  "(3, '10:00:00.001'), (4, '09:59:59.9999'), (5, '10:00:00.000999')"))
        << m_client.sError();
    CNADataAccess* pclQuery = RunWritten(L"SELECT id, tm FROM k6 ORDER BY tm, id", L"Q6");
    ASSERT_NE(nullptr, pclQuery);
    CAny value;
    value.__SetType(ZLTYPE_PSTRW, 0);
    (void)value.Objet().SetValue(L"100000000");
    value.ClearFlags();
    for (CNADataAccess* pclAccess : {pclTable, pclQuery}) {
        SCOPED_TRACE(pclAccess == pclTable ? "the table" : "in memory");
        m_pclAccess = pclAccess;
        m_pclError->Reset();
        ASSERT_EQ(1, Search(L"tm", L"tm", value, 1, 1)) << m_pclError->pszGetError();
        EXPECT_EQ((std::vector<std::string>{"2", "1", "5", "then 3"}), ReadFound(L"tm", NADirection::kNext));
        ASSERT_EQ(1, Search(L"tm", L"tm", value, 1, 0)) << m_pclError->pszGetError();
        EXPECT_EQ((std::vector<std::string>{"5", "1", "2", "then 4"}), ReadFound(L"tm", NADirection::kPrevious));
    }
}

}  // namespace

namespace {

// A zero date of a DATE that takes no NULL is what the server's IS NULL
// finds there (the item reads it as the date 00000000): a search for NULL
// finds those rows, on the table and in memory (the query's result says its
// column takes no NULL), both ways, and the read after them is the first
// date that follows, not the first zero date again.
TEST_F(DataAccessSearch, ANullSearchOnADateWithoutNullFindsItsZeroDates)
{
    ASSERT_TRUE(m_client.bExecute("SET SESSION sql_mode = ''")) << m_client.sError();
    CNADataAccess* pclTable = OpenTable("kz", "CREATE TABLE kz (id INT PRIMARY KEY, d DATE NOT NULL, KEY kd (d))");
    ASSERT_NE(nullptr, pclTable);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO kz VALUES (1, 0), (2, '2020-01-01'), (3, 0), (4, '1999-12-31')"))
        << m_client.sError();
    ASSERT_EQ((std::vector<std::string>{"1", "3"}), Ids("SELECT id FROM kz WHERE d IS NULL ORDER BY id"));
    CNADataAccess* pclQuery = RunWritten(L"SELECT id, d FROM kz ORDER BY id", L"QZ");
    ASSERT_NE(nullptr, pclQuery);
    CAny null;
    null.SetNull();
    for (CNADataAccess* pclAccess : {pclTable, pclQuery}) {
        SCOPED_TRACE(pclAccess == pclTable ? "the table" : "in memory");
        m_pclAccess = pclAccess;
        m_pclError->Reset();
        ASSERT_EQ(1, Search(L"d", L"d", null, 1, 1)) << m_pclError->pszGetError();
        EXPECT_EQ((std::vector<std::string>{"1", "3", "then 4"}), ReadFound(L"d", NADirection::kNext));
        ASSERT_EQ(1, Search(L"d", L"d", null, 1, 0)) << m_pclError->pszGetError();
        EXPECT_EQ((std::vector<std::string>{"3", "1", "then out"}), ReadFound(L"d", NADirection::kPrevious));
    }
}

// A time or a date-time searched with more fraction digits than its column
// keeps is taken as a write would store it: cut (10:00:00.5 finds the
// TIME(0) holding 10:00:00), or rounded under TIME_ROUND_FRACTIONAL
// (10:00:01); on the table and in memory alike, and the read after the rows
// found is the next value. (The server's own = with the literal finds those
// rows only where its plan reads them by the column's index.)
TEST_F(DataAccessSearch, AFractionPastTheColumnsIsSearchedAsTheColumnStoresIt)
{
    constexpr unsigned kAsWritten = 4;
    CNADataAccess* pclTable = OpenTable("kf", "CREATE TABLE kf (id INT PRIMARY KEY, t0 TIME(0), d1 DATETIME(1), "
                                              "s2 TIMESTAMP(2) NULL, KEY kt (t0), KEY kd (d1), KEY ks (s2))");
    ASSERT_NE(nullptr, pclTable);
    ASSERT_TRUE(m_client.bExecute(
        "INSERT INTO kf VALUES (1, '10:00:00', '2020-01-01 10:00:00.1', '2020-01-01 10:00:00.12'), "
        "(2, '10:00:01', '2020-01-01 10:00:00.2', '2020-01-01 10:00:00.13'), (3, '09:59:59', "
        "'2020-01-01 10:00:00', '2020-01-01 10:00:00'), (4, '10:00:00', '2020-01-01 10:00:00.1', "
        "'2020-01-01 10:00:00.12')"))
        << m_client.sError();
    m_condition = std::make_unique<StandinParsedQuery>(
        vxstandin::ParsedQuerySpec{.text = L"SELECT id, t0, d1, s2 FROM kf ORDER BY id"});
    CNADataAccess* pclQuery = Driver()->pclAllocDataAccess(nullptr, m_pclConnection, m_pclError);
    REF_AddRef(pclQuery);
    m_accesses.push_back(pclQuery);
    struct Case
    {
        const wchar_t* pszItem;
        const wchar_t* pszValue;
        const char* pszStored;  // the value as the column stores it
    };
    const Case cases[] = {
        {L"t0", L"100000500", "CAST('10:00:00.5' AS TIME(0))"},
        {L"t0", L"100000499", "CAST('10:00:00.499' AS TIME(0))"},
        {L"d1", L"20200101100000123", "CAST('2020-01-01 10:00:00.123' AS DATETIME(1))"},
        {L"d1", L"20200101100000150", "CAST('2020-01-01 10:00:00.150' AS DATETIME(1))"},
        {L"s2", L"20200101100000125", "CAST('2020-01-01 10:00:00.125' AS DATETIME(2))"},
    };
    for (const char* pszMode : {"", "TIME_ROUND_FRACTIONAL"}) {
        SCOPED_TRACE(std::string("sql_mode '") + pszMode + "'");
        const std::string sMode = std::string("SET SESSION sql_mode = '") + pszMode + "'";
        ASSERT_TRUE(m_client.bExecute(sMode)) << m_client.sError();
        ASSERT_EQ(1, m_pclConnection->bExecuteQueryNoResult(m_pclError, FromUtf8(sMode).c_str()))
            << m_pclError->pszGetError();
        int bHasResult = 0;
        ASSERT_EQ(1, pclQuery->bExecuteQuery(&bHasResult, L"QF", m_condition.get(), kAsWritten, nullptr))
            << m_pclError->pszGetError();
        for (const Case& c : cases) {
            const std::string sItem = Utf8(c.pszItem);
            SCOPED_TRACE(sItem + " " + Utf8(c.pszValue));
            const std::vector<std::string> order = Ids("SELECT id FROM kf ORDER BY " + sItem + ", id");
            std::vector<std::string> expected =
                Ids("SELECT id FROM kf WHERE " + sItem + " = " + c.pszStored + " ORDER BY " + sItem + ", id");
            ASSERT_FALSE(expected.empty());
            const auto last = std::find(order.begin(), order.end(), expected.back());
            expected.push_back("then " + (last + 1 == order.end() ? std::string(kOut) : *(last + 1)));
            for (CNADataAccess* pclAccess : {pclTable, pclQuery}) {
                SCOPED_TRACE(pclAccess == pclTable ? "the table" : "in memory");
                m_pclAccess = pclAccess;
                m_pclError->Reset();
                CAny value;
                value.__SetType(ZLTYPE_PSTRW, 0);
                (void)value.Objet().SetValue(c.pszValue);
                value.ClearFlags();
                ASSERT_EQ(1, Search(c.pszItem, c.pszItem, value, 1, 1)) << m_pclError->pszGetError();
                EXPECT_EQ(expected, ReadFound(c.pszItem, NADirection::kNext));
            }
        }
    }
}

}  // namespace
