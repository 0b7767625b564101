// The collations the driver orders texts held in memory by, against the run's
// private server: every character's weights as the server's WEIGHT_STRING()
// gives them, in each collation known (every character of the Basic
// Multilingual Plane and some beyond, every byte for latin1); then texts of
// case, accents, blanks, tabs, expansions, ignored characters and characters
// past the plane, sorted and compared (=, <, LIKE a prefix) by the driver and
// by the server's ORDER BY and WHERE; and the collation a name that is not
// known stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/text/utf8_convert.h"
#include "native/model/collation.h"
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

// Random texts of the characters that differ between collations, sorted
// by the driver and by the server; ties are the server's equal texts. Then
// each pair's = and < and LIKE of each text's prefixes.
TEST_F(Collations, TextsSortAndCompareAsTheServerDoes)
{
    const std::wstring kPieces[] = {L"a",      L"A",      L"\u00E1", L"\u00C4", L"b",      L"e",  L"\u00E9",
                                    L"\u00C9", L"s",      L"S",      L"\u00DF", L"ss",     L" ",  L"\t",
                                    L"z",      L"\u00E6", L"ae",     L"\u00F8", L"\u00FC", L"y",  L"\u0001",
                                    L"\u00A0", L"\u20AC", L"1",      L"\u0410", L"\u4E2D", L"-",  L"\U0001F600"};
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
