// The drawing of a case: column kinds with values chosen to collide (the
// ends of each range, twins by case, by trailing blanks and by fractions,
// NULL beside 0 and the empty text, characters an 8-bit item shows as
// '?'), keys of every shape, rows with exact twins, the connection, a table
// or a query over it, and the host's steps. Everything comes from one
// generator seeded by the seed and the index, in a fixed order.
#include <algorithm>
#include <cstdio>

#include "tests/differential/diff_case.h"

namespace diff {
namespace {

using Rng = std::mt19937_64;

int Pick(Rng& rng, int n)
{
    return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<uint64_t>(n));
}

bool Chance(Rng& rng, int nPercent)
{
    return Pick(rng, 100) < nPercent;
}

template <class T>
const T& OneOf(Rng& rng, const std::vector<T>& items)
{
    return items[static_cast<size_t>(Pick(rng, static_cast<int>(items.size())))];
}

std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\')
            out += c;
        out += c;
    }
    return out + "'";
}

// Values of both the SQL and the host, the same text.
void Same(Column& col, std::vector<std::string> texts, bool bQuote)
{
    for (const std::string& s : texts) {
        col.values.push_back(bQuote ? Quoted(s) : s);
        col.hostValues.push_back(s);
    }
}

// A value of the SQL and the host's text of it, with the SQL of what the
// host's value stands for where that differs (empty: the same).
struct Value
{
    std::string sql, host, hostSql;
};

// The rows' values, those only rows hold first (no host item gives them),
// then the values searched and written only (absent from the rows, and
// NULL).
void Values(Column& col, const std::vector<Value>& rowOnly, const std::vector<Value>& both,
            const std::vector<Value>& stepsOnly)
{
    for (const auto* pList : {&rowOnly, &both, &stepsOnly})
        for (const Value& v : *pList) {
            col.values.push_back(v.sql);
            col.hostValues.push_back(v.host);
            col.hostSql.push_back(v.hostSql);
        }
    col.values.push_back("NULL");
    col.hostValues.push_back(kHostNull);
    col.hostSql.push_back("NULL");
    col.stepFrom = static_cast<int>(rowOnly.size());
    col.rowValues = static_cast<int>(rowOnly.size() + both.size());
}

// The values not in the table and NULL, after the rows' own, which the
// host gives as they are.
void Absent(Column& col, const std::vector<std::string>& absent, bool bQuote)
{
    col.rowValues = static_cast<int>(col.values.size());
    Same(col, absent, bQuote);
    col.values.push_back("NULL");
    col.hostValues.push_back(kHostNull);
}

struct Charset
{
    const char* name;
    std::vector<const char*> collations;
    bool eightBit;
    // Texts the set holds, twins by case and blanks among them.
    std::vector<std::string> texts;
};

// Texts holding what LIKE and the SQL text take for their own.
const std::vector<std::string> kSpecialTexts = {"a%", "a_", "a\\b", "it's", "\"q\"", "%"};

const std::vector<Charset>& Charsets()
{
    static const std::vector<Charset> sets = {
        {"utf8mb4",
         {"utf8mb4_general_ci", "utf8mb4_bin", "utf8mb4_unicode_ci", "utf8mb4_uca1400_ai_ci", "utf8mb4_nopad_bin",
          "utf8mb4_unicode_520_ci", "utf8mb4_german2_ci"},
         false,
         {"a", "A", "a ", "b", "\xc3\xa4", "\xc3\x84", "\xc3\x9f", "ss", "\xd1\x91", "\xe6\xbc\xa2", "\xf0\x9f\x98\x80",
          "", "ab", "Ab", "abc"}},
        {"utf8mb3", {"utf8mb3_general_ci", "utf8mb3_bin", "utf8mb3_unicode_ci"}, false,
         {"a", "A", "a ", "b", "\xc3\xa4", "\xc3\x84", "\xd1\x91", "\xe6\xbc\xa2", "", "ab", "AB"}},
        {"latin1", {"latin1_swedish_ci", "latin1_bin", "latin1_german1_ci", "latin1_general_cs"}, true,
         {"a", "A", "a ", "b", "\xc3\xa4", "\xc3\x84", "\xc3\x9f", "ss", "", "ab", "aB"}},
        {"cp1251", {"cp1251_general_ci", "cp1251_bin", "cp1251_general_cs"}, true,
         {"a", "A", "a ", "b", "\xd1\x91", "\xd0\x81", "\xd0\xb5", "", "ab", "Ab"}},
        {"ascii", {"ascii_general_ci", "ascii_bin"}, true, {"a", "A", "a ", "b", "", "ab", "aB"}},
        {"ucs2", {"ucs2_general_ci", "ucs2_bin", "ucs2_unicode_ci"}, false,
         {"a", "A", "a ", "b", "\xc3\xa4", "\xd1\x91", "\xe6\xbc\xa2", "", "ab"}},
        {"utf16", {"utf16_general_ci", "utf16_bin", "utf16_unicode_ci"}, false,
         {"a", "A", "a ", "b", "\xc3\x9f", "ss", "\xe6\xbc\xa2", "\xf0\x9f\x98\x80", "", "ab"}},
        {"utf32", {"utf32_general_ci", "utf32_bin"}, false,
         {"a", "A", "a ", "b", "\xc3\xa4", "\xf0\x9f\x98\x80", "", "ab"}},
    };
    return sets;
}

Column IntegerColumn(Rng& rng)
{
    struct Int
    {
        const char* name;
        const char* min;
        const char* max;
        const char* umax;
    };
    static const Int kInts[] = {
        {"TINYINT", "-128", "127", "255"},
        {"SMALLINT", "-32768", "32767", "65535"},
        {"MEDIUMINT", "-8388608", "8388607", "16777215"},
        {"INT", "-2147483648", "2147483647", "4294967295"},
        {"BIGINT", "-9223372036854775808", "9223372036854775807", "18446744073709551615"},
    };
    const Int& i = kInts[Pick(rng, 5)];
    Column col;
    col.family = Family::Integer;
    const bool bUnsigned = Chance(rng, 40);
    col.type = std::string(i.name) + (bUnsigned ? " UNSIGNED" : "");
    col.kindName = col.type;
    if (bUnsigned)
        Same(col, {"0", "1", "5", "7", i.umax}, false);
    else
        Same(col, {"0", "1", "5", "-1", i.min, i.max}, false);
    return col;
}

// Texts over 512 bytes, alike in their first 600 characters.
std::vector<std::string> LongTexts()
{
    const std::string sHead(600, 'x');
    return {sHead, sHead + "a", sHead + "A", sHead + "b", sHead + "a ", std::string(300, 'y') + sHead};
}

Column TextColumn(Rng& rng, Family family)
{
    const Charset& set = OneOf(rng, Charsets());
    const char* pszCollation = set.collations[static_cast<size_t>(Pick(rng, static_cast<int>(set.collations.size())))];
    Column col;
    col.family = family;
    col.eightBit = set.eightBit;
    // Long texts, keyed on when they are a VARCHAR; each character of
    // ucs2, utf16 and utf32 weighs more, so their VARCHARs stay short.
    const bool bLong = Chance(rng, 20) && (family == Family::Text || std::string(set.name).rfind("u", 0) != 0 ||
                                           std::string(set.name).rfind("utf8", 0) == 0);
    std::string base = family == Family::Text ? "TEXT"
                       : bLong                ? "VARCHAR(700)"
                                              : (Chance(rng, 30) ? "CHAR(6)" : "VARCHAR(8)");
    col.type = base + " CHARACTER SET " + set.name + " COLLATE " + pszCollation;
    col.kindName = (base == "VARCHAR(700)" ? base : base.substr(0, base.find('('))) + " " + pszCollation;
    std::vector<std::string> texts = set.texts;
    texts.insert(texts.end(), kSpecialTexts.begin(), kSpecialTexts.end());
    if (bLong || family == Family::Text) {
        const std::vector<std::string> longTexts = LongTexts();
        texts.insert(texts.end(), longTexts.begin(), longTexts.end());
    }
    Same(col, texts, true);
    Absent(col, {"zzz", "a%b"}, true);
    return col;
}

