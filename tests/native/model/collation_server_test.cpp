// The collations the driver orders texts held in memory by, against the run's
// private server: every character's weights as the server's WEIGHT_STRING()
// gives them, in each collation known (every character of the Basic
// Multilingual Plane and some beyond, every byte for latin1, and the search
// characters U+0080 to U+009F as the server converts them to latin1); then texts of
// case, accents, blanks, tabs, expansions, ignored characters and characters
// past the plane, sorted and compared (=, <, LIKE a prefix) by the driver and
// by the server's ORDER BY and WHERE; and the collation a name that is not
// known stands for. Then every collation of the server, in every character
// set it applies to, held in memory as the result of a query sent as
// written: a column of each, browsed by the host both ways and searched
// (exact and generic), against the server's ORDER BY, = and LIKE.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/text/utf8_convert.h"
#include "native/model/collation.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/support/raw_client.h"

namespace {

std::string Utf8(const std::wstring& s)
{
    std::string out(4 * s.size() + 1, '\0');
    out.resize(static_cast<size_t>(WideToUTF8(out.data(), static_cast<int>(out.size()), s.c_str())));
    return out;
}

std::string Hex(const uint32_t* pn, int n, unsigned nBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (int k = 0; k < n; ++k) {
        for (int b = static_cast<int>(nBytes) - 1; b >= 0; --b) {
            const unsigned char c = static_cast<unsigned char>(pn[k] >> (8 * b));
            s += kDigits[c >> 4];
            s += kDigits[c & 15];
        }
    }
    return s;
}

// The character set of a collation's name.
std::string Charset(const CNACollation& collation)
{
    const std::string s = Utf8(collation.pszGetName());
    return s.substr(0, s.find('_'));
}

const char* const kKnown[] = {"utf8mb4_general_ci", "utf8mb3_general_ci", "utf8mb4_general_nopad_ci",
                              "utf8mb3_general_nopad_ci", "utf8mb4_unicode_ci", "utf8mb3_unicode_ci",
                              "utf8mb4_unicode_nopad_ci", "utf8mb3_unicode_nopad_ci", "utf8mb4_bin", "utf8mb3_bin",
                              "utf8mb4_nopad_bin", "utf8mb3_nopad_bin", "latin1_swedish_ci",
                              "latin1_swedish_nopad_ci", "latin1_bin", "latin1_nopad_bin"};

const CNACollation& Known(const char* pszName)
{
    const std::wstring name(pszName, pszName + std::char_traits<char>::length(pszName));
    const CNACollation* pclCollation = CNACollation::s_pclByName(name.c_str());
    EXPECT_NE(nullptr, pclCollation) << pszName;
    return pclCollation != nullptr ? *pclCollation : *CNACollation::s_pclDefault();
}

class Collations : public ::testing::Test
{
protected:
    void SetUp() override { m_client = vxtest::ConnectAsTestUser(); }
    vxtest::RawClient m_client;
};

TEST_F(Collations, EveryCharacterWeighsAsTheServerSays)
{
    for (const char* pszName : kKnown) {
        SCOPED_TRACE(pszName);
        const CNACollation& collation = Known(pszName);
        const std::string sSet = Charset(collation);
        EXPECT_EQ(pszName, Utf8(collation.pszGetName()));
        std::string sQuery;
        if (sSet == "latin1")
            sQuery = "SELECT seq, HEX(WEIGHT_STRING(CHAR(seq USING latin1) COLLATE " + std::string(pszName) +
                     ")) FROM seq_0_to_255";
        else
            sQuery = "SELECT seq, HEX(WEIGHT_STRING(CONVERT(CHAR(seq USING utf32) USING " + sSet + ") COLLATE " +
                     pszName + ")) FROM seq_0_to_65535 WHERE seq < 55296 OR seq > 57343" +
                     (sSet == "utf8mb4" ? " UNION ALL SELECT seq, HEX(WEIGHT_STRING(CONVERT(CHAR(seq USING utf32) "
                                          "USING utf8mb4) COLLATE " + std::string(pszName) +
                                              ")) FROM seq_65536_to_1114111_step_4099"
                                        : "");
        const auto rows = m_client.Query(sQuery);
        ASSERT_TRUE(rows.has_value()) << m_client.sError();
        int nWrong = 0;
        for (const vxtest::RawRow& row : *rows) {
            const uint32_t nSeq = static_cast<uint32_t>(std::stoul(row[0].value_or("0")));
            // A latin1 text reaches the driver as the code page 1252
            // characters of its bytes.
            static const wchar_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                              0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
            const uint32_t nChar = sSet == "latin1" && nSeq >= 0x80 && nSeq < 0xA0 ? kHigh[nSeq - 0x80] : nSeq;
            uint32_t anWeights[CNACollation::kMaxCharWeights];
            const int n = collation.nCharWeights(nChar, anWeights);
            const std::string sMine = Hex(anWeights, n, collation.nWeightBytes());
            if (sMine != row[1].value_or("(null)") && ++nWrong <= 5)
                ADD_FAILURE() << "U+" << std::hex << nSeq << ": server " << row[1].value_or("(null)") << ", driver "
                              << sMine;
        }
        EXPECT_EQ(0, nWrong);
    }
}

// A search character U+0080 to U+009F (a host's value, which the server
// converts to latin1 before it compares) weighs as the server's conversion
// makes it: '?', but for the five characters code page 1252 leaves
// undefined, which come as their bytes. The server's conversion and weight
// of each, against the driver's weight, in every latin1 collation known.
TEST_F(Collations, ASearchCharacterU0080ToU009FWeighsAsTheServerConvertsIt)
{
    int nCollations = 0;
    for (const char* pszName : kKnown) {
        const CNACollation& collation = Known(pszName);
        if (Charset(collation) != "latin1")
            continue;
        SCOPED_TRACE(pszName);
        ++nCollations;
        const auto rows = m_client.Query(
            "SELECT seq, HEX(CONVERT(CHAR(seq USING utf32) USING latin1)), "
            "HEX(WEIGHT_STRING(CONVERT(CHAR(seq USING utf32) USING latin1) COLLATE " +
            std::string(pszName) + ")) FROM seq_128_to_159");
        ASSERT_TRUE(rows.has_value()) << m_client.sError();
        ASSERT_EQ(32u, rows->size());
        int nAsBytes = 0;
        for (const vxtest::RawRow& row : *rows) {
            const uint32_t nChar = static_cast<uint32_t>(std::stoul(row[0].value_or("0")));
            if (row[1].value_or("") != "3F")
                ++nAsBytes;
            uint32_t anWeights[CNACollation::kMaxCharWeights];
            const int n = collation.nCharWeights(nChar, anWeights);
            EXPECT_EQ(row[2].value_or("(null)"), Hex(anWeights, n, collation.nWeightBytes()))
                << "U+" << std::hex << nChar << " the server converts to " << row[1].value_or("(null)");
        }
        EXPECT_EQ(5, nAsBytes);
    }
    EXPECT_EQ(4, nCollations);
}

// Random texts of the characters that differ between collations, sorted
// by the driver and by the server; ties are the server's equal texts. Then
// each pair's = and < and LIKE of each text's prefixes.
TEST_F(Collations, TextsSortAndCompareAsTheServerDoes)
{
    const std::wstring kPieces[] = {L"a",      L"A",      L"\u00E1", L"\u00C4", L"b",      L"e",  L"\u00E9",
                                    L"\u00C9", L"s",      L"S",      L"\u00DF", L"ss",     L" ",  L"\t",
                                    L"z",      L"\u00E6", L"ae",     L"\u00F8", L"\u00FC", L"y",  L"\u0001",
                                    L"\u00A0", L"\u20AC", L"1",      L"\u0410", L"\u4E2D", L"-",  L"\U0001F600", L"\U0001F601"};
    std::mt19937 random(20240501);
    std::vector<std::wstring> texts = {L"", L" ", L"a", L"a ", L"a  ", L"a\t", L"ss", L"\u00DF"};
    while (texts.size() < 60) {
        std::wstring s;
        const int nLength = static_cast<int>(random() % 4) + 1;
        for (int k = 0; k < nLength; ++k)
            s += kPieces[random() % std::size(kPieces)];
        texts.push_back(s);
    }
    ASSERT_TRUE(m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS ct"));
    for (const char* pszName : kKnown) {
        SCOPED_TRACE(pszName);
        const CNACollation& collation = Known(pszName);
        const std::string sSet = Charset(collation);
        ASSERT_TRUE(m_client.bExecute("CREATE TEMPORARY TABLE ct (id INT PRIMARY KEY, t VARCHAR(40) CHARACTER SET " +
                                      sSet + " COLLATE " + pszName + ")"))
            << m_client.sError();
        // What the column holds, as the driver reads it back.
        std::vector<std::wstring> held;
        for (size_t i = 0; i < texts.size(); ++i) {
            std::wstring s = texts[i];
            if (sSet != "utf8mb4")
                s.erase(std::remove_if(s.begin(), s.end(),
                                       [&](wchar_t c) { return c > 0xFFFF || (sSet == "latin1" && c > 0xFF && c != 0x20AC); }),
                        s.end());
            held.push_back(s);
            ASSERT_TRUE(m_client.bExecute("INSERT INTO ct VALUES (" + std::to_string(i) + ", _utf8mb4 " +
                                          vxtest::HexLiteral(Utf8(s)) + ")"))
                << m_client.sError();
        }
        const auto sorted = m_client.Query("SELECT id FROM ct ORDER BY t, id");
        ASSERT_TRUE(sorted.has_value()) << m_client.sError();
        std::vector<size_t> server;
        for (const vxtest::RawRow& row : *sorted)
            server.push_back(std::stoul(row[0].value_or("0")));
        std::vector<size_t> mine(held.size());
        for (size_t i = 0; i < mine.size(); ++i)
            mine[i] = i;
        std::stable_sort(mine.begin(), mine.end(), [&](size_t a, size_t b) {
            return collation.nCompare(held[a].c_str(), held[a].size(), held[b].c_str(), held[b].size()) < 0;
        });
        EXPECT_EQ(server, mine);

        const auto pairs = m_client.Query(
            "SELECT a.id, b.id, a.t = b.t, a.t < b.t, a.t LIKE CONCAT(LEFT(b.t, 1), '%'), "
            "a.t LIKE CONCAT(LEFT(b.t, 2), '%') FROM ct a, ct b");
        ASSERT_TRUE(pairs.has_value()) << m_client.sError();
        int nWrong = 0;
        for (const vxtest::RawRow& row : *pairs) {
            const std::wstring& a = held[std::stoul(row[0].value_or("0"))];
            const std::wstring& b = held[std::stoul(row[1].value_or("0"))];
            const int nOrder = collation.nCompare(a.c_str(), a.size(), b.c_str(), b.size());
            const std::string sMine = std::string(nOrder == 0 ? "1" : "0") + (nOrder < 0 ? "1" : "0") +
                                      (collation.bLikePrefix(a.c_str(), a.size(), b.c_str(), std::min<size_t>(1, b.size())) ? "1" : "0") +
                                      (collation.bLikePrefix(a.c_str(), a.size(), b.c_str(), std::min<size_t>(2, b.size())) ? "1" : "0");
            const std::string sServer =
                row[2].value_or("?") + row[3].value_or("?") + row[4].value_or("?") + row[5].value_or("?");
            if (sMine != sServer && ++nWrong <= 5)
                ADD_FAILURE() << Utf8(a) << " against " << Utf8(b) << ": server (=, <, LIKE 1, LIKE 2) " << sServer
                              << ", driver " << sMine;
        }
        EXPECT_EQ(0, nWrong);
        ASSERT_TRUE(m_client.bExecute("DROP TEMPORARY TABLE ct"));
    }
}

// --- Every collation of the server, held in memory.

// The collations of the run's server by character set: SHOW COLLATION, and
// for a collation of several sets (MariaDB's uca1400 ones) each set it
// applies to, by its full name. Binary data has none.
std::map<std::string, std::vector<std::string>> ServerCollations(vxtest::RawClient& client)
{
    std::map<std::string, std::vector<std::string>> bySet;
    const auto rows = client.Query("SHOW COLLATION");
    EXPECT_TRUE(rows.has_value()) << client.sError();
    for (const vxtest::RawRow& row : rows.value_or(vxtest::RawRows{})) {
        const std::string sName = row[0].value_or("");
        if (row[1].has_value()) {
            if (*row[1] != "binary")
                bySet[*row[1]].push_back(sName);
            continue;
        }
        const auto sets = client.Query("SELECT CHARACTER_SET_NAME, FULL_COLLATION_NAME FROM "
                                       "information_schema.COLLATION_CHARACTER_SET_APPLICABILITY WHERE "
                                       "COLLATION_NAME = '" + sName + "'");
        EXPECT_TRUE(sets.has_value()) << client.sError();
        for (const vxtest::RawRow& set : sets.value_or(vxtest::RawRows{}))
            bySet[set[0].value_or("")].push_back(set[1].value_or(""));
    }
    return bySet;
}

// Texts of the characters collations treat apart: case and accents, ß and
// ss, æ and ae, ı and İ, ch and ll, fullwidth and mathematical letters,
// combining accents, Cyrillic ё and е, Greek, Hebrew, Arabic, Thai, CJK,
// Hangul, kana, emoji, digits, punctuation, blanks and tabs; the edge ones
// first, then random ones.
std::vector<std::wstring> Texts()
{
    const std::wstring kPieces[] = {
        L"a",      L"A",      L"\u00E1", L"\u00C4", L"\u00E4", L"\u00E5", L"b",      L"c",      L"C",
        L"ch",     L"Ch",     L"h",      L"l",      L"ll",     L"L",      L"d",      L"z",      L"e",
        L"\u00E9", L"E\u0301", L"s",     L"S",      L"\u00DF", L"ss",     L"\u00E6", L"ae",     L"\u00F8",
        L"\u00F6", L"o",      L"i",      L"I",      L"\u0131", L"\u0130", L"y",      L"\u00FC", L"\u00F1",
        L"n",      L"\u010D", L"\u0161", L"\uFF41", L"\uFF21", L"\U0001D538", L"\u0451", L"\u0435", L"\u0401",
        L"\u0416", L"\u03B1", L"\u05D0", L"\u0627", L"\u0E01", L"\u0E40", L"\u4E2D", L"\u6587", L"\uAC00",
        L"\u3042", L"\u30A2", L"\U0001F600", L"\U0001F601", L"0",  L"9",      L"\u0660", L"-",      L"'",
        L"$",      L"%",      L"_",      L"\\",     L"!",      L"\u00B7", L" ",      L"\t",     L"\u00A0"};
    std::vector<std::wstring> texts = {L"",    L" ",  L"a",  L"a ", L"a\t", L"A",  L"ss",     L"\u00DF",
                                       L"ch",  L"c",  L"h",  L"ll", L"l",   L"ae", L"\u00E6", L"\u0131",
                                       L"\uFF41", L"\U0001F600", L" \U0001F600", L"\u0451", L"\u0435"};
    std::mt19937 random(20240917);
    while (texts.size() < 36) {
        std::wstring s;
        const int nLength = static_cast<int>(random() % 4) + 1;
        for (int k = 0; k < nLength; ++k)
            s += kPieces[random() % std::size(kPieces)];
        texts.push_back(s);
    }
    return texts;
}

// The searches: exact and generic, of texts that the character set holds
// as they are (the others would be searched as their '?').
const wchar_t* const kSearches[] = {L"a",  L"A ", L"ss", L"\u00DF", L"ch",  L"c",         L"ae", L"\u00E6",
                                    L"\u0131", L"\uFF21", L"\u0451", L"\u4E2D", L"\U0001F600", L"%", L"", L"?"};

// Collations in one table of the test.
constexpr size_t kCollationsATable = 16;

class CollationsInMemory : public vxtest::TableOnServer
{
protected:
    std::vector<std::string> ServerIds(const std::string& sQuery)
    {
        std::vector<std::string> ids;
        const auto rows = m_client.Query(sQuery);
        EXPECT_TRUE(rows.has_value()) << m_client.sError() << " in " << sQuery;
        for (const vxtest::RawRow& row : rows.value_or(vxtest::RawRows{}))
            ids.push_back(row[0].value_or("(null)"));
        return ids;
    }
    // The searches the set holds as they are.
    std::vector<std::wstring> Searches(const std::string& sSet)
    {
        std::vector<std::wstring> kept;
        for (const wchar_t* pszSearch : kSearches) {
            const std::string sHex = vxtest::HexLiteral(Utf8(pszSearch));
            const auto rows = m_client.Query("SELECT CAST(CONVERT(CONVERT(_utf8mb4 " + sHex + " USING " + sSet +
                                             ") USING utf8mb4) AS BINARY) = " + sHex);
            if (rows.has_value() && !rows->empty() && (*rows)[0][0].value_or("0") == "1")
                kept.emplace_back(pszSearch);
        }
        return kept;
    }
};

TEST_F(CollationsInMemory, EveryCollationOrdersAndSearchesAsTheServer)
{
    const std::vector<std::wstring> texts = Texts();
    ASSERT_TRUE(m_client.bExecute("SET SESSION sql_mode = ''")) << m_client.sError();
    unsigned long dwContext = 0;
    size_t nCollations = 0;
    for (const auto& [sSet, all] : ServerCollations(m_client)) {
        SCOPED_TRACE(sSet);
        const std::vector<std::wstring> searches = Searches(sSet);
        // Tables of a few collations each: the host's reads fill every item
        // of the record.
        for (size_t nFrom = 0; nFrom < all.size(); nFrom += kCollationsATable) {
            const std::vector<std::string> collations(all.begin() + static_cast<ptrdiff_t>(nFrom),
                                                      all.begin() + static_cast<ptrdiff_t>(std::min(all.size(), nFrom + kCollationsATable)));
            // A VARCHAR column of each collation, and a TEXT column of every
            // eighth (held as memos); the same texts in each, as the set holds
            // them, and NULL.
            const std::string sTable = "cm_" + sSet + "_" + std::to_string(nFrom);
            std::vector<std::pair<std::string, std::string>> columns;  // item, collation
            std::string sCreate = "CREATE TABLE " + sTable + " (id INT PRIMARY KEY";
            for (size_t i = 0; i < collations.size(); ++i) {
                columns.emplace_back("c" + std::to_string(i), collations[i]);
                sCreate += ", c" + std::to_string(i) + " VARCHAR(12) CHARACTER SET " + sSet + " COLLATE " + collations[i];
                if ((nFrom + i) % 8 == 0) {
                    columns.emplace_back("m" + std::to_string(i), collations[i]);
                    sCreate += ", m" + std::to_string(i) + " TEXT CHARACTER SET " + sSet + " COLLATE " + collations[i];
                }
            }
            ASSERT_TRUE(m_client.bExecute(sCreate + ")")) << m_client.sError();
            std::string sInsert = "INSERT INTO " + sTable + " VALUES (0";
            for (size_t k = 0; k < columns.size(); ++k)
                sInsert += ", NULL";
            sInsert += ")";
            for (size_t i = 0; i < texts.size(); ++i) {
                const std::string sValue = "CONVERT(_utf8mb4 " + vxtest::HexLiteral(Utf8(texts[i])) + " USING " + sSet + ")";
                sInsert += ", (" + std::to_string(i + 1);
                for (size_t k = 0; k < columns.size(); ++k)
                    sInsert += ", " + sValue;
                sInsert += ")";
            }
            ASSERT_TRUE(m_client.bExecute(sInsert)) << m_client.sError();

            // Held in memory: the query sent as written, its rows in the
            // driver's table cache.
            const std::wstring sText = L"SELECT * FROM " + vxtest::FromUtf8(sTable) + L" ORDER BY id";
            StandinParsedQuery parse(vxstandin::ParsedQuerySpec{.text = sText});
            StandinContext& context = Context(1, ++dwContext);
            INATable* piTable = nullptr;
            ASSERT_EQ(1, m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &Host(), &parse, 4))
                << ErrorOf(piTable, context);
            ASSERT_NE(nullptr, piTable);
            m_tables.push_back(piTable);
            for (const auto& [sItem, sCollation] : columns) {
                SCOPED_TRACE(sItem + " " + sCollation);
                ++nCollations;
                const std::wstring item = vxtest::FromUtf8(sItem);
                std::vector<std::string> forward = ServerIds("SELECT id FROM " + sTable + " ORDER BY " + sItem + ", id");
                std::vector<std::string> backward(forward.rbegin(), forward.rend());
                // The server orders a TEXT of big5's collations by a
                // comparison of characters its weights do not tell apart
                // (the README says so): its order is not the server's.
                if (sItem[0] != 'm' || sSet != "big5") {
                    EXPECT_EQ(forward, HostLoop(piTable, context, item.c_str(), true, nullptr, 1, 100));
                    EXPECT_EQ(backward, HostLoop(piTable, context, item.c_str(), false, nullptr, 1, 100));
                }
                // Two searches a column, each column the next ones and the
                // other way: every search meets many collations both ways.
                for (size_t j = 0; j < 2 && j < searches.size(); ++j) {
                    const std::wstring& search = searches[(2 * nCollations + j) % searches.size()];
                    const bool bForward = (nCollations + j) % 2 == 0;
                    CAny value;
                    ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, search.c_str()));
                    const std::string sValue = "CONVERT(_utf8mb4 " + vxtest::HexLiteral(Utf8(search)) + " USING " + sSet +
                                               ") COLLATE " + sCollation;
                    std::string sPattern;
                    for (const wchar_t c : search) {
                        if (c == L'%' || c == L'_' || c == L'!')
                            sPattern += '!';
                        sPattern += Utf8(std::wstring(1, c));
                    }
                    const std::string sLike = "CONCAT(CONVERT(_utf8mb4 " + vxtest::HexLiteral(sPattern) + " USING " +
                                              sSet + "), '%') COLLATE " + sCollation + " ESCAPE '!'";
                    for (const int bExact : {1, 0}) {
                        SCOPED_TRACE((bExact ? "exact " : "generic ") + Utf8(search) +
                                     (bForward ? ", forwards" : ", backwards"));
                        std::vector<std::string> found =
                            ServerIds("SELECT id FROM " + sTable + " WHERE " + sItem +
                                      (bExact ? " = " + sValue : " LIKE " + sLike) + " ORDER BY " + sItem + ", id");
                        if (!bForward)
                            std::reverse(found.begin(), found.end());
                        EXPECT_EQ(found, HostLoop(piTable, context, item.c_str(), bForward, &value, bExact, 100));
                    }
                }
            }
            ASSERT_EQ(1, piTable->bHFerme(&context)) << ErrorOf(piTable, context);
            ASSERT_TRUE(m_client.bExecute("DROP TABLE " + sTable)) << m_client.sError();
        }
    }
    // MariaDB 10.11 offers some 1,240 collations of text, and memo columns of
    // an eighth of them.
    EXPECT_GT(nCollations, 1000u);
}

