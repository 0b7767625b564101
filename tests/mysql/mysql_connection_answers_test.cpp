// What a MySQL connection answers without a server: its dialect settings,
// the item type of each client field type, the character sets that hold
// Unicode, the SQL types of its type map by server version, the server's
// version text read, the names of the field types and the classes of
// MySQL's error numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "mysql/mysql_connection.h"
#include "native/driver/error_object.h"
#include "native/model/item_description.h"
#include "native/model/type_map.h"
#include "tests/host/db/standin_connection_description.h"
#include "tests/host/db/standin_data_source_description.h"
#include "tests/host/support/test_environment.h"
#include "tests/mysql/mysql_connection_support.h"

namespace {

using CAnswersConnection = vxtest::CInspectedConnection;
using vxtest::TypeText;

// A connection built over a bare host description and never opened still answers its dialect. It
// reports kind 5, a backquote on each side of a name, ORDER BY over memos but no subqueries, and a
// null client handle.
TEST(MySQLConnectionAnswers, DialectOfKindFiveWithBackquotes)
{
    StandinConnectionDescription host;
    CMySQLConnection connection(L"id", &host);
    EXPECT_EQ(5, connection.nGetDBKind());
    EXPECT_STREQ(L"`", connection.csGetOpeningQuote().pszGet());
    EXPECT_STREQ(L"`", connection.csGetClosingQuote().pszGet());
    EXPECT_EQ(1, connection.bSupportOrderByMemo());
    EXPECT_EQ(0, connection.bSupportSubQuery());
    EXPECT_EQ(0, connection.bIsOpen());
    EXPECT_EQ(nullptr, connection.pGetMySQL());
    CTString csName;
    // With a null first argument the table name is only wrapped in the connection's quotes, with
    // the blank kept inside, so "my table" comes back as "`my table`".
    ASSERT_EQ(1, connection.bFormatTableName(nullptr, L"my table", &csName));
    EXPECT_STREQ(L"`my table`", csName.pszGet());
    CNAError error;
    // bClose answers 1 whether or not bOpen ever ran, so teardown code can close without checking
    // bIsOpen first.
    EXPECT_EQ(1, connection.bClose(&error)) << "closing a connection never opened";
}

// Each of the three keys is present but has an empty or non-numeric value. Port and client flag
// read as 0, no Unix socket is found, and all three keys are still cut out of the extended info,
// leaving it empty.
TEST(MySQLConnectionAnswers, KeysWithoutValueTakeTheDefaults)
{
    StandinConnectionDescription host;
    host.SetExtendedInfo(L"Server Port=;Client Flag=x;Unix Socket=");
    CMySQLConnection connection(L"id", &host);
    EXPECT_EQ(0, connection.nGetPort());
    EXPECT_EQ(0, connection.nGetClientFlag());
    CTString csSocket(L"untouched");
    // The socket text is emptied even though the call fails, so a caller cannot count on its old
    // content surviving a false answer.
    EXPECT_FALSE(connection.bGetUnixSocket(&csSocket));
    EXPECT_STREQ(L"", csSocket.pszGet());
    EXPECT_STREQ(L"", connection.pszGetExtendedInfo());
}

// ConvertItemType turns a client field type, its length in bytes, digits, decimals, character set
// and flags into an item type and a size. The table below pins one row per field type or boundary.
TEST(MySQLConnectionAnswers, ItemTypeOfEachFieldType)
{
    const struct
    {
        const char* pszName;
        int nFieldType;
        int nLength;
        // Character set as the case names read it: 63 for bytes, 8 for latin1, 33 for utf8mb3, 45
        // for utf8mb4, and 0 in the last row.
        unsigned nCharset;
        eNA_ITEMTYPE eType;
        // The expected size follows a pattern across rows. Text is its length plus 1: VARCHAR(20)
        // latin1 gives 21. Unicode is its byte length plus 4: 60 gives 64. Binary is its length
        // plus 2: VARBINARY(300) gives 302, and a BIT of length 0 sizes like BIT(1), 3. Every memo
        // is 8.
        unsigned nSize;
    } aCases[] = {
        {"TINY", 1, 4, 63, NA_IT_I1, 1},
        {"SHORT", 2, 6, 63, NA_IT_I2, 2},
        {"LONG", 3, 11, 63, NA_IT_I4, 4},
        {"INT24", 9, 9, 63, NA_IT_I4, 4},
        {"FLOAT", 4, 12, 63, NA_IT_R4, 4},
        {"DOUBLE", 5, 22, 63, NA_IT_R8, 8},
        {"NULL", 6, 0, 63, NA_IT_EMPTY, 0},
        {"TIMESTAMP", 7, 19, 63, NA_IT_DATETIME, 8},
        {"LONGLONG", 8, 20, 63, NA_IT_I8, 8},
        {"DATE", 10, 10, 63, NA_IT_DATE8, 9},
        // A TIME and a YEAR take their table columns' items.
        {"TIME", 11, 10, 63, NA_IT_HEURE, 10},
        {"DATETIME", 12, 19, 63, NA_IT_DATETIME, 8},
        {"YEAR", 13, 4, 63, NA_IT_DATE8, 9},
        {"NEWDATE", 14, 10, 63, NA_IT_DATETIME, 8},
        {"BIT(1)", 16, 1, 63, NA_IT_BINAIRE, 3},
        {"BIT(64)", 16, 64, 63, NA_IT_BINAIRE, 66},
        {"BIT of length 0", 16, 0, 63, NA_IT_BINAIRE, 3},
        {"ENUM as the client names it: its member's text", 247, 1, 8, NA_IT_TEXTE, 2},
        {"SET as the client names it: its members' text", 248, 1, 8, NA_IT_TEXTE, 2},
        {"VARCHAR(20) latin1", 253, 20, 8, NA_IT_TEXTE, 21},
        // A Unicode length counts bytes: half as many UTF-16 units, and a
        // terminator, hold its characters.
        {"VARCHAR(20) utf8mb3 as reported: 60 bytes", 253, 60, 33, NA_IT_UNICODE, 64},
        {"VARCHAR(20) utf8mb4 as reported: 80 bytes", 253, 80, 45, NA_IT_UNICODE, 84},
        {"utf8 VAR_STRING of 40000", 253, 40000, 33, NA_IT_UNICODE, 40004},
        {"latin1 VAR_STRING of 40000", 253, 40000, 8, NA_IT_TEXTE, 40001},
        {"utf8 of 65530: 2 x 32767 fits", 253, 65530, 33, NA_IT_UNICODE, 65534},
        {"utf8 of 65532: 2 x 32768 does not", 253, 65532, 33, NA_IT_MEMOUNICODE, 8},
        {"STRING of 65535", 254, 65535, 8, NA_IT_MEMOTEXTE, 8},
        {"STRING of 0", 254, 0, 8, NA_IT_MEMOTEXTE, 8},
        {"Unicode STRING of 0", 254, 0, 45, NA_IT_MEMOUNICODE, 8},
        {"ENUM as it arrives: STRING", 254, 5, 45, NA_IT_UNICODE, 8},
        {"VARCHAR field type 15", 15, 10, 8, NA_IT_TEXTE, 11},
        {"an unknown field type reads as text", 200, 10, 8, NA_IT_TEXTE, 11},
        {"LONGTEXT: 4294967295 read as an int", 252, -1, 45, NA_IT_MEMOUNICODE, 8},
        {"a text field of 2^31 or more bytes is a memo", 253, -2, 8, NA_IT_MEMOTEXTE, 8},
        {"BINARY(16): bytes", 254, 16, 63, NA_IT_BINAIRE, 18},
        {"VARBINARY(300): bytes", 253, 300, 63, NA_IT_BINAIRE, 302},
        {"GEOMETRY: bytes of 4294967295 read as an int", 255, -1, 63, NA_IT_MEMOBINAIRE, 8},
        {"BLOB of bytes", 252, 65535, 63, NA_IT_MEMOBINAIRE, 8},
        {"TINYBLOB of bytes", 249, 255, 63, NA_IT_MEMOBINAIRE, 8},
        {"TEXT latin1", 252, 65535, 8, NA_IT_MEMOTEXTE, 8},
        {"MEDIUMTEXT utf8", 250, 16777215, 33, NA_IT_MEMOUNICODE, 8},
        {"LONGBLOB of character set 0", 251, -1, 0, NA_IT_MEMOTEXTE, 8},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        eNA_ITEMTYPE eType = NA_IT_EMPTY;
        // Starting the size at 12345 means every expectation, the NULL row's 0 included, proves
        // the call writes the size itself.
        unsigned nSize = 12345;
        // The two zeros sit where the decimal cases below pass their digits and decimals. The
        // flags argument is left out here, so no row is unsigned.
        CMySQLConnection::ConvertItemType(&eType, &nSize, c.nFieldType, c.nLength, 0, 0, c.nCharset);
        EXPECT_EQ(c.eType, eType);
        EXPECT_EQ(c.nSize, nSize);
    }
    // The UNSIGNED flag (32) makes the integers unsigned; no other flag does.
    const struct
    {
        int nFieldType;
        unsigned nFlags;
        eNA_ITEMTYPE eType;
    } aUnsigned[] = {
        {1, 32, NA_IT_UI1}, {2, 32, NA_IT_UI2}, {3, 32, NA_IT_UI4}, {9, 32, NA_IT_UI4}, {8, 32, NA_IT_UI8},
        {1, 1 | 2 | 4, NA_IT_I1}, {8, 64, NA_IT_I8}, {4, 32, NA_IT_R4}, {5, 32, NA_IT_R8},
    };
    for (const auto& c : aUnsigned) {
        eNA_ITEMTYPE eType = NA_IT_EMPTY;
        unsigned nSize = 0;
        // Length 11 and character set 63 stay fixed, so only the field type and flags vary. Flag
        // 32 alone turns TINY, SHORT, LONG, INT24 and LONGLONG unsigned, while FLOAT and DOUBLE
        // keep R4 and R8.
        CMySQLConnection::ConvertItemType(&eType, &nSize, c.nFieldType, 11, 0, 0, 63, c.nFlags);
        EXPECT_EQ(c.eType, eType) << c.nFieldType << " flags " << c.nFlags;
    }
    // Decimals take the framework's choice for their digits.
    for (int nFieldType : {0, 246}) {
        // Field types 0 and 246 are DECIMAL and NEWDECIMAL by the names test below. Each (digits,
        // decimals) pair is checked against s_GetTypeFromFormat on the same pair, so these cases
        // follow the framework rather than fixing a type here.
        for (const auto& digits : {std::pair{8, 2}, std::pair{17, 0}, std::pair{30, 8}}) {
            eNA_ITEMTYPE eType = NA_IT_EMPTY;
            unsigned nSize = 0;
            CMySQLConnection::ConvertItemType(&eType, &nSize, nFieldType, 12, digits.first, digits.second, 63);
            eNA_ITEMTYPE eExpected = NA_IT_EMPTY;
            uint32_t nExpected = 0;
            CNAItemDescription::s_GetTypeFromFormat(digits.first, digits.second, &eExpected, &nExpected);
            EXPECT_EQ(eExpected, eType) << nFieldType << " " << digits.first;
            EXPECT_EQ(nExpected, nSize) << nFieldType << " " << digits.first;
        }
    }
}

TEST(MySQLConnectionAnswers, UnicodeCharacterSets)
{
    const std::set<unsigned> unicode{12, 17, 33, 35, 45, 46, 54, 55, 56, 60, 61, 62, 76, 83, 90, 91};
    // Every number from 0 to 399 is tried. The sixteen listed sets and every number above 98
    // answer 1, and all the others answer 0.
    for (unsigned n = 0; n < 400; ++n)
        EXPECT_EQ(unicode.count(n) != 0 || n > 98 ? 1 : 0, CMySQLConnection::bCharsetUnicode(n)) << n;
    // The largest unsigned value also answers 1, so the rule for numbers above 98 holds to the top
    // of the range.
    EXPECT_EQ(1, CMySQLConnection::bCharsetUnicode(0xFFFFFFFFu));
}

TEST(MySQLConnectionAnswers, TypeMapByServerVersion)
{
    const std::wstring ucs2 = L"VARCHAR(%d) CHARACTER SET ucs2 [sized]";
    const std::wstring varchar = L"VARCHAR(%d) [sized]";
    const std::wstring binary = L"VARCHAR(%d) BINARY [sized]";
    const std::wstring varbinary = L"VARBINARY(%d) [sized]";
    // The rows place the version thresholds. LONGTEXT replaces LONGBLOB from 4.0, ucs2 forms
    // arrive with 4.1.1-alpha, and VARBINARY replaces VARCHAR BINARY from 4.1.2. A MariaDB 10.11
    // text takes the newest forms.
    const struct
    {
        const wchar_t* pszVersion;
        std::wstring unicode, memoText, memoUnicode, binary;
    } aCases[] = {
        {nullptr, varchar, L"LONGBLOB", L"LONGBLOB", binary},  // not known yet: the oldest forms
        {L"3.23.58", varchar, L"LONGBLOB", L"LONGBLOB", binary},
        {L"4.0.27", varchar, L"LONGTEXT", L"LONGTEXT", binary},
        {L"4.1.1-alpha", ucs2, L"LONGTEXT", L"LONGTEXT CHARACTER SET ucs2", binary},
        {L"4.1.2", ucs2, L"LONGTEXT", L"LONGTEXT CHARACTER SET ucs2", varbinary},
        {L"4.2", ucs2, L"LONGTEXT", L"LONGTEXT CHARACTER SET ucs2", varbinary},
        {L"10.11.19-MariaDB-0+deb12u1", ucs2, L"LONGTEXT", L"LONGTEXT CHARACTER SET ucs2", varbinary},
    };
    StandinConnectionDescription host;
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszVersion != nullptr ? c.pszVersion : L"unknown");
        // A fresh connection is made for each case, because its own map is made on first need and
        // would otherwise keep an earlier case's forms.
        CAnswersConnection connection(L"id", &host);
        // Without SetServerVersion the map takes the same forms as 3.23.58, the oldest row.
        if (c.pszVersion != nullptr)
            connection.SetServerVersion(c.pszVersion);
        CNAMapConvertType map;
        connection.FillTypeMap(&map);
        EXPECT_EQ(c.unicode, TypeText(map, NA_IT_UNICODE));
        EXPECT_EQ(c.memoText, TypeText(map, NA_IT_MEMOTEXTE));
        EXPECT_EQ(c.memoUnicode, TypeText(map, NA_IT_MEMOUNICODE));
        EXPECT_EQ(c.binary, TypeText(map, NA_IT_BINAIRE));