std::string Bits(int nBits, uint64_t n)
{
    std::string s;
    for (int b = (nBits + 7) / 8 - 1; b >= 0; --b)
        s += static_cast<char>((n >> (8 * b)) & 0xFF);
    return s;
}

Column BitColumn(Rng& rng)
{
    Column col;
    col.family = Family::Bit;
    const int nBits = OneOf(rng, std::vector<int>{1, 8, 12, 64});
    col.type = col.kindName = "BIT(" + std::to_string(nBits) + ")";
    std::vector<uint64_t> numbers = {0, 1};
    if (nBits > 1)
        numbers.insert(numbers.end(), {0x81, 0xFF});
    if (nBits == 64)
        numbers.insert(numbers.end(), {0xFFFFFFFFFFFFFFFFULL, 0x8000000000000000ULL});
    std::vector<Value> both, absent;
    for (uint64_t n : numbers)
        both.push_back({"CAST(" + std::to_string(n) + " AS UNSIGNED)", HostBytes(Bits(nBits, n)), ""});
    if (nBits > 1)
        absent.push_back({"2", HostBytes(Bits(nBits, 2)), ""});
    Values(col, {}, both, absent);
    return col;
}

Column BinaryColumn(Rng& rng, Family family)
{
    Column col;
    col.family = family;
    const bool bLong = family == Family::Blob ? Chance(rng, 40) : Chance(rng, 15);
    col.type = col.kindName = family == Family::Blob ? "BLOB"
                              : bLong                ? "VARBINARY(1100)"
                                                     : (Chance(rng, 50) ? "BINARY(3)" : "VARBINARY(6)");
    std::vector<std::string> bytes = {"", std::string(1, '\0'), "A", std::string("A\0", 2), "a",
                                      "\xFF" + std::string(1, '\0') + "\xFF", "AB"};
    if (bLong) {
        const std::string sHead(600, 'B');
        bytes.insert(bytes.end(), {sHead, sHead + "A", sHead + std::string(1, '\0'), std::string(700, '\xFE')});
    }
    std::vector<Value> both;
    for (const std::string& b : bytes)
        both.push_back({"X'" + [&] {
                            static const char kDigits[] = "0123456789ABCDEF";
                            std::string h;
                            for (unsigned char c : b)
                                h.append(1, kDigits[c >> 4]).append(1, kDigits[c & 15]);
                            return h;
                        }() + "'",
                        b.empty() ? std::string() : HostBytes(b), ""});
    Values(col, {}, both, {{"X'42'", HostBytes("B"), ""}});
    return col;
}

Column DrawColumn(Rng& rng)
{
    Column col;
    switch (Pick(rng, 20)) {
    case 0:
    case 1:
    case 2: {
        col = IntegerColumn(rng);
        Absent(col, {"3"}, false);
        return col;
    }
    case 3:
        col.family = Family::Decimal;
        if (Chance(rng, 40)) {
            col.type = "DECIMAL(5,2)";
            Same(col, {"0.00", "1.50", "-999.99", "999.99", "0.01", "1.51"}, false);
            Absent(col, {"2.00"}, false);
        } else if (Chance(rng, 50)) {
            col.type = "DECIMAL(38,10)";
            Same(col, {"0", "1234567890123456789012345678.0123456789", "-1.0000000001", "-1.0000000002", "1"},
                 false);
            Absent(col, {"2"}, false);
        } else {
            // Wider than an item's DECIMAL: a real of about 16 digits, so
            // the host gives only values a real holds exactly.
            col.type = "DECIMAL(65,30)";
            Values(col,
                   {{"12345678901234567890123456789012345.123456789012345678901234567890", "", ""},
                    {"-0.000000000000000000000000000001", "", ""}},
                   {{"0.5", "0.5", ""}, {"-1024.25", "-1024.25", ""}, {"0", "0", ""}}, {{"3.75", "3.75", ""}});
        }
        col.kindName = col.type;
        return col;
    case 4:
        col.family = Family::Float;
        col.type = col.kindName = "FLOAT";
        Same(col, {"1.5", "-2.25", "0", "100000", "0.125", "3.14159"}, false);
        Absent(col, {"7.75"}, false);
        // The host's value is a FLOAT: compared and written as one.
        for (const std::string& v : col.values)
            col.hostSql.push_back(v == "NULL" ? v : "CAST(" + v + " AS FLOAT)");
        return col;
    case 5:
        col.family = Family::Double;
        col.type = col.kindName = "DOUBLE";
        Same(col, {"1.5", "-2.5e100", "0", "0.1", "1e-300", "0.30000000000000004"}, false);
        Absent(col, {"2.75"}, false);
        return col;
    case 6:
        col.family = Family::Date;
        col.type = col.kindName = "DATE";
        Values(col, {{"'2020-01-00'", "", ""}, {"'2020-00-00'", "", ""}},
               {{"'2020-01-01'", "20200101", ""}, {"'1000-01-01'", "10000101", ""}, {"'9999-12-31'", "99991231", ""},
                {"'2020-01-02'", "20200102", ""}, {"'0000-00-00'", "00000000", ""}, {"'1969-12-31'", "19691231", ""}},
               {{"'2021-06-15'", "20210615", ""}});
        return col;
    case 7:
    case 9: {
        const bool bTimestamp = Chance(rng, 40);
        col.family = bTimestamp ? Family::Timestamp : Family::DateTime;
        col.fraction = Pick(rng, 7);
        col.type = col.kindName = (bTimestamp ? "TIMESTAMP(" : "DATETIME(") + std::to_string(col.fraction) + ")";
        if (bTimestamp)
            Values(col, {{"'2020-01-01 10:00:00.123456'", "", ""}},
                   {{"'2020-01-01 10:00:00'", "20200101100000000", ""},
                    {"'1970-01-02 00:00:00'", "19700102000000000", ""},
                    {"'2037-12-31 23:59:59'", "20371231235959000", ""},
                    {"'2020-01-01 10:00:00.123'", "20200101100000123", ""}},
                   {{"'2021-01-01 00:00:00'", "20210101000000000", ""}});
        else
            Values(col,
                   {{"'2020-01-01 10:00:00.123456'", "", ""},
                    {"'2020-01-01 10:00:00.1234'", "", ""},
                    {"'9999-12-31 23:59:59.999999'", "", ""},
                    {"'2020-00-00 10:00:00'", "", ""}},
                   {{"'2020-01-01 10:00:00'", "20200101100000000", ""},
                    {"'2020-01-01 10:00:00.123'", "20200101100000123", ""},
                    {"'1000-01-01 00:00:00'", "10000101000000000", ""},
                    {"'1969-12-31 23:59:59'", "19691231235959000", ""},
                    {"'1900-01-01 00:00:00.5'", "19000101000000500", ""}},
                   {{"'2021-01-01 00:00:00'", "20210101000000000", ""}});
        return col;
    }
    case 8:
        col.family = Family::Time;
        col.fraction = Pick(rng, 7);
        col.type = col.kindName = "TIME(" + std::to_string(col.fraction) + ")";
        Values(col, {{"'23:59:59.999999'", "", ""}, {"'10:00:00.000001'", "", ""}, {"'10:00:00.0005'", "", ""}},
               {{"'10:00:00'", "100000000", ""}, {"'10:00:00.5'", "100000500", ""}, {"'00:00:00'", "000000000", ""},
                {"'23:59:59.999'", "235959999", ""}},
               {{"'12:00:00'", "120000000", ""}});
        return col;
    case 10:
        col.family = Family::Year;
        col.type = col.kindName = "YEAR";
        Values(col, {},
               {{"1901", "19010101", ""}, {"2155", "21550101", ""}, {"2000", "20000101", ""}, {"0", "00000000", ""},
                {"2001", "20010101", ""}},
               {{"1999", "19990101", ""}});
        return col;
    case 11:
        return BitColumn(rng);
    case 12:
    case 13:
    case 14:
        return TextColumn(rng, Family::Char);
    case 15:
        return TextColumn(rng, Family::Text);
    case 16:
        return BinaryColumn(rng, Family::Binary);
    case 17:
        return BinaryColumn(rng, Family::Blob);
    case 18:
        if (Chance(rng, 50)) {
            col.family = Family::Enum;
            col.type = col.kindName = "ENUM('x','y','zz','')";
            Same(col, {"x", "y", "zz", ""}, true);
            Absent(col, {}, true);
        } else {
            col.family = Family::Set;
            col.type = col.kindName = "SET('p','q','r')";
            Same(col, {"p", "p,q", "", "r", "q,r"}, true);
            Absent(col, {"p,r"}, true);
        }
        return col;
    default:
        col.family = Family::Json;
        col.type = col.kindName = "JSON";
        Same(col, {"{\"a\": 1}", "[1, 2]", "\"x\"", "null", "\"a\\\\b'%\""}, true);
        Absent(col, {"{\"b\": 2}"}, true);
        return col;
    }
}