// The collation of a result's column is asked once per connection: the same
// query sent as written eight times, browsed by its text item each time,
// sends eight SELECTs of its own and one question of the schema tables.
TEST_F(CollationsInMemory, TheCollationIsAskedOncePerConnection)
{
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE once (id INT PRIMARY KEY, t VARCHAR(8) COLLATE utf8mb4_general_ci)"))
        << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("INSERT INTO once VALUES (1, 'b'), (2, 'A'), (3, 'a')")) << m_client.sError();
    ASSERT_EQ(1, m_piDriver->bOpenConnection(&Host())) << vxtest::ToUtf8(DriverError()->pszGetError());
    const long nBefore = vxtest::SessionCounter(Driver(), &Host(), "Com_select");
    StandinParsedQuery parse(vxstandin::ParsedQuerySpec{.text = L"SELECT id, t FROM once ORDER BY id"});
    for (unsigned long n = 1; n <= 8; ++n) {
        StandinContext& context = Context(1, n);
        INATable* piTable = nullptr;
        ASSERT_EQ(1, m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &Host(), &parse, 4))
            << ErrorOf(piTable, context);
        m_tables.push_back(piTable);
        EXPECT_EQ((std::vector<std::string>{"2", "3", "1"}), HostLoop(piTable, context, L"t", true));
        ASSERT_EQ(1, piTable->bHFerme(&context)) << ErrorOf(piTable, context);
    }
    EXPECT_EQ(8 + 1, vxtest::SessionCounter(Driver(), &Host(), "Com_select") - nBefore);
}