        // The same for every server.
        const struct
        {
            eNA_ITEMTYPE eType;
            const wchar_t* pszText;
        } aFixed[] = {
            {NA_IT_IDAUTO, L"BIGINT"}, {NA_IT_I1, L"TINYINT"}, {NA_IT_I8, L"BIGINT"},
            {NA_IT_UI1, L"TINYINT UNSIGNED"}, {NA_IT_UI2, L"SMALLINT UNSIGNED"}, {NA_IT_UI4, L"INTEGER UNSIGNED"},
            {NA_IT_UI8, L"BIGINT UNSIGNED"}, {NA_IT_BOOLEEN, L"TINYINT"}, {NA_IT_R4, L"FLOAT"},
            {NA_IT_R8, L"DOUBLE"}, {NA_IT_REELTURBO, L"DOUBLE"}, {NA_IT_MEMOBINAIRE, L"LONGBLOB"},
            {NA_IT_MEMOBINAIRE4, L"LONGBLOB"}, {NA_IT_DATETIME, L"DATETIME"}, {NA_IT_TIMELENGHT, L"BIGINT"},
            // Not MySQL's own: the generic entries stay.
            {NA_IT_TEXTE, L"VARCHAR(%d) [sized]"}, {NA_IT_I4, L"INTEGER"}, {NA_IT_DATE8, L"DATE"},
            {NA_IT_DECIMAL, L"NUMERIC(%d,%d) [sized]"},
        };
        for (const auto& f : aFixed)
            EXPECT_EQ(f.pszText, TypeText(map, f.eType)) << g_pszGetNAItemTypeName(f.eType);