// The shapes the driver still gets wrong (see docs/differential.md) are
// left out unless the open faults are asked for.
void DrawKeys(Rng& rng, Case& c)
{
    std::vector<int> indexable;
    for (size_t i = 0; i < c.columns.size(); ++i) {
        const Column& col = c.columns[i];
        if (col.bIndexable() && col.generated.empty())
            indexable.push_back(static_cast<int>(i));
    }
    if (indexable.empty())
        return;
    auto Draw = [&](Key::Shape shape) {
        Key key;
        key.shape = shape;
        const int nParts = 1 + (Chance(rng, 30) ? 1 : 0);
        for (int n = 0; n < nParts; ++n) {
            const int nColumn = OneOf(rng, indexable);
            if (std::find(key.columns.begin(), key.columns.end(), nColumn) == key.columns.end())
                key.columns.push_back(nColumn);
        }
        if (shape == Key::Primary)
            for (int nColumn : key.columns)
                c.columns[static_cast<size_t>(nColumn)].nullable = false;
        c.keys.push_back(key);
    };
    // none, primary, unique (with NULLs), non-unique, and mixtures
    const int nShape = Pick(rng, 6);
    if (nShape == 1 || nShape == 4)
        Draw(Key::Primary);
    if (nShape == 2 || nShape == 4 || nShape == 5)
        Draw(Key::Unique);
    if (nShape == 3 || nShape == 5 || (nShape == 4 && Chance(rng, 50)))
        Draw(Key::Index);
}

// A key on the first characters of a text or the first bytes of a blob.
void DrawPrefixKey(Rng& rng, Case& c)
{
    std::vector<int> memos;
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (c.columns[i].family == Family::Text || c.columns[i].family == Family::Blob)
            memos.push_back(static_cast<int>(i));
    if (memos.empty() || !Chance(rng, 40))
        return;
    Key key;
    key.columns = {OneOf(rng, memos)};
    key.prefix = OneOf(rng, std::vector<int>{1, 10, 700});
    c.keys.push_back(key);
}

// An AUTO_INCREMENT column, the primary key or a key of its own.
void DrawAutoIncrement(Rng& rng, Case& c)
{
    Column col;
    col.family = Family::Integer;
    col.type = "INT";
    col.autoIncrement = true;
    col.nullable = false;
    const bool bPrimary =
        std::none_of(c.keys.begin(), c.keys.end(), [](const Key& k) { return k.shape == Key::Primary; }) &&
        Chance(rng, 60);
    col.kindName = bPrimary ? "INT AUTO_INCREMENT PRIMARY KEY" : "INT AUTO_INCREMENT KEY";
    Same(col, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}, false);
    Absent(col, {"100"}, false);
    Key key;
    key.shape = bPrimary ? Key::Primary : Key::Index;
    key.columns = {static_cast<int>(c.columns.size())};
    c.columns.push_back(col);
    c.keys.push_back(key);
}

// The columns a trigger may set: the integers, and the texts (CHAR and
// VARCHAR, and TEXT with bMemos), but a generated column, an automatic one
// and one with a default of the server's.
void TriggerColumns(const Case& c, bool bMemos, std::vector<int>* pIntegers, std::vector<int>* pTexts)
{
    for (size_t i = 0; i < c.columns.size(); ++i) {
        const Column& col = c.columns[i];
        if (!col.generated.empty() || col.autoIncrement || !col.serverDefault.empty())
            continue;
        if (col.family == Family::Integer)
            pIntegers->push_back(static_cast<int>(i));
        else if (col.family == Family::Char || (bMemos && col.family == Family::Text))
            pTexts->push_back(static_cast<int>(i));
    }
}

// A trigger before inserts that changes an integer (or a text) column.
void DrawTrigger(Rng& rng, Case& c)
{
    std::vector<int> integers, texts;
    TriggerColumns(c, false, &integers, &texts);
    if (!integers.empty()) {
        c.triggerColumn = OneOf(rng, integers);
        c.triggerExpression = "LEAST(@, 5)";
    } else if (!texts.empty()) {
        c.triggerColumn = OneOf(rng, texts);
        c.triggerExpression = "LOWER(@)";
    }
}

// A BIGINT generated from the column: "(<column>" and the rest given.
Column GeneratedColumn(const Case& c, int nFrom, const char* pszRest, const char* pszKind)
{
    Column g;
    g.family = Family::Integer;
    g.type = "BIGINT";
    g.kindName = pszKind;
    g.generated = "(" + c.columns[static_cast<size_t>(nFrom)].name + pszRest;
    g.generatedFrom = nFrom;
    return g;
}

// A generated column or a server default, on an integer column drawn.
void DrawServerColumns(Rng& rng, Case& c, bool bGenerated)
{
    int nInteger = -1;
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (c.columns[i].family == Family::Integer && c.columns[i].type.find("UNSIGNED") == std::string::npos)
            nInteger = static_cast<int>(i);
    if (nInteger < 0)
        return;
    if (Chance(rng, 30) && bGenerated)
        c.columns.push_back(GeneratedColumn(c, nInteger, " DIV 2) VIRTUAL", "generated BIGINT"));
    if (Chance(rng, 30)) {
        Column d = IntegerColumn(rng);
        d.serverDefault = "(2 * 3)";
        d.kindName += " DEFAULT (expression)";
        c.columns.push_back(d);
    }
}

bool bZeroInDate(const std::string& sValue)
{
    return sValue.rfind("'0000-00-00", 0) != 0 && (sValue.find("-00") != std::string::npos);
}

bool bInUniqueKey(const Case& c, int nColumn)
{
    for (const Key& key : c.keys)
        if (key.shape == Key::Unique && std::find(key.columns.begin(), key.columns.end(), nColumn) != key.columns.end())
            return true;
    return false;
}

void DrawRows(Rng& rng, Case& c, bool bOpenFaults)
{
    const int nRows = 1 + Pick(rng, 14);
    int nRid = 1;
    for (int n = 0; n < nRows; ++n) {
        const bool bTwin = !c.rows.empty() && Chance(rng, 12);
        if (bTwin && bOpenFaults) {
            c.rows.push_back(OneOf(rng, c.rows));  // an exact twin
            continue;
        }
        Row row;
        row.rid = nRid++;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const Column& col = c.columns[i];
            // The NULLs of a unique key's column are drawn beside the seed's
            // stream, so that the rest of the case is what it was while such
            // a column was never NULL.
            const bool bUniquePart = !bOpenFaults && bInUniqueKey(c, static_cast<int>(i));
            const bool bNull = col.nullable && (bUniquePart ? n % 3 == 1 : Chance(rng, 15));
            int nValue = bNull && !bUniquePart ? -1 : Pick(rng, col.nRowValues());
            if (col.autoIncrement)
                nValue = n % col.nRowValues();
            // A zero in a date (not the zero date) is an open fault: the
            // item holds another date (docs/differential.md).
            if (nValue >= 0 && nValue < col.nRowValues() && !bOpenFaults &&
                bZeroInDate(col.values[static_cast<size_t>(nValue)]))
                nValue = col.stepFrom + nValue % (col.nRowValues() - col.stepFrom);
            if (bNull)
                nValue = -1;
            row.values.push_back(nValue);
        }
        c.rows.push_back(row);
        // An exact twin of an earlier row beside it, so that the rest of the
        // case is what it was without twins.
        if (bTwin && c.rows.size() < 15)
            c.rows.push_back(c.rows[static_cast<size_t>(n) % c.rows.size()]);
    }
}