TEST(CollationNames, AnUnknownCollationStandsForItsCharacterSetsDefault)
{
    const struct
    {
        const wchar_t* pszName;
        const wchar_t* pszTaken;  // null: binary data
    } kCases[] = {
        {L"UTF8MB4_GENERAL_CI", L"utf8mb4_general_ci"},
        {L"utf8_unicode_ci", L"utf8mb3_unicode_ci"},
        {L"utf8mb4_unicode_520_ci", L"utf8mb4_general_ci"},
        {L"utf8mb4_german2_ci", L"utf8mb4_general_ci"},
        {L"latin1_german1_ci", L"latin1_swedish_ci"},
        {L"latin1_general_cs", L"latin1_swedish_ci"},
        {L"cp1250_bin", L"utf8mb4_bin"},
        {L"ucs2_general_ci", L"utf8mb4_general_ci"},
        {L"binary", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        const CNACollation* pclCollation = CNACollation::s_pclOf(c.pszName);
        if (c.pszTaken == nullptr) {
            EXPECT_EQ(nullptr, pclCollation);
            continue;
        }
        ASSERT_NE(nullptr, pclCollation);
        EXPECT_STREQ(c.pszTaken, pclCollation->pszGetName());
    }
    EXPECT_EQ(CNACollation::s_pclByName(L"utf8mb4_unicode_ci"), CNACollation::s_pclById(224));
    EXPECT_EQ(nullptr, CNACollation::s_pclById(63));
}

}  // namespace
