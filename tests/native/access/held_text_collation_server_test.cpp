// A text column of a collation the driver holds no table of (the UCA ones of
// ucs2, utf16, utf32 and utf8mb4) and of one it weighs itself, held whole in
// memory (a query whose user variable keeps it off the server's blocks, and
// a query sent as written) and browsed both ways, searched and filtered by
// the host, on a Unicode connection and on one without "VX Unicode
// Support", whose 8-bit item holds '?' for a character code page 1252
// lacks: the rows come in the server's order of the text the host holds,
// by the server's own weights ('?' before '%' in the UCA collations, where
// code points put it after), and a search finds the server's rows. A filter
// by another item, ended before the browse, leaves the result's description
// gone with its rows: the collation is still the column's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "native/driver/wide_text_value.h"
#include "tests/native/access/record_steps_fixture.h"

namespace {

using vxtest::FromUtf8;

class HeldTextCollation : public vxtest::RecordSteps
{
protected:
    std::vector<std::string> SortedIds(std::vector<std::string> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(HeldTextCollation, AHeldTextOrdersAndIsFoundByTheServersWeightsWithOrWithoutUnicode)
{
    const struct
    {
        const char* pszCharset;
        const char* pszCollation;
    } kCollations[] = {
        {"ucs2", "ucs2_unicode_ci"},       {"utf16", "utf16_unicode_520_ci"}, {"utf32", "utf32_unicode_ci"},
        {"utf8mb4", "utf8mb4_unicode_520_ci"}, {"utf8mb4", "utf8mb4_unicode_ci"},
    };
    // '漢' reaches a connection without Unicode as '?'; "it's" and '-' weigh
    // apart from their code points too.
    const char* const kRows[] = {"%", "漢", "?", "a", "B", "-", "it's", "ab"};
    const struct
    {
        const wchar_t* pszQuery;
        vxtest::RecordRoad road;
    } kQueries[] = {
        {L"SELECT id, s, (@n:=IFNULL(@n,0)+1) AS rn FROM <t>", {33, 0}},
        {L"SELECT id, s FROM <t>", {16, 4}},
    };
    unsigned long dwContext = 0;
    for (size_t i = 0; i < std::size(kCollations); ++i) {
        const auto& c = kCollations[i];
        const std::string sTable = "htc" + std::to_string(i);
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " (id INT NOT NULL, s VARCHAR(8) CHARACTER SET " +
                                      c.pszCharset + " COLLATE " + c.pszCollation + " NOT NULL, PRIMARY KEY (s), KEY (id))"))
            << m_client.sError();
        for (size_t n = 0; n < std::size(kRows); ++n)
            ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES (" + std::to_string(n + 1) +
                                          ", _utf8mb4 " + vxtest::HexLiteral(kRows[n]) + ")"))
                << m_client.sError();
        for (const bool bUnicode : {true, false}) {
            // The text the host's item holds, as the server orders it.
            const std::string sHeld = bUnicode ? std::string("s")
                                               : std::string("CONVERT(CONVERT(s USING latin1) USING ") + c.pszCharset +
                                                     ") COLLATE " + c.pszCollation;
            std::map<std::string, int> rank;
            const auto rows = m_client.Query("SELECT id, DENSE_RANK() OVER (ORDER BY " + sHeld + ") FROM " + sTable);
            ASSERT_TRUE(rows.has_value()) << m_client.sError();
            for (const auto& row : *rows)
                rank[row[0].value_or("")] = std::stoi(row[1].value_or("0"));
            for (const auto& q : kQueries) {
                SCOPED_TRACE(std::string(c.pszCollation) + (bUnicode ? ", Unicode: " : ", without Unicode: ") +
                             vxtest::ToUtf8(q.pszQuery) + " mode " + std::to_string(q.road.nMode));
                StandinContext& context = Context(4, ++dwContext);
                INATable* piQuery =
                    Open(sTable, q.pszQuery, q.road, context, bUnicode ? L"VX Cache Size=2" : L"VX Unicode Support=0;VX Cache Size=2");
                ASSERT_NE(nullptr, piQuery);
                // A filter by another item first, then none.
                if (q.road.nMode != 4) {
                    CAny from, to;
                    ASSERT_TRUE(NA_bSetWideText(&from, ZLTYPE_DSTRW, L"14"));
                    ASSERT_TRUE(NA_bSetWideText(&to, ZLTYPE_DSTRW, L"12"));
                    ASSERT_EQ(1, piQuery->bHFiltre(&context, L"id", &from, 1, &to, 1, nullptr))
                        << ErrorOf(piQuery, context);
                    EXPECT_EQ(std::vector<std::string>{}, HostLoop(piQuery, context, L"id", true));
                    ASSERT_EQ(1, piQuery->bHDesactiveFiltre(&context, L"id", 0)) << ErrorOf(piQuery, context);
                }
                for (const bool bForward : {true, false}) {
                    const std::vector<std::string> ids = HostLoop(piQuery, context, L"s", bForward);
                    EXPECT_EQ(rank.size(), ids.size()) << (bForward ? "forwards" : "backwards");
                    for (size_t n = 1; n < ids.size(); ++n) {
                        const int nBefore = rank[ids[n - 1]];
                        const int nAfter = rank[ids[n]];
                        EXPECT_TRUE(bForward ? nBefore <= nAfter : nBefore >= nAfter)
                            << (bForward ? "forwards: " : "backwards: ") << ids[n - 1] << " before " << ids[n];
                    }
                }
                for (const char* pszSearched : {"?", "%", "A"}) {
                    SCOPED_TRACE(pszSearched);
                    const std::vector<std::string> expected = SortedIds(ServerFirstColumn(
                        "SELECT id FROM " + sTable + " WHERE " + sHeld + " = _utf8mb4 " + vxtest::HexLiteral(pszSearched)));
                    CAny value;
                    ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, FromUtf8(pszSearched).c_str()));
                    EXPECT_EQ(expected, SortedIds(HostLoop(piQuery, context, L"s", true, &value, 1)));
                    // A query sent as written takes no filter.
                    if (q.road.nMode == 4)
                        continue;
                    ASSERT_EQ(1, piQuery->bHFiltre(&context, L"s", &value, 1, &value, 1, nullptr))
                        << ErrorOf(piQuery, context);
                    EXPECT_EQ(expected, SortedIds(HostLoop(piQuery, context, L"s", true)));
                    ASSERT_EQ(1, piQuery->bHDesactiveFiltre(&context, L"s", 0)) << ErrorOf(piQuery, context);
                }
                ASSERT_EQ(1, piQuery->bHFerme(&context)) << ErrorOf(piQuery, context);
            }
        }
    }
}

}  // namespace