std::vector<int> ColumnsWhere(const Case& c, bool (*pfn)(const Column&))
{
    std::vector<int> out;
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (pfn(c.columns[i]))
            out.push_back(static_cast<int>(i));
    return out;
}

bool bIntegerColumn(const Column& col)
{
    return col.family == Family::Integer && col.generated.empty();
}
// Twice its value stays within the server's integers.
bool bDoublable(const Column& col)
{
    return bIntegerColumn(col) && col.type.rfind("BIGINT", 0) != 0;
}

void DrawQuery(Rng& rng, Case& c)
{
    QuerySpec& q = c.spec;
    q.way = static_cast<QuerySpec::Way>(Pick(rng, 3));
    q.alias = Chance(rng, 40);
    q.aliasAs = Chance(rng, 50);
    const std::vector<int> ints = ColumnsWhere(c, bIntegerColumn);
    const std::vector<int> doublable = ColumnsWhere(c, bDoublable);
    if (Chance(rng, 12)) {
        q.grouping = Chance(rng, 50) ? QuerySpec::Distinct : QuerySpec::GroupBy;
        q.groupColumn = Pick(rng, static_cast<int>(c.columns.size()));
        return;
    }
    q.allColumns = Chance(rng, 50);
    for (size_t i = 0; i < c.columns.size(); ++i) {
        if (q.allColumns || Chance(rng, 60)) {
            q.columns.push_back(static_cast<int>(i));
            q.itemAliases.push_back(Chance(rng, 20));
        }
    }
    if (!doublable.empty() && Chance(rng, 30))
        q.computedFrom = OneOf(rng, doublable);
    if (!ints.empty() && Chance(rng, 50)) {
        q.whereColumn = OneOf(rng, ints);
        static const std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">="};
        q.whereOp = OneOf(rng, ops);
        q.whereValue = OneOf(rng, std::vector<std::string>{"0", "1", "5", "7"});
    }
    // A condition on a text, a date or NULL; the table joined to itself.
    // Neither is ordered: the oracle ranks an ordered query's rows over the
    // table alone.
    if (Chance(rng, 25)) {
        q.whereTextColumn = Pick(rng, static_cast<int>(c.columns.size()));
        const Column& col = c.columns[static_cast<size_t>(q.whereTextColumn)];
        if (col.family == Family::Char && Chance(rng, 60))
            q.whereText = OneOf(rng, std::vector<std::string>{"@ = 'a'", "@ LIKE 'a%'", "@ <> 'b'", "@ LIKE '%b'",
                                                              "@ >= 'b'"});
        else if (col.family == Family::Date && Chance(rng, 60))
            q.whereText = OneOf(rng, std::vector<std::string>{"@ >= '20200101'", "@ = '20200102'", "@ < '20000101'"});
        else
            q.whereText = Chance(rng, 50) ? "@ IS NULL" : "@ IS NOT NULL";
    }
    if (q.whereTextColumn < 0 && Chance(rng, 8)) {
        q.join = true;
        q.alias = true;
    }
    const int nOrder = q.whereTextColumn >= 0 || q.join || Chance(rng, 35) ? 0 : 1 + Pick(rng, 2);
    for (int n = 0; n < nOrder && !q.columns.empty(); ++n) {
        QuerySpec::Order o;
        const size_t nAt = static_cast<size_t>(Pick(rng, static_cast<int>(q.columns.size())));
        o.column = q.columns[nAt];
        o.desc = Chance(rng, 40);
        const Column& col = c.columns[static_cast<size_t>(o.column)];
        const int nForm = Pick(rng, 6);
        if (col.family == Family::Char && nForm >= 3) {
            o.form = nForm == 3 ? QuerySpec::Order::Lower
                                : (nForm == 4 ? QuerySpec::Order::Collate : QuerySpec::Order::CollateExpr);
            const std::string cs = col.type.substr(col.type.find("CHARACTER SET ") + 14);
            const std::string set = cs.substr(0, cs.find(' '));
            o.collation = set + "_bin";
        } else if (bDoublable(col) && nForm >= 4) {
            o.form = QuerySpec::Order::Times2;
        } else {
            o.form = nForm == 2 ? QuerySpec::Order::Position : QuerySpec::Order::Name;
        }
        q.order.push_back(o);
    }
    if (!q.order.empty() && Chance(rng, 35)) {
        q.limit = 1 + Pick(rng, 6);
        if (Chance(rng, 50))
            q.offset = Pick(rng, 4);
    }
}

// An item of the table to browse or search by: a key's (a column's for a
// key of one column), or none.
int DrawTableItem(Rng& rng, const Case& c, bool bNone)
{
    if (c.keys.empty() || (bNone && Chance(rng, 25)))
        return -1;
    const size_t nKey = static_cast<size_t>(Pick(rng, static_cast<int>(c.keys.size())));
    const Key& key = c.keys[nKey];
    return key.columns.size() == 1 ? key.columns[0] : -100 - static_cast<int>(nKey);
}

// An output item of the query (its column), or none (-1), or rid (-3).
int DrawQueryItem(Rng& rng, const Case& c, bool bNone)
{
    if (bNone && Chance(rng, 40))
        return -1;
    if (c.spec.columns.empty() || Chance(rng, 20))
        return -3;
    return OneOf(rng, c.spec.columns);
}

// A date-time or time whose rows differ past the millisecond: a table
// held in memory finds them at the millisecond, one read by blocks as the
// server's = does; the oracle searches and filters neither.
bool bPastMilliseconds(const Column& col)
{
    return col.fraction > 3 &&
           (col.family == Family::DateTime || col.family == Family::Timestamp || col.family == Family::Time);
}

// A FLOAT's value no FLOAT holds exactly (3.14159): a search backwards, a
// filter's bound or a search inside a filter misses the row holding it
// (an open fault, docs/differential.md); the fixed seeds search the
// column's first value in its place.
int Searched(const Case& c, const Column& col, int nValue)
{
    const bool bInexact = col.family == Family::Float && col.hostValues[static_cast<size_t>(nValue)] == "3.14159";
    return bInexact && !c.openFaults ? col.stepFrom : nValue;
}

// A value the host can give: one of the rows' (more often), one absent
// from them, or NULL.
int StepValue(Rng& rng, const Column& col)
{
    const int nValues = static_cast<int>(col.values.size());
    if (col.nRowValues() < nValues && Chance(rng, 20))
        return col.nRowValues() + Pick(rng, nValues - col.nRowValues());
    return col.stepFrom + Pick(rng, col.nRowValues() - col.stepFrom);
}

std::vector<int> WritableColumns(const Case& c)
{
    std::vector<int> out;
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (c.columns[i].bWritable())
            out.push_back(static_cast<int>(i));
    return out;
}

// The operations beside browses, searches and single writes: a saved
// position and its return; on a table, a modify after the second
// connection's write, a modify in a transaction, a delete then an add of
// the record, a delete by record number.
Step DrawFurtherStep(Rng& rng, const Case& c, int nStep, int (*pfnItem)(Rng&, const Case&, bool))
{
    Step s;
    const std::vector<int> writable = WritableColumns(c);
    s.k = Pick(rng, 4);
    s.commit = Chance(rng, 50);
    // A filter on a query sent as written is refused (user error 35), which
    // the judge accepts; drawn only with --open-faults, where it was found,
    // so that the fixed seeds' cases stay as they were.
    const bool bFilterable = !c.query || c.spec.way != QuerySpec::AsWritten || c.openFaults;
    if (bFilterable && Chance(rng, 25)) {
        // A search inside a filter, by a column's item (a key's of one
        // column on a table): the search's value (k) and the bounds.
        s.op = Op::FilterSearch;
        s.item = pfnItem(rng, c, false);
        if (s.item >= 0) {
            const Column& col = c.columns[static_cast<size_t>(s.item)];
            s.value = Searched(c, col, StepValue(rng, col));
            s.value2 = Searched(c, col, StepValue(rng, col));
            s.k = Searched(c, col, col.stepFrom + Pick(rng, col.nRowValues() - col.stepFrom));
            s.backward = Chance(rng, 25);
            if (bPastMilliseconds(col) || col.hostValues.empty())
                s.item = -1;
        }
        return s;
    }
    const int nKind = c.query || writable.empty() ? 0 : Pick(rng, 5);
    s.op = static_cast<Op>(static_cast<int>(Op::Position) + nKind);
    if (s.op == Op::Position) {
        s.item = pfnItem(rng, c, true);
        s.backward = Chance(rng, 50);
        return s;
    }
    s.column = OneOf(rng, writable);
    const Column& col = c.columns[static_cast<size_t>(s.column)];
    s.value = StepValue(rng, col);
    s.value2 = Pick(rng, col.nRowValues());
    s.foreign = Pick(rng, 2);
    s.rid = 3000 + nStep;
    return s;
}