        // The connection's own map, made on first need, says the same.
        StandinItemDescription item({L"B", NA_IT_BINAIRE, 12});
        CTString csType;
        ASSERT_EQ(1, connection.bGetMatchingSQLType(nullptr, &item, &csType));
        EXPECT_EQ(c.binary == varbinary ? L"VARBINARY(12)" : L"VARCHAR(12) BINARY", std::wstring(csType.pszGet()));
    }
}

// The server's version text as the connection reads it: a MariaDB from
// 10.0 on is read after the "5.5.5-" its handshake puts before the version
// (a client library that does not strip it passes it on), and what the
// driver does by version follows.
TEST(MySQLConnectionAnswers, ServerVersionTexts)
{
    // The rows bound the thresholds. Inserted rows come back from MariaDB 10.5.0 and from no MySQL
    // listed. Casts to FLOAT and DOUBLE apply from MySQL 8.0.17 and from a MariaDB between 10.4.4
    // and 10.4.33. MySQL texts that merely begin with 5.5.5 keep 5.5.5 as their numbers.
    const struct
    {
        const wchar_t* pszVersion;
        int nMajor, nMinor, nPatch;
        bool bMariaDB, bReturnsRows, bCastsToReals;
    } aCases[] = {
        {L"10.11.19-MariaDB-0+deb12u1", 10, 11, 19, true, true, true},
        {L"5.5.5-10.11.19-MariaDB", 10, 11, 19, true, true, true},
        {L"5.5.5-10.11.19-MariaDB-0+deb12u1-log", 10, 11, 19, true, true, true},
        {L"5.5.5-10.4.33-MariaDB", 10, 4, 33, true, false, true},
        {L"5.5.5-10.4.4-MariaDB", 10, 4, 4, true, false, false},
        {L"5.5.5-10.5.0-MariaDB", 10, 5, 0, true, true, true},
        // MySQL's own 5.5.5 keeps its numbers.
        {L"5.5.5", 5, 5, 5, false, false, false},
        {L"5.5.5-m3-log", 5, 5, 5, false, false, false},
        {L"5.5.5-", 5, 5, 5, false, false, false},
        {L"8.0.16", 8, 0, 16, false, false, false},
        {L"8.0.17", 8, 0, 17, false, false, true},
        {L"8.0.36", 8, 0, 36, false, false, true},
    };
    StandinConnectionDescription host;
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszVersion);
        CAnswersConnection connection(L"id", &host);
        connection.SetServerVersion(c.pszVersion);
        EXPECT_EQ(c.pszVersion, std::wstring(connection.csGetServerVersion().pszGet())) << "the text is kept";
        EXPECT_EQ(c.nMajor, connection.nGetServerMajor());
        EXPECT_EQ(c.nMinor, connection.nGetServerMinor());
        EXPECT_EQ(c.nPatch, connection.nGetServerPatch());
        EXPECT_EQ(c.bMariaDB, connection.bServerIsMariaDB());
        EXPECT_EQ(c.bReturnsRows, connection.bServerReturnsInsertedRows());
        EXPECT_EQ(c.bCastsToReals, connection.bServerCastsToFloatAndDouble());
    }
}