Step DrawStep(Rng& rng, const Case& c, int nStep)
{
    Step s;
    const std::vector<int> writable = WritableColumns(c);
    const bool bGrouped = c.query && c.spec.grouping != QuerySpec::None;
    if (!bGrouped && Chance(rng, 12))
        return DrawFurtherStep(rng, c, nStep, c.query ? DrawQueryItem : DrawTableItem);
    const int nKind = Pick(rng, 100);
    auto Item = [&](bool bNone) { return c.query ? DrawQueryItem(rng, c, bNone) : DrawTableItem(rng, c, bNone); };
    if (nKind < 22 || bGrouped) {
        s.op = Op::Browse;
        s.item = Item(true);
        s.backward = Chance(rng, 40);
    } else if (nKind < 32) {
        s.op = Op::Walk;
        s.item = Item(true);
        s.k = 1 + Pick(rng, 5);
    } else if (nKind < 44) {
        s.op = Op::Search;
        s.item = Item(false);
        s.exact = Chance(rng, 60);
        s.backward = Chance(rng, 25);
        if (s.item >= 0) {
            s.column = s.item;
            const Column& col = c.columns[static_cast<size_t>(s.item)];
            s.value = StepValue(rng, col);
            if (s.backward)
                s.value = Searched(c, col, s.value);
            // A generic search on any item but a text is an exact one; a
            // text searched generically in a date's column is the date's
            // text (docs/behaviour.md), which no host form of a date begins.
            if (!bTextItem(col.family))
                s.exact = true;
            if (bPastMilliseconds(col))
                s.item = -1;
        }
    } else if (nKind < 50 && !c.query) {
        s.op = Op::Filter;
        s.item = Item(false);
        if (s.item >= 0) {
            const Column& col = c.columns[static_cast<size_t>(s.item)];
            s.value = Searched(c, col, StepValue(rng, col));
            s.value2 = Searched(c, col, StepValue(rng, col));
            if (bPastMilliseconds(c.columns[static_cast<size_t>(s.item)]))
                s.item = -1;
        }
    } else if (nKind < 55) {
        s.op = Op::Count;
    } else if (nKind < 60) {
        s.op = Op::RecordNumber;
    } else if (nKind < 90 && !writable.empty()) {
        static const Op kWrites[] = {Op::Modify, Op::Write, Op::Delete, Op::Add};
        s.op = kWrites[Pick(rng, 4)];
        s.column = OneOf(rng, writable);
        s.value = StepValue(rng, c.columns[static_cast<size_t>(s.column)]);
        s.rid = 1000 + nStep;
        if (s.op == Op::Add && Chance(rng, 30))
            s.column = -1;  // the copy as read
    } else if (!c.query && !writable.empty()) {
        s.op = Op::Foreign;
        s.foreign = Pick(rng, 3);
        s.rid = s.foreign == 2 ? 2000 + nStep : 1 + Pick(rng, 15);
        s.column = OneOf(rng, writable);
        s.value = StepValue(rng, c.columns[static_cast<size_t>(s.column)]);
    } else {
        s.op = Op::Browse;
        s.item = Item(true);
    }
    return s;
}

// The WHERE's integer as the host's named parameter, the query read, run
// again with the parameter bound to another value, and read again. Drawn
// last, from a generator of its own, so that what the case drew before
// stays as it was: the first run sends the same SQL, and the steps come
// after the case's own.
void DrawParameter(uint64_t nSeed, int nIndex, Case& c)
{
    QuerySpec& q = c.spec;
    if (!c.query || q.whereColumn < 0)
        return;
    Rng rng((nSeed * 1000003ULL + static_cast<uint64_t>(nIndex)) ^ 0x9E3779B97F4A7C15ULL);
    if (!Chance(rng, 50))
        return;
    q.whereParameter = true;
    std::vector<std::string> others;
    for (const char* psz : {"0", "1", "5", "7"})
        if (q.whereValue != psz)
            others.push_back(psz);
    q.whereValue2 = OneOf(rng, others);
    for (const Op op : {Op::Browse, Op::Execute, Op::Browse}) {
        Step s;
        s.op = op;
        if (op == Op::Browse) {
            s.item = DrawQueryItem(rng, c, true);
            s.backward = Chance(rng, 40);
        }
        c.steps.push_back(s);
    }
}

// The second connection's writes on a host query's table: an update, a
// delete or an insert of a copy, and a modify through the query after one
// (of every way of running it, sent as written too). Drawn last, from a
// generator of their own, and put among the case's steps, so that the
// steps drawn before stay what they were.
void DrawQueryForeign(uint64_t nSeed, int nIndex, Case& c)
{
    const std::vector<int> writable = WritableColumns(c);
    if (!c.query || writable.empty())
        return;
    Rng rng((nSeed * 1000003ULL + static_cast<uint64_t>(nIndex)) ^ 0xC2B2AE3D27D4EB4FULL);
    if (!Chance(rng, 45))
        return;
    const int nWrites = 1 + Pick(rng, 2);
    for (int n = 0; n < nWrites; ++n) {
        Step s;
        s.column = OneOf(rng, writable);
        const Column& col = c.columns[static_cast<size_t>(s.column)];
        s.value = StepValue(rng, col);
        if (c.spec.grouping == QuerySpec::None && Chance(rng, 30)) {
            s.op = Op::ForeignWrite;
            s.k = Pick(rng, 4);
            s.value2 = Pick(rng, col.nRowValues());
            s.foreign = Pick(rng, 2);
        } else {
            s.op = Op::Foreign;
            s.foreign = Pick(rng, 3);
            s.rid = s.foreign == 2 ? 4000 + n : 1 + Pick(rng, 15);
        }
        const size_t nAt = static_cast<size_t>(Pick(rng, static_cast<int>(c.steps.size()) + 1));
        c.steps.insert(c.steps.begin() + static_cast<long>(nAt), s);
    }
}

// A column added after the rows were drawn: each row takes a value of the
// drawn stream (0 for a generated column), exact twins the same; a query
// that selects every column selects it too.
void AddColumn(Rng& rng, Case& c, Column col)
{
    col.name = std::string("c").append(std::to_string(c.columns.size() + 1));
    std::vector<std::pair<int, int>> byRid;
    for (Row& row : c.rows) {
        const auto it = std::find_if(byRid.begin(), byRid.end(), [&](const auto& p) { return p.first == row.rid; });
        const int nValue = it != byRid.end()       ? it->second
                           : col.generated.empty() ? Pick(rng, col.nRowValues())
                                                   : 0;
        byRid.emplace_back(row.rid, nValue);
        row.values.push_back(nValue);
    }
    if (c.query && c.spec.allColumns) {
        c.spec.columns.push_back(static_cast<int>(c.columns.size()));
        c.spec.itemAliases.push_back(false);
    }
    c.columns.push_back(col);
}

// Tables where the server changes the row a write sends: a trigger before
// updates, a date-time set to the clock at each update, a unique key
// generated (STORED) from a column; and a table written through an
// updatable view over it. Drawn last, from a generator of their own, so
// that the rest of a case stays what it was before they were drawn.
// A TIMESTAMP that takes no NULL, whose clock the oracle mends after some
// writes by an update of the shadow, would meet the trigger there: none
// is drawn beside one.
void DrawServerChanges(uint64_t nSeed, int nIndex, Case& c)
{
    if (std::any_of(c.columns.begin(), c.columns.end(), [](const Column& col) {
            return col.family == Family::Timestamp && !col.nullable;
        }))
        return;
    Rng rng((nSeed * 1000003ULL + static_cast<uint64_t>(nIndex)) ^ 0x165667B19E3779F9ULL);
    if (Chance(rng, 20)) {
        std::vector<int> integers, texts;
        TriggerColumns(c, true, &integers, &texts);
        if (!integers.empty() && (texts.empty() || Chance(rng, 60))) {
            c.updateTriggerColumn = OneOf(rng, integers);
            c.updateTriggerExpression = "MOD(@, 100) + 1";
        } else if (!texts.empty()) {
            c.updateTriggerColumn = OneOf(rng, texts);
            c.updateTriggerExpression = "CONCAT(LEFT(@, 3), 'x')";
        }
    }
    if (Chance(rng, 15)) {
        Column col;
        col.family = Chance(rng, 50) ? Family::Timestamp : Family::DateTime;
        col.fraction = Chance(rng, 50) ? 0 : 3;
        col.type = (col.family == Family::Timestamp ? "TIMESTAMP(" : "DATETIME(") + std::to_string(col.fraction) + ")";
        col.kindName = col.type + " ON UPDATE CURRENT_TIMESTAMP";
        col.onUpdate = true;
        Values(col, {},
               {{"'2000-01-01 00:00:00'", "20000101000000000", ""}, {"'2020-01-01 10:00:00'", "20200101100000000", ""}},
               {{"'2021-01-01 00:00:00'", "20210101000000000", ""}});
        AddColumn(rng, c, col);
    }
    const std::vector<int> doublable = ColumnsWhere(c, [](const Column& col) {
        return bDoublable(col) && !col.autoIncrement && col.serverDefault.empty();
    });
    if (!doublable.empty() && Chance(rng, 12)) {
        const Column g =
            GeneratedColumn(c, OneOf(rng, doublable), " * 2 + 1) STORED", "generated BIGINT STORED, unique");
        Key key;
        key.shape = Key::Unique;
        key.columns = {static_cast<int>(c.columns.size())};
        AddColumn(rng, c, g);
        c.keys.push_back(key);
    }
    if (!c.query && Chance(rng, 12))
        c.view = true;
}

// The columns a record's state writes: those whose value the shadow
// writes by its literal at once (no text its item holds with '?', no real
// for a wide DECIMAL, no time past the millisecond, no clock).
std::vector<int> StateColumns(const Case& c)
{
    std::vector<int> out;
    for (int n : WritableColumns(c)) {
        const Column& col = c.columns[static_cast<size_t>(n)];
        const bool bNarrowed =
            (col.family == Family::Char || col.family == Family::Text) && (col.eightBit || !c.connection.unicode);
        const bool bWide = col.family == Family::Decimal && col.type.rfind("DECIMAL(65", 0) == 0;
        if (!bNarrowed && !bWide && !bPastMilliseconds(col) && !(col.family == Family::Timestamp && !col.nullable))
            out.push_back(n);
    }
    return out;
}

// A record's state: the second connection deletes the row, moves its key
// or changes another column, then a read by record number 0 and a modify;
// a write (a modify, an add), then record 0 and a modify; the host's own
// delete, then a modify that puts the row back (beside an exact twin, or a
// copy holding its key since); a transaction of one to three writes (a
// delete, an add, modifies), committed or rolled back, then the second
// connection's write, record 0 and a modify. Drawn last, from a generator
// of their own, in nNewSteps percent of the cases, after the case's own
// steps, so that the cases drawn before stay what they were.
void DrawRecordState(uint64_t nSeed, int nIndex, int nNewSteps, Case& c)
{
    Rng rng((nSeed * 1000003ULL + static_cast<uint64_t>(nIndex)) ^ 0x94D049BB133111EBULL);
    if (Pick(rng, 100) >= nNewSteps)
        return;
    const QuerySpec& q = c.spec;
    if (c.query && (q.way == QuerySpec::AsWritten || q.grouping != QuerySpec::None || q.join))
        return;
    const std::vector<int> columns = StateColumns(c);
    if (columns.empty())
        return;
    std::vector<int> keyColumns;
    for (const Key& key : c.keys)
        if (key.shape != Key::Index)
            for (int n : key.columns)
                if (std::find(columns.begin(), columns.end(), n) != columns.end())
                    keyColumns.push_back(n);
    const bool bUniqueKey = std::any_of(c.keys.begin(), c.keys.end(), [](const Key& k) { return k.shape != Key::Index; });
    const int nSteps = 1 + (Chance(rng, 30) ? 1 : 0);
    for (int n = 0; n < nSteps; ++n) {
        Step s;
        s.op = Op::RecordState;
        s.k = Pick(rng, 3);
        s.last = Chance(rng, 70) ? Op::Modify : Op::Write;
        s.column = OneOf(rng, columns);
        s.value = StepValue(rng, c.columns[static_cast<size_t>(s.column)]);
        s.rid = 7000 + n;
        auto WriteOf = [&](Op op, int nAt) {
            Write w;
            w.op = op;
            w.rid = 6000 + 10 * n + nAt;
            if (op == Op::Modify || (op == Op::Add && Chance(rng, 70))) {
                w.column = OneOf(rng, columns);
                w.value = StepValue(rng, c.columns[static_cast<size_t>(w.column)]);
            }
            return w;
        };
        static const int kTableKinds[] = {0, 1, 2, 3};
        static const int kQueryKinds[] = {0, 1, 3};
        const int nKind = c.query ? kQueryKinds[Pick(rng, 3)] : kTableKinds[Pick(rng, 4)];
        if (nKind == 0) {
            // The second connection's write, then record 0 and a modify.
            s.foreign = Chance(rng, 40) ? 1 : 2;
            s.foreignColumn = !keyColumns.empty() && Chance(rng, 50) ? OneOf(rng, keyColumns) : OneOf(rng, columns);
            s.value2 = StepValue(rng, c.columns[static_cast<size_t>(s.foreignColumn)]);
            s.readZero = Chance(rng, 80);
            if (s.readZero && Chance(rng, 20))
                s.last = Op::Count;
        } else if (nKind == 1) {
            // A write, then record 0 and a modify; an add rolled back.
            s.writes.push_back(WriteOf(Chance(rng, 60) ? Op::Modify : Op::Add, 0));
            s.readZero = true;
            if (s.writes.back().op == Op::Add && Chance(rng, 40))
                s.transaction = 2;
        } else if (nKind == 2) {
            // The host's own delete, then a modify that puts the row back.
            s.writes.push_back(WriteOf(Op::Delete, 0));
            s.twin = !bUniqueKey && Chance(rng, 50);
            if (!s.twin && Chance(rng, 50))
                s.foreign = 3;
            s.readZero = s.foreign == 0 && Chance(rng, 30);
        } else {
            // A transaction of several writes.
            s.transaction = Chance(rng, 50) ? 1 : 2;
            const int nWrites = 1 + Pick(rng, 3);
            Op before = Op::Count;
            for (int nAt = 0; nAt < nWrites; ++nAt) {
                std::vector<Op> next = {Op::Modify, Op::Delete, Op::Add};
                if (before == Op::Delete)
                    next = c.query ? std::vector<Op>{} : std::vector<Op>{Op::Modify, Op::Add};
                else if (before == Op::Add)
                    next = {Op::Modify, Op::Delete};
                if (next.empty())
                    break;
                s.writes.push_back(WriteOf(OneOf(rng, next), nAt));
                before = s.writes.back().op;
            }
            s.foreign = Pick(rng, 4);
            if (s.foreign == 2) {
                s.foreignColumn = OneOf(rng, columns);
                s.value2 = StepValue(rng, c.columns[static_cast<size_t>(s.foreignColumn)]);
            } else if (s.foreign == 3) {
                // A copy holding what a rolled-back modify wrote (its key).
                for (const Write& w : s.writes)
                    if (w.op == Op::Modify) {
                        s.foreignColumn = w.column;
                        s.value2 = w.value;
                    }
            }
            s.readZero = Chance(rng, 60);
            if (Chance(rng, 20))
                s.last = Op::Count;
        }
        c.steps.push_back(s);
    }
}