// Field types 0 to 16 and 246 to 254 each have a name, and the two arrays are indexed by the field
// type, the second offset by 246.
TEST(MySQLConnectionAnswers, NamesOfTheFieldTypes)
{
    const wchar_t* const apszNames[] = {
        L"MYSQL_TYPE_DECIMAL", L"MYSQL_TYPE_TINY", L"MYSQL_TYPE_SHORT", L"MYSQL_TYPE_LONG", L"MYSQL_TYPE_FLOAT",
        L"MYSQL_TYPE_DOUBLE", L"MYSQL_TYPE_NULL", L"MYSQL_TYPE_TIMESTAMP", L"MYSQL_TYPE_LONGLONG",
        L"MYSQL_TYPE_INT24", L"MYSQL_TYPE_DATE", L"MYSQL_TYPE_TIME", L"MYSQL_TYPE_DATETIME", L"MYSQL_TYPE_YEAR",
        L"MYSQL_TYPE_NEWDATE", L"MYSQL_TYPE_VARCHAR", L"MYSQL_TYPE_BIT"};
    const wchar_t* const apszHigh[] = {
        L"MYSQL_TYPE_NEWDECIMAL", L"MYSQL_TYPE_ENUM", L"MYSQL_TYPE_SET", L"MYSQL_TYPE_TINY_BLOB",
        L"MYSQL_TYPE_MEDIUM_BLOB", L"MYSQL_TYPE_LONG_BLOB", L"MYSQL_TYPE_BLOB", L"MYSQL_TYPE_VAR_STRING",
        L"MYSQL_TYPE_STRING"};
    StandinConnectionDescription host;
    CMySQLConnection connection(L"id", &host);
    CTString csName;
    for (int n = 0; n < 17; ++n) {
        EXPECT_EQ(1, connection.bDBTypeToString(&csName, n)) << n;
        EXPECT_STREQ(apszNames[n], csName.pszGet());
    }
    for (int n = 246; n <= 254; ++n) {
        EXPECT_EQ(1, connection.bDBTypeToString(&csName, n)) << n;
        EXPECT_STREQ(apszHigh[n - 246], csName.pszGet());
    }
    for (int n : {17, 100, 245, 255, 256, -1, INT32_MIN, INT32_MAX}) {
        // Emptying the name first shows that a refused number still has MYSQL_TYPE_NEWDECIMAL
        // written by the call itself, even though the call answers 0.
        csName.Vide();
        EXPECT_EQ(0, connection.bDBTypeToString(&csName, n)) << n;
        EXPECT_STREQ(L"MYSQL_TYPE_NEWDECIMAL", csName.pszGet()) << n;
    }
}

// Only 1062, 1205 and 1048 get their own classes. Every other number tried, 0 and the largest
// unsigned included, is NA_ERR_GENERAL.
TEST(MySQLConnectionAnswers, ClassesOfErrorNumbers)
{
    StandinConnectionDescription host;
    CMySQLConnection connection(L"id", &host);
    EXPECT_EQ(NA_ERR_DUPLICATE_KEY, connection.eGetNAErrorType(1062));
    EXPECT_EQ(NA_ERR_LOCK_TIMEOUT, connection.eGetNAErrorType(1205));
    EXPECT_EQ(NA_ERR_MANDATORY_VALUE, connection.eGetNAErrorType(1048));
    for (unsigned n : {0u, 1u, 1045u, 1049u, 1213u, 2006u, 0xFFFFFFFFu})
        EXPECT_EQ(NA_ERR_GENERAL, connection.eGetNAErrorType(n)) << n;
}

}  // namespace