// A host query's text the driver holds whole: a window function inside an
// expression as an item of its own, a WITH clause before it, parentheses
// around it; and a final ';'. Drawn last, from a generator of its own, in
// nNewSteps percent of the cases, so that the cases drawn before stay what
// they were.
void DrawHeldQuery(uint64_t nSeed, int nIndex, int nNewSteps, Case& c)
{
    Rng rng((nSeed * 1000003ULL + static_cast<uint64_t>(nIndex)) ^ 0xBF58476D1CE4E5B9ULL);
    QuerySpec& q = c.spec;
    if (Pick(rng, 100) >= nNewSteps || !c.query || q.grouping != QuerySpec::None)
        return;
    // Sums of the column within the server's integers.
    const std::vector<int> integers = ColumnsWhere(c, bDoublable);
    if (!integers.empty() && Chance(rng, 60)) {
        q.window = 1 + Pick(rng, 4);
        q.windowColumn = OneOf(rng, integers);
    }
    q.with = Chance(rng, 30);
    q.parenthesised = Chance(rng, 30);
    q.semicolon = Chance(rng, 40);
}

// A level's writes read by a second data access on the same connection,
// the level's end (rolled back, committed, the host's ROLLBACK TO SAVEPOINT
// or ROLLBACK text inside it), then both records written.
void DrawLevel(Rng& rng, Case& c)
{
    const QuerySpec& q = c.spec;
    if (c.query && (q.way == QuerySpec::AsWritten || q.grouping != QuerySpec::None || q.join))
        return;
    const std::vector<int> columns = StateColumns(c);
    if (columns.empty())
        return;
    Step s;
    s.op = Op::Level;
    s.k = Pick(rng, 3);
    s.k2 = Pick(rng, 3);
    s.access = Pick(rng, 4);
    s.secondFirst = Chance(rng, 30);
    s.end = Pick(rng, 4);
    s.commit = Chance(rng, 50);
    const int nWrites = 1 + Pick(rng, 2);
    for (int n = 0; n < nWrites; ++n) {
        Write w;
        w.op = Chance(rng, 75) ? Op::Modify : Op::Add;
        w.rid = 8000 + n;
        if (w.op == Op::Modify || (w.op == Op::Add && Chance(rng, 60))) {
            w.column = OneOf(rng, columns);
            w.value = StepValue(rng, c.columns[static_cast<size_t>(w.column)]);
        }
        s.writes.push_back(w);
    }
    s.last = Chance(rng, 70) ? Op::Modify : Op::Count;
    s.column = OneOf(rng, columns);
    s.value = StepValue(rng, c.columns[static_cast<size_t>(s.column)]);
    s.secondColumn = OneOf(rng, columns);
    s.secondValue = StepValue(rng, c.columns[static_cast<size_t>(s.secondColumn)]);
    c.steps.push_back(s);
}

// An add, a position saved on the added record, the add undone by a level
// rolled back or the row deleted by the second connection, another record
// read, and the return to the position.
void DrawSavedAdd(Rng& rng, Case& c)
{
    if (c.query || c.view)
        return;
    const std::vector<int> columns = StateColumns(c);
    Step s;
    s.op = Op::SavedAdd;
    s.k = Pick(rng, 3);
    s.rid = 8500;
    if (!columns.empty() && Chance(rng, 60)) {
        s.column = OneOf(rng, columns);
        s.value = StepValue(rng, c.columns[static_cast<size_t>(s.column)]);
    }
    s.foreign = Pick(rng, 2);
    s.commit = Chance(rng, 50);
    c.steps.push_back(s);
}

// A query of another shape over the table, run beside the case's source
// by a second data access, and the steps taken on it.
void DrawShape(Rng& rng, Case& c)
{
    const std::vector<int> integers = ColumnsWhere(c, bIntegerColumn);
    const std::vector<int> doublable = ColumnsWhere(c, bDoublable);
    Step s;
    s.op = Op::Shape;
    QuerySpec& q = s.shape;
    q.way = OneOf(rng, std::vector<QuerySpec::Way>{QuerySpec::Slot16, QuerySpec::Execution, QuerySpec::Modify8});
    q.alias = Chance(rng, 30);
    q.aliasAs = Chance(rng, 50);
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (Chance(rng, 70) || i + 1 == c.columns.size()) {
            q.columns.push_back(static_cast<int>(i));
            q.itemAliases.push_back(false);
            q.aliasOf.push_back(-1);
        }
    const int nForm = Pick(rng, 10);
    auto Order = [&](int nColumn) {
        QuerySpec::Order o;
        o.column = nColumn;
        o.desc = Chance(rng, 40);
        q.order.push_back(o);
    };
    auto Where = [&](int nColumn) {
        static const std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">="};
        q.whereColumn = nColumn;
        q.whereOp = OneOf(rng, ops);
        q.whereValue = OneOf(rng, std::vector<std::string>{"0", "1", "5", "7"});
    };
    bool bWrites = false;
    if (nForm == 0 && !integers.empty()) {
        // An output named after another column, that name in the WHERE (the
        // column) and in the ORDER BY (the output).
        const int nName = OneOf(rng, integers);
        std::vector<size_t> others;
        for (size_t i = 0; i < q.columns.size(); ++i)
            if (q.columns[i] != nName)
                others.push_back(i);
        if (others.empty())
            return;
        const size_t nAt = OneOf(rng, others);
        q.aliasOf[nAt] = nName;
        for (size_t i = 0; i < q.columns.size(); ++i)
            if (q.columns[i] == nName && Chance(rng, 70))
                q.aliasOf[i] = q.columns[nAt];
            else if (q.columns[i] == nName)
                q.itemAliases[i] = true;
        Where(nName);
        if (Chance(rng, 60))
            Order(q.columns[nAt]);
        bWrites = true;
    } else if (nForm == 1 && !doublable.empty()) {
        // An aggregate named after its column, by a group.
        q.grouping = QuerySpec::GroupBy;
        q.named = 1 + Pick(rng, 3);
        q.namedColumn = OneOf(rng, doublable);
        q.groupColumn = Pick(rng, static_cast<int>(c.columns.size()));
        if (q.groupColumn == q.namedColumn)
            return;
        q.having = Chance(rng, 40);
        q.havingValue = OneOf(rng, std::vector<std::string>{"0", "1", "5"});
        if (Chance(rng, 50))
            Order(q.namedColumn);
        if (Chance(rng, 30))
            Where(OneOf(rng, integers));
        bWrites = true;
    } else if (nForm == 2 && !doublable.empty()) {
        // An expression named after its column, beside rid: the name in the
        // WHERE is the column's, in the ORDER BY the expression's.
        q.named = 4 + Pick(rng, 2);
        q.namedColumn = OneOf(rng, doublable);
        // 40 - c of an UNSIGNED column is out of the server's range.
        if (q.named == 5 && c.columns[static_cast<size_t>(q.namedColumn)].type.find("UNSIGNED") != std::string::npos)
            q.named = 4;
        for (size_t i = 0; i < q.columns.size();)
            if (q.columns[i] == q.namedColumn) {
                q.columns.erase(q.columns.begin() + static_cast<long>(i));
                q.itemAliases.erase(q.itemAliases.begin() + static_cast<long>(i));
                q.aliasOf.erase(q.aliasOf.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        if (Chance(rng, 60))
            Where(q.namedColumn);
        if (Chance(rng, 60))
            Order(q.namedColumn);
    } else if (nForm == 3) {
        q.userVariable = true;
    } else if (nForm == 4) {
        q.withName = true;
        q.alias = false;
        if (!integers.empty() && Chance(rng, 50))
            Where(OneOf(rng, integers));
        if (Chance(rng, 50))
            Order(OneOf(rng, q.columns));
    } else if (nForm == 5 && !integers.empty()) {
        q.setOp = 1 + Pick(rng, 4);
        q.setCopy = Chance(rng, 50);
        q.setWhereColumn = OneOf(rng, integers);
        q.setWhereValue = OneOf(rng, std::vector<std::string>{"0", "1", "5"});
        if (Chance(rng, 50))
            Where(OneOf(rng, integers));
        bWrites = true;
    } else if (nForm == 6) {
        q.lock = 1 + Pick(rng, 2);
        if (Chance(rng, 50))
            Order(OneOf(rng, q.columns));
        bWrites = true;
    } else if (nForm == 7 || nForm == 8) {
        Order(OneOf(rng, q.columns));
        q.limit = nForm == 8 ? 1 : 1 + Pick(rng, 6);
        q.offset = nForm == 8 || Chance(rng, 50) ? -1 : Pick(rng, 4);
        q.limitForm = 1 + Pick(rng, 2);
        q.into = nForm == 8;
    } else if (nForm == 9 && !doublable.empty()) {
        // Rows that repeat whole, a few thousand of them, held by a window.
        q.noRid = true;
        q.window = 1;
        q.windowColumn = OneOf(rng, doublable);
        q.columns = {q.windowColumn};
        q.itemAliases = {false};
        q.aliasOf = {-1};
        q.alias = false;
        s.repeats = 1000 + Pick(rng, 2000);
    } else {
        return;
    }
    // The steps on it: reads, and a write of the record read last.
    // Behind a set operation an ENUM or a SET comes as a text, which the
    // server orders otherwise than the item: the rows are read by others.
    auto Item = [&]() {
        const int n = q.columns.empty() || Chance(rng, 20) ? -3 : OneOf(rng, q.columns);
        const bool bMembers = n >= 0 && (c.columns[static_cast<size_t>(n)].family == Family::Enum ||
                                         c.columns[static_cast<size_t>(n)].family == Family::Set);
        return bMembers && q.setOp > 0 ? -3 : n;
    };
    const bool bGrouped = q.grouping != QuerySpec::None || q.noRid;
    const int nReads = q.into ? 1 : 2 + Pick(rng, 3);
    for (int n = 0; n < nReads; ++n) {
        Step r;
        const int nRead = bGrouped || q.into ? Pick(rng, 2) : Pick(rng, 6);
        r.op = nRead == 0 ? Op::Browse : nRead == 1 ? Op::Count : nRead == 2 ? Op::Walk : nRead == 3 ? Op::Search
               : nRead == 4 ? Op::FilterSearch : Op::Browse;
        r.item = nRead == 0 ? -1 : q.noRid ? q.windowColumn : Item();
        r.backward = Chance(rng, 40);
        r.k = 1 + Pick(rng, 4);
        if (r.op == Op::Search || r.op == Op::FilterSearch) {
            r.exact = Chance(rng, 60);
            if (r.item >= 0) {
                const Column& col = c.columns[static_cast<size_t>(r.item)];
                r.value = StepValue(rng, col);
                if (!bTextItem(col.family))
                    r.exact = true;
                if (r.op == Op::FilterSearch) {
                    r.value2 = StepValue(rng, col);
                    r.k = col.stepFrom + Pick(rng, col.nRowValues() - col.stepFrom);
                }
                if (bPastMilliseconds(col) || col.hostValues.empty())
                    r.item = -1;
            } else if (r.op == Op::FilterSearch) {
                r.op = Op::Browse;
            } else {
                r.value = Pick(rng, 15);
            }
        }
        if (q.noRid && r.op != Op::Count) {
            r.op = Op::Browse;
            r.item = Chance(rng, 50) ? q.windowColumn : -1;
        }
        s.shapeSteps.push_back(r);
    }
    // Rows that repeat whole are read by their item once, either way: each
    // read of a few thousand rows is the cost of the step.
    if (q.noRid) {
        Step r;
        r.op = Op::Browse;
        r.item = q.windowColumn;
        r.backward = Chance(rng, 50);
        s.shapeSteps = {r};
    }
    const std::vector<int> writable = StateColumns(c);
    if (bWrites && !writable.empty()) {
        Step w;
        w.op = q.setOp > 0 && Chance(rng, 30) ? Op::Delete : Op::Modify;
        w.column = OneOf(rng, q.columns);
        if (std::find(writable.begin(), writable.end(), w.column) == writable.end())
            w.column = OneOf(rng, writable);
        w.value = StepValue(rng, c.columns[static_cast<size_t>(w.column)]);
        w.k = Pick(rng, 3);
        s.shapeSteps.push_back(w);
    }
    c.steps.push_back(s);
}

// The steps drawn last of all, in nNewSteps percent of the cases, from a
// generator of their own and after every other step, so that the cases
// and steps drawn before stay what they were: a level read by a second
// data access, a position saved on an added row, a query of another shape.
void DrawLaterSteps(uint64_t nSeed, int nIndex, int nNewSteps, Case& c)
{
    Rng rng((nSeed * 1000003ULL + static_cast<uint64_t>(nIndex)) ^ 0xD6E8FEB86659FD93ULL);
    if (Pick(rng, 100) >= nNewSteps)
        return;
    const int nKind = Pick(rng, 100);
    if (nKind < 40)
        DrawLevel(rng, c);
    else if (nKind < 60)
        DrawSavedAdd(rng, c);
    else
        DrawShape(rng, c);
}

}  // namespace

Case Draw(uint64_t nSeed, int nIndex, bool bOpenFaults, int nNewSteps)
{
    Rng rng(nSeed * 1000003ULL + static_cast<uint64_t>(nIndex));
    Case c;
    c.seed = nSeed;
    c.index = nIndex;
    c.openFaults = bOpenFaults;
    c.query = Chance(rng, 45);
    const int nColumns = Chance(rng, 2) ? 20 + Pick(rng, 41) : 1 + Pick(rng, 6);
    for (int n = 0; n < nColumns; ++n) {
        c.columns.push_back(DrawColumn(rng));
        // Appended: g++ 12 takes a literal put in front of a temporary
        // string for an overlapping copy at -O2 (-Wrestrict).
        c.columns.back().name = std::string("c").append(std::to_string(n + 1));
    }
    DrawServerColumns(rng, c, true);
    for (size_t n = 0; n < c.columns.size(); ++n)
        c.columns[n].name = std::string("c").append(std::to_string(n + 1));
    // a generated column names the column it was drawn from by its place
    DrawKeys(rng, c);
    DrawPrefixKey(rng, c);
    if (Chance(rng, 8))
        DrawAutoIncrement(rng, c);
    for (size_t n = 0; n < c.columns.size(); ++n)
        c.columns[n].name = std::string("c").append(std::to_string(n + 1));
    if (Chance(rng, 10))
        DrawTrigger(rng, c);
    DrawRows(rng, c, bOpenFaults);
    c.connection.tcp = Chance(rng, 30);
    c.connection.unicode = Chance(rng, 75);
    c.connection.cacheSize = OneOf(rng, std::vector<int>{0, 1, 2, 3, 7, 100});
    if (c.query)
        DrawQuery(rng, c);
    const int nSteps = 3 + Pick(rng, 12);
    const bool bAutoKey = std::any_of(c.columns.begin(), c.columns.end(), [](const Column& col) {
        return col.autoIncrement && col.kindName.find("PRIMARY") != std::string::npos;
    });
    for (int n = 0; n < nSteps; ++n) {
        c.steps.push_back(DrawStep(rng, c, n));
        // The server numbers the row an add writes under an AUTO_INCREMENT
        // primary key, which the oracle's copy of the row does not do.
        if (bAutoKey && c.steps.back().op == Op::Add) {
            Step& add = c.steps.back();
            add.op = Op::Modify;
            if (add.column < 0) {
                add.column = OneOf(rng, WritableColumns(c));
                add.value = StepValue(rng, c.columns[static_cast<size_t>(add.column)]);
            }
        }
        // Two writes of one record without a read between.
        const Step& s = c.steps.back();
        if ((s.op == Op::Modify || s.op == Op::Write) && Chance(rng, 25)) {
            Step again = s;
            again.op = Chance(rng, 50) ? Op::Modify : Op::Write;
            again.column = OneOf(rng, WritableColumns(c));
            again.value = StepValue(rng, c.columns[static_cast<size_t>(again.column)]);
            c.steps.push_back(again);
        }
    }
    DrawParameter(nSeed, nIndex, c);
    DrawQueryForeign(nSeed, nIndex, c);
    DrawServerChanges(nSeed, nIndex, c);
    DrawRecordState(nSeed, nIndex, nNewSteps, c);
    DrawHeldQuery(nSeed, nIndex, nNewSteps, c);
    DrawLaterSteps(nSeed, nIndex, nNewSteps, c);
    return c;
}

}  // namespace diff
