// The SQL command: its slots, what a new one holds, text appending,
// parameters placed at the text's length (wide characters, also on a UTF-8
// connection), insertions and cuts that move or drop them, combining two
// commands in both modes, reset, query kinds, parameter classes, output
// columns, the column-NULL bookkeeping, and user parameters refreshed from
// the host's bind variables.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "native/model/column_null_exclusions.h"
#include "native/model/define.h"
#include "native/sql/sql_parser_info.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_parameters.h"
#include "tests/native/abi_slots.h"
#include "tests/native/sql/command_fixture.h"

namespace {

// Tests the driver's SQL command object. Each test takes commands from the fixture's NewCommand
// and builds their original text with bComplete, Insert, Replace, Tronque or bAdd. It attaches
// parameters, output columns and parsed queries, then checks the original text, the parameter
// positions and the formatted text. A parameter holds only a position in the original text,
// counted in wide characters; the value is written there when the text is formatted. Settings on
// the connection, such as its code page or kind, are changed before the commands that should see
// them are made.
class Command : public vxtest::CommandTest
{
protected:
    // Copies the wide original text into a std::wstring, so EXPECT_EQ compares contents rather
    // than pointers, and the copy stays valid after the command's text changes.
    static std::wstring Original(const CNACommand* pclCommand) { return pclCommand->pszGetOriginalSQL(); }
};

using Places = std::vector<unsigned long>;

TEST_F(Command, SlotsInTheirOrder)
{
    using C = CNACommand;
    // Checks the index of each virtual method listed, from 3 to 34, so code that calls these
    // methods by table position keeps working; a method added or moved in the class fails here.
    vxtest::ExpectSlots(
        "CNACommand",
        {VX_SLOT(C, bNeedToReplaceStar, 3), VX_SLOT(C, bIsEmpty, 4), VX_SLOT(C, nGetParameterNbr, 5),
         VX_SLOT(C, ResetCommand, 6), VX_SLOT_AS(C, bComplete, int (C::*)(ISQLParserInformation*), 7),
         VX_SLOT(C, bAdd, 8),
         VX_SLOT_AS(C, bAddParameter,
                    int (C::*)(CNAConvertVariant*, eOPEXPRESSION, unsigned, CNAColumn*, const wchar_t*, wchar_t,
                               CNAParameter::eNAPARAMETERINOUT),
                    9),
         VX_SLOT(C, bAddSelectColumns, 10), VX_SLOT(C, bAddSelectColumn, 11),
         VX_SLOT(C, _bFormatAndConvertItemInClause, 12), VX_SLOT(C, eGetFormatExpressionColonne, 13),
         VX_SLOT_AS(C, _bAddParameterFormated, int (C::*)(CNAParameter*, C::ePARAMTYPECONV, unsigned long*), 14),
         VX_SLOT_AS(C, _bAddParameterFormated,
                    int (C::*)(CNAParameter*, eNA_ITEMTYPE, eNA_ITEMTYPE, C::ePARAMTYPECONV, unsigned long*), 15),
         VX_SLOT(C, _bAddParameterFormatedLike, 16), VX_SLOT(C, vAddEscapeLike, 17),
         VX_SLOT(C, vbAddEscapedLikeValue, 18), VX_SLOT(C, vAddEscapeLikeIfNeeded, 19),
         VX_SLOT(C, _bBuildFormatedSQL, 20), VX_SLOT(C, _FormatItemNameInWHEREClause, 21),
         VX_SLOT(C, _FormatRubriqueAlias, 22), VX_SLOT(C, _vbFormatExpressionOperatorEntreOperande, 23),
         VX_SLOT(C, _vbSkipOperande, 24), VX_SLOT(C, _vConvertirFonction, 25),
         VX_SLOT(C, _FormatExpressionArgument, 26), VX_SLOT(C, _FormatExpressionLiteral, 27),
         VX_SLOT(C, _FormatExpressionItemName, 28), VX_SLOT(C, _FormatExpressionOperator, 29),
         VX_SLOT(C, _GetMotifVariableDebut, 30), VX_SLOT(C, _GetMotifVariableFin, 31),
         VX_SLOT(C, _FormatTableClauseFROM, 32), VX_SLOT(C, _FormatTableAliasClauseFROM, 33),
         VX_SLOT(C, _bShouldAddParameter, 34)});
    // The table must hold exactly 35 entries: no unlisted virtual method may follow the last
    // checked one.
    EXPECT_EQ(35, VX_SLOT_COUNT(CNACommand));
}

TEST_F(Command, ANewCommandHoldsItsConnectionAndErrorObject)
{
    // The counts are read before allocation so the test can check the increase of one, and later
    // the return to these values, without knowing what the fixture already holds.
    const uint32_t nConnectionRefs = m_pclConnection->m_dwRefCount;
    const unsigned nErrorRefs = m_pclError->nGetRef();
    CNACommand* pclCommand = Driver()->pclAllocCommand(m_pclError, m_pclConnection);
    ASSERT_NE(nullptr, pclCommand);
    // A freshly allocated command starts at a reference count of 0; the caller takes the first
    // reference, as REF_AddRef does below.
    EXPECT_EQ(0u, pclCommand->m_dwRefCount);
    EXPECT_EQ(nConnectionRefs + 1, m_pclConnection->m_dwRefCount);
    EXPECT_EQ(nErrorRefs + 1, m_pclError->nGetRef());
    EXPECT_TRUE(pclCommand->bIsEmpty());
    EXPECT_TRUE(pclCommand->bNeedToReplaceStar());
    EXPECT_EQ(0, pclCommand->nGetParameterNbr());
    EXPECT_EQ(-1, pclCommand->llGetLimit());
    EXPECT_EQ(-1, pclCommand->llGetOffset());
    // The defaults a new command must report: no limit or offset (-1), column selection mode 3, no
    // query kind and option word 1.
    EXPECT_EQ(3, pclCommand->nGetColumnSelectionMode());
    EXPECT_EQ(NA_QUERY_NONE, pclCommand->eGetQueryType());
    EXPECT_EQ(1, pclCommand->nGetOption());
    wchar_t szMotif[2];
    // With a buffer of 2 wide characters, the one-character marker and its terminator fit exactly,
    // and the return value of 1 is the marker's length.
    EXPECT_EQ(1, pclCommand->_GetMotifVariableDebut(szMotif, 2));
    EXPECT_STREQ(L"{", szMotif);
    EXPECT_EQ(1, pclCommand->_GetMotifVariableFin(szMotif, 2));
    EXPECT_STREQ(L"}", szMotif);
    // One AddRef followed by one nRelease brings the count from 0 to 1 and back to 0, which
    // destroys the command; the connection and error counts must then return to their starting
    // values.
    REF_AddRef(pclCommand);
    pclCommand->nRelease();
    EXPECT_EQ(nConnectionRefs, m_pclConnection->m_dwRefCount);
    EXPECT_EQ(nErrorRefs, m_pclError->nGetRef());

    // The option word marks a MySQL connection only.
    Connection().SetDBKind(4);
    // With kind 4 a new command's option word is 0, unlike the 1 seen above.
    EXPECT_EQ(0, NewCommand()->nGetOption());
    // Leaves the connection at kind 5 when the test ends.
    Connection().SetDBKind(5);
}

TEST_F(Command, TextIsAppended)
{
    CNACommand* pclCommand = NewCommand();
    // A length of -1 as unsigned long means the whole string. An empty or null text appends
    // nothing, still returns 1, and leaves the command empty.
    EXPECT_EQ(1, pclCommand->bComplete(L"", static_cast<unsigned long>(-1)));
    EXPECT_EQ(1, pclCommand->bComplete(nullptr, static_cast<unsigned long>(-1)));
    EXPECT_TRUE(pclCommand->bIsEmpty());
    // Only the first 6 characters, "SELECT", are appended, so the later " ID=" follows it
    // directly.
    EXPECT_EQ(1, pclCommand->bComplete(L"SELECT * FROM T", 6));
    EXPECT_EQ(1, pclCommand->bComplete(L" ID=", static_cast<unsigned long>(-1)));
    // Appends the number's decimal text with its sign, giving "SELECT ID=-42".
    EXPECT_EQ(1, pclCommand->bCompleteWithNumber(-42));
    EXPECT_EQ(L"SELECT ID=-42", Original(pclCommand));
    EXPECT_FALSE(pclCommand->bIsEmpty());
    // Mode 1 is set so the next check can show that bSetInternalQuery puts the mode back to 3
    // while still appending its text.
    pclCommand->SetColumnSelectionMode(1);
    EXPECT_EQ(1, pclCommand->bSetInternalQuery(L" X", static_cast<unsigned long>(-1)));
    EXPECT_EQ(3, pclCommand->nGetColumnSelectionMode());
    // The 8-bit view of the original text holds the same characters as the wide one.
    EXPECT_STREQ("SELECT ID=-42 X", pclCommand->pszGetOriginalSQLA());
}

TEST_F(Command, TextGoesToABuiltFormattedTextOnlyAsWritten)
{
    CNACommand* pclCommand = NewCommand();
    pclCommand->bComplete(L"SELECT A FROM T", static_cast<unsigned long>(-1));
    // No formatted text yet: nothing goes there.
    pclCommand->SetAsWritten(1);
    pclCommand->bComplete(L" WHERE", static_cast<unsigned long>(-1));
    EXPECT_EQ(L"SELECT A FROM T WHERE", Formatted(pclCommand));
    pclCommand->bComplete(L" B=1", static_cast<unsigned long>(-1));
    // With the flag on and a formatted text built, both appends and insertions reach the formatted
    // text as well as the original.
    pclCommand->Insert(7, L"DISTINCT ");
    EXPECT_EQ(L"SELECT DISTINCT A FROM T WHERE B=1", Formatted(pclCommand));
    // With the flag off, the later append and insertion reach only the original. The formatted
    // text keeps its old content until ResetFormatedSQL makes it be built again from the original.
    pclCommand->SetAsWritten(0);
    pclCommand->bComplete(L" AND C=2", static_cast<unsigned long>(-1));
    pclCommand->Insert(0, L"/* x */ ");
    EXPECT_EQ(L"SELECT DISTINCT A FROM T WHERE B=1", Formatted(pclCommand));
    EXPECT_EQ(L"/* x */ SELECT DISTINCT A FROM T WHERE B=1 AND C=2", Original(pclCommand));
    pclCommand->ResetFormatedSQL();
    EXPECT_EQ(Original(pclCommand), Formatted(pclCommand));
}

TEST_F(Command, ParametersStandAtTheTextLengthAndWriteNothing)
{
    CNACommand* pclCommand = NewCommand();
    CNAConvertVariant* pclValue = Value(Int(5));
    // The value's count is taken before use: the first parameter and the return parameter each
    // hold one more reference, so the count must rise by exactly 2.
    const uint32_t nValueRefs = pclValue->m_dwRefCount;
    pclCommand->bComplete(L"SELECT * FROM T WHERE A=", static_cast<unsigned long>(-1));
    // Traced positions: "SELECT * FROM T WHERE A=" has 24 characters, so this parameter stands at
    // 24. The later " AND B=" adds 7, so the next two stand at 31. The original text itself gets
    // no characters from any parameter.
    ASSERT_EQ(1, AddParameter(pclCommand, pclValue, 0, L"A", L'!'));
    pclCommand->bComplete(L" AND B=", static_cast<unsigned long>(-1));
    // From a runtime value: the driver makes the value holder.
    const CAny clSix = Int(6);
    // Given a CAny rather than a value holder, the command makes its own holder. That holder's
    // reference count of 1 below shows the parameter is its only owner.
    ASSERT_EQ(1, pclCommand->bAddParameter(&clSix, OPEXP_EQUAL, 0, nullptr, 0, CNAParameter::NA_PARAM_IN));
    ASSERT_EQ(1, pclCommand->bAddParameterReturn(pclValue));
    EXPECT_EQ(L"SELECT * FROM T WHERE A= AND B=", Original(pclCommand));
    EXPECT_EQ((Places{24, 31, 31}), Positions(pclCommand));
    EXPECT_EQ(3, pclCommand->nGetParameterNbr());

    // pclGetParameterNoRef returns a pointer without taking a reference, so these checks read
    // counts as the command leaves them.
    CNAParameter* pclFirst = pclCommand->pclGetParameterNoRef(0);
    EXPECT_EQ(pclValue, pclFirst->pclGetValueNoRef());
    EXPECT_EQ(L'!', pclFirst->nGetEscape());
    // Although bAddParameter receives an operator, this parameter, added through the fixture's
    // helper, reports OPEXP_NONE, while the second keeps OPEXP_EQUAL.
    EXPECT_EQ(OPEXP_NONE, pclFirst->eGetOperator());
    EXPECT_EQ(1u, pclFirst->m_dwRefCount);
    EXPECT_EQ(nValueRefs + 2, pclValue->m_dwRefCount);
    CNAParameter* pclSecond = pclCommand->pclGetParameterNoRef(1);
    EXPECT_EQ(OPEXP_EQUAL, pclSecond->eGetOperator());
    EXPECT_STREQ(L"", pclSecond->pszGetName());
    CAny clHeld;
    pclSecond->pclGetValueNoRef()->bGetValue(&clHeld);
    EXPECT_EQ(ZLTYPE_I4, clHeld.nGetTypeCode());
    EXPECT_EQ(1u, pclSecond->pclGetValueNoRef()->m_dwRefCount);
    CNAParameter* pclReturn = pclCommand->pclGetParameterNoRef(2);
    EXPECT_EQ(static_cast<unsigned>(CNAParameter::NA_PARAM_RETURN), pclReturn->nGetDirection());
    EXPECT_EQ(0, pclReturn->nGetEscape());
    // An index past the last parameter returns nullptr rather than failing.
    EXPECT_EQ(nullptr, pclCommand->pclGetParameterNoRef(3));
}

// The decision on positions: wide characters of the original text, also
// when the builder's 8-bit side is UTF-8 and a character takes several
// bytes.
TEST_F(Command, PositionsAreWideCharactersOnAUtf8Connection)
{
    UseUtf8();
    CNACommand* pclCommand = NewCommand();
    // The head mixes characters of two, three and four UTF-8 bytes. The emoji is one or two
    // wchar_t units depending on the platform's wchar_t size. Expected positions use head.size(),
    // which counts wchar_t units either way, so the test holds on both.
    const std::wstring head = L"SELECT * FROM T WHERE NOM='\u00e9t\u00e9 \u20ac \U0001F600' AND A=";
    pclCommand->bComplete(head.c_str(), static_cast<unsigned long>(-1));
    ASSERT_EQ(1, AddParameter(pclCommand, Value(Int(5))));
    pclCommand->bComplete(L" AND B=", static_cast<unsigned long>(-1));
    ASSERT_EQ(1, AddParameter(pclCommand, Value(Wide(L"\u00e0"))));
    // The second parameter stands 7 characters after the first, the length of " AND B=".
    EXPECT_EQ((Places{head.size(), head.size() + 7}), Positions(pclCommand));
    // The integer is written as is and the wide text inside single quotes.
    EXPECT_EQ(head + L"5 AND B='\u00e0'", Formatted(pclCommand));
    // The bytes sent: UTF-8.
    const std::string sent = pclCommand->pszGetFormatedSQLA(CNACommand::PARAMTYPE_NONE);
    EXPECT_EQ("SELECT * FROM T WHERE NOM='\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80' AND A=5 AND B='\xc3\xa0'",
              sent);

    // An insertion before the parameters moves them by its characters.
    pclCommand->ResetFormatedSQL();
    // Three wide characters are inserted at position 7, before both parameters, so each position
    // rises by 3.
    pclCommand->Insert(7, L"\u00c9\u00c9 ");
    EXPECT_EQ((Places{head.size() + 3, head.size() + 10}), Positions(pclCommand));
    EXPECT_EQ(L"SELECT \u00c9\u00c9 * FROM T WHERE NOM='\u00e9t\u00e9 \u20ac \U0001F600' AND A=5 AND B='\u00e0'",
              Formatted(pclCommand));
    // A cut at a wide position keeps the characters before it whole.
    pclCommand->Tronque(head.size() + 3);
    EXPECT_EQ((Places{}), Positions(pclCommand));
    EXPECT_EQ(L"SELECT \u00c9\u00c9 " + head.substr(7), Original(pclCommand));
}

// The count of characters the command keeps over its appends agrees with
// its text after any sequence of changes, whatever the code pages.
TEST_F(Command, TheCharacterCountFollowsEveryChange)
{
    // A fixed seed makes the 300 steps the same on each run, so a failure names a step that can be
    // replayed.
    std::mt19937 random(31);
    const std::wstring pieces[] = {L"SELECT ", L"\u00e9t\u00e9", L"\u4e2d\u6587", L"\U0001F600 x", L"", L"''"};
    // Each code page gets its own command, so the cached length is checked from an empty start
    // under every setting.
    for (int nCodePage : {65001, 1252, -2}) {
        Connection().SetClientTextCodePage(nCodePage);
        CNACommand* pclCommand = NewCommand();
        for (int n = 0; n < 300; ++n) {
            const unsigned long nLength = pclCommand->nGetOriginalLength();
            // Seven outcomes: appends are twice as likely as each other change, and one outcome in
            // seven does nothing except, one time in ten, a reset that keeps parameters.
            switch (random() % 7) {
            case 0:
            case 1:
                pclCommand->bComplete(pieces[random() % 6].c_str(), static_cast<unsigned long>(-1));
                break;
            case 2:
                pclCommand->bCompleteWithNumber(static_cast<int>(random() % 2000) - 1000);
                break;
            case 3:
                // Positions up to nLength+1 are drawn so insertions, cuts and replacements at and
                // past the end are exercised too.
                pclCommand->Insert(random() % (nLength + 2), pieces[random() % 6].c_str());
                break;
            case 4:
                pclCommand->Tronque(random() % (nLength + 2));
                break;
            case 5:
                pclCommand->Replace(random() % (nLength + 2), random() % 4, pieces[random() % 6].c_str());
                break;
            default:
                if (random() % 10 == 0)
                    pclCommand->ResetCommand(1);
                break;
            }
            // The length the command keeps as it changes must equal a fresh count of the wide text
            // after every step; the trace names the code page and the step.
            ASSERT_EQ(std::wcslen(pclCommand->pszGetOriginalSQL()), pclCommand->nGetOriginalLength())
                << nCodePage << " step " << n;
        }
    }
}

// An 8-bit original of ASCII text is copied into the formatted text by its
// bytes: each text must come out as a wide builder's (which never takes that
// way), with the blanks between pieces, on every 8-bit code page.
TEST_F(Command, AnAsciiOriginalFormatsAsAWideOne)
{
    const struct
    {
        const wchar_t* pszHead;
        const wchar_t* pszMiddle;
        const wchar_t* pszTail;
    } kCases[] = {
        {L"SELECT * FROM T WHERE A=", L" AND B=", L" ORDER BY A LIMIT 10"},
        {L"SELECT * FROM T WHERE A=", L"AND B=", L"ORDER BY A"},
        {L"", L"=", L""},
        {L"SELECT `x`,'q''t' FROM T WHERE A= ", L" OR B =\x7f", L" "},
        {L"SELECT * FROM T WHERE NOM='\u00e9t\u00e9' AND A=", L" AND B=", L" -- \u00e7"},
        {L"SELECT * FROM T WHERE A=", L" AND B='\u20ac' AND C=", L""},
    };
    // Two pairs of values: an integer with a text holding a quote, and a negative integer with a
    // non-ASCII text, so quoting and conversion are exercised in every case.
    const CAny aValues[][2] = {{Int(5), Wide(L"x'y")}, {Int(-7), Wide(L"\u00e0")}};
    for (const auto& c : kCases) {
        for (const auto& values : aValues) {
            std::wstring expected;
            // The order matters: code page -2 runs first and its result becomes the expected text,
            // which the two later code pages must reproduce character for character.
            for (int nCodePage : {-2, 65001, 1252}) {
                SCOPED_TRACE(testing::Message() << "code page " << nCodePage << ", case " << (&c - kCases));
                Connection().SetClientTextCodePage(nCodePage);
                CNACommand* pclCommand = NewCommand();
                pclCommand->bComplete(c.pszHead, static_cast<unsigned long>(-1));
                ASSERT_EQ(1, AddParameter(pclCommand, Value(values[0])));
                pclCommand->bComplete(c.pszMiddle, static_cast<unsigned long>(-1));
                ASSERT_EQ(1, AddParameter(pclCommand, Value(values[1])));
                pclCommand->bComplete(c.pszTail, static_cast<unsigned long>(-1));
                const std::wstring formatted = Formatted(pclCommand);
                if (nCodePage == -2)
                    expected = formatted;
                else
                    EXPECT_EQ(expected, formatted);
                // On code page 65001, the bytes sent must also be the UTF-8 conversion of the
                // expected wide text, made here by the string class's own conversion.
                if (nCodePage == 65001) {
                    const char* pszSent = pclCommand->pszGetFormatedSQLA(CNACommand::PARAMTYPE_NONE);
                    ASSERT_NE(nullptr, pszSent);
                    CXYString<char> clUtf8;
                    clUtf8.__nConversion(expected.data(), static_cast<int>(expected.size()), 0, 65001, 0, nullptr);
                    EXPECT_STREQ(clUtf8.pszGet(), pszSent);
                }
            }
        }
    }
}

TEST_F(Command, InsertMovesTheParametersAtOrBehindThePoint)
{
    const struct
    {
        unsigned long nAt;
        const wchar_t* pszText;
        Places expected;
        const wchar_t* pszOriginal;
    } kCases[] = {
        {10, L"XYZ", {4, 13, 15}, L"0123456789XYZ01"},
        {0, L"XYZ", {7, 13, 15}, L"XYZ012345678901"},
        {11, L"XYZ", {4, 10, 15}, L"01234567890XYZ1"},
        // At the end, and past it: appended, the parameter at the end moves.
        {12, L"XYZ", {4, 10, 15}, L"012345678901XYZ"},
        {99, L"XYZ", {4, 10, 15}, L"012345678901XYZ"},
        {5, L"", {4, 10, 12}, L"012345678901"},
    };
    for (const auto& c : kCases) {
        CNACommand* pclCommand = NewCommand();
        for (const wchar_t* pszPiece : {L"0123", L"456789", L"01"}) {
            pclCommand->bComplete(pszPiece, static_cast<unsigned long>(-1));
            AddParameter(pclCommand, Value(Int(1)));
        }
        pclCommand->Insert(c.nAt, c.pszText);
        EXPECT_EQ(c.expected, Positions(pclCommand)) << c.nAt;
        EXPECT_EQ(c.pszOriginal, Original(pclCommand)) << c.nAt;
    }
}

TEST_F(Command, TronqueDropsTheParametersAtOrBehindTheCut)
{
    const struct
    {
        unsigned long nLength;
        Places expected;
        const wchar_t* pszOriginal;
    } kCases[] = {
        {10, {4}, L"0123456789"},
        {11, {4, 10}, L"01234567890"},
        {4, {}, L"0123"},
        {0, {}, L""},
        {12, {4, 10}, L"012345678901"},
        {13, {4, 10, 12}, L"012345678901"},
    };
    for (const auto& c : kCases) {
        CNACommand* pclCommand = NewCommand();
        // One value is shared by all three parameters, so its reference count shows how many
        // parameters survive the cut.
        CNAConvertVariant* pclValue = Value(Int(1));
        const uint32_t nRefs = pclValue->m_dwRefCount;
        for (const wchar_t* pszPiece : {L"0123", L"456789", L"01"}) {
            pclCommand->bComplete(pszPiece, static_cast<unsigned long>(-1));
            AddParameter(pclCommand, pclValue);
        }
        pclCommand->Tronque(c.nLength);
        EXPECT_EQ(c.expected, Positions(pclCommand)) << c.nLength;
        EXPECT_EQ(c.pszOriginal, Original(pclCommand)) << c.nLength;
        // The dropped parameters let go of the value.
        EXPECT_EQ(nRefs + c.expected.size(), pclValue->m_dwRefCount) << c.nLength;
    }
}

TEST_F(Command, ReplaceMovesTheParametersByTheChangeOfLength)
{
    CNACommand* pclCommand = NewCommand();
    for (const wchar_t* pszPiece : {L"0123", L"456789", L"01"}) {
        pclCommand->bComplete(pszPiece, static_cast<unsigned long>(-1));
        AddParameter(pclCommand, Value(Int(1)));
    }
    // "567" becomes "X", shortening the text by 2. The parameter at 4 stands before the span;
    // those at 10 and 12 move to 8 and 10.
    pclCommand->Replace(5, 3, L"X");
    EXPECT_EQ(L"01234X8901", Original(pclCommand));
    EXPECT_EQ((Places{4, 8, 10}), Positions(pclCommand));
    // A parameter inside the span stands where it began.
    pclCommand->Replace(2, 7, L"YY");
    EXPECT_EQ(L"01YY1", Original(pclCommand));
    EXPECT_EQ((Places{2, 2, 5}), Positions(pclCommand));
    // A start past the 5-character text leaves the text unchanged.
    pclCommand->Replace(50, 1, L"Z");
    EXPECT_EQ(L"01YY1", Original(pclCommand));
}

TEST_F(Command, AddingACommandPlacesItsParametersBehindTheText)
{
    for (const auto eMode : {CNACommand::ADDMODE_SHARE, CNACommand::ADDMODE_CLONE}) {
        CNACommand* pclOther = NewCommand();
        AddParameter(pclOther, Value(Int(1)));
        // The other command gets a parameter at 0, then 7 characters of text, a define and a
        // parameter at 7.
        pclOther->bComplete(L"A=1 AND", static_cast<unsigned long>(-1));
        pclOther->AddDefine(L"COUNT(*)", Value(Int(0)));
        AddParameter(pclOther, Value(Int(2)));
        ASSERT_EQ((Places{0, 7}), Positions(pclOther));

        CNACommand* pclCommand = NewCommand();
        pclCommand->bComplete(L"SELECT * FROM T WHERE", static_cast<unsigned long>(-1));
        AddParameter(pclCommand, Value(Int(0)));
        ASSERT_EQ(1, pclCommand->bAdd(pclOther, eMode));
        // The added text follows with no blank, and its parameters move by the 21 characters of
        // the receiving text, to 21 and 28.
        EXPECT_EQ(L"SELECT * FROM T WHEREA=1 AND", Original(pclCommand));
        EXPECT_EQ((Places{21, 21, 28}), Positions(pclCommand));
        ASSERT_EQ(1, pclCommand->nGetDefineNbr());
        // In both modes the define object itself is shared, which gives it a second reference.
        EXPECT_EQ(pclOther->pclGetDefineNoRef(0), pclCommand->pclGetDefineNoRef(0));
        EXPECT_EQ(2u, pclOther->pclGetDefineNoRef(0)->m_dwRefCount);
        if (eMode == CNACommand::ADDMODE_SHARE) {
            // Shared: the other command's parameters moved too.
            EXPECT_EQ(pclOther->pclGetParameterNoRef(0), pclCommand->pclGetParameterNoRef(1));
            // In share mode the same parameter objects sit in both commands. Their positions now
            // read 21 and 28 from the other command as well, and each parameter has two
            // references.
            EXPECT_EQ((Places{21, 28}), Positions(pclOther));
            EXPECT_EQ(2u, pclOther->pclGetParameterNoRef(1)->m_dwRefCount);
        } else {
            // In clone mode the receiving command gets new parameter objects that still point to
            // the same value holders. The other command's positions stay 0 and 7, and each copy
            // has a single reference.
            EXPECT_NE(pclOther->pclGetParameterNoRef(0), pclCommand->pclGetParameterNoRef(1));
            EXPECT_EQ(pclOther->pclGetParameterNoRef(0)->pclGetValueNoRef(),
                      pclCommand->pclGetParameterNoRef(1)->pclGetValueNoRef());
            EXPECT_EQ((Places{0, 7}), Positions(pclOther));
            EXPECT_EQ(1u, pclCommand->pclGetParameterNoRef(1)->m_dwRefCount);
        }
    }
}

// An added text, ASCII or not, on either 8-bit code page: the same text and
// the same count of characters, which places a later parameter.
TEST_F(Command, AnAddedTextKeepsItsCharactersOnEveryCodePage)
{
    for (int nCodePage : {1252, 65001}) {
        Connection().SetClientTextCodePage(nCodePage);
        for (const wchar_t* pszOwn : {L"SELECT * FROM T WHERE ", L"SELECT \u00e9 FROM T WHERE "}) {
            // Both sides are tried with and without non-ASCII characters, so the appended text
            // takes each conversion path under each 8-bit code page.
            for (const wchar_t* pszOther : {L"A=1 AND ", L"A='\u00e9\u00e8' AND "}) {
                CNACommand* pclOther = NewCommand();
                pclOther->bComplete(pszOther, static_cast<unsigned long>(-1));
                CNACommand* pclCommand = NewCommand();
                pclCommand->bComplete(pszOwn, static_cast<unsigned long>(-1));
                ASSERT_EQ(1, pclCommand->bAdd(pclOther, CNACommand::ADDMODE_CLONE));
                AddParameter(pclCommand, Value(Int(7)));
                const std::wstring expected = std::wstring(pszOwn) + pszOther;
                EXPECT_EQ(expected, Original(pclCommand)) << nCodePage;
                // The length kept after bAdd must count wide characters, not the bytes of the
                // 8-bit side. Otherwise the parameter added next would stand at the wrong place.
                EXPECT_EQ(expected.size(), pclCommand->nGetOriginalLength()) << nCodePage;
                EXPECT_EQ((Places{static_cast<unsigned long>(expected.size())}), Positions(pclCommand)) << nCodePage;
                EXPECT_EQ(expected + L"7", Formatted(pclCommand)) << nCodePage;
            }
        }
    }
}

TEST_F(Command, AddingACommandToItself)
{
    CNACommand* pclCommand = NewCommand();
    pclCommand->bComplete(L"A=", static_cast<unsigned long>(-1));
    AddParameter(pclCommand, Value(Int(1)));
    // Adding a command to itself appends a copy of its own text and parameter. The copied
    // parameter moves by the 2 original characters, from 2 to 4.
    ASSERT_EQ(1, pclCommand->bAdd(pclCommand, CNACommand::ADDMODE_CLONE));
    EXPECT_EQ(L"A=A=", Original(pclCommand));
    EXPECT_EQ((Places{2, 4}), Positions(pclCommand));
    // The formatted text has a blank between the first value and the copied "A=" that the original
    // text lacks.
    EXPECT_EQ(L"A=1 A=1", Formatted(pclCommand));
}

TEST_F(Command, ResetKeepsTheQueryKindAndOnDemandTheParameters)
{
    const std::wstring text = L"SELECT A FROM T";
    // The parsed query says UPDATE while the command's text is a SELECT, so the kind seen after
    // reset comes from the parser information set on the command.
    StandinParsedQuery& parse = Parse({.text = text, .eType = TYPEREQUETE_UPDATE});
    for (int bKeep : {1, 0}) {
        CNACommand* pclCommand = NewCommand();
        pclCommand->_SetSQLParserInfo(Query(parse));
        pclCommand->bComplete(L"UPDATE T SET A=", static_cast<unsigned long>(-1));
        AddParameter(pclCommand, Value(Int(1)));
        pclCommand->AddDefine(L"A", Value(Int(0)));
        pclCommand->SetLimit(10, 5);
        // The formatted text is built before the reset so the test can show that the reset
        // discards it.
        Formatted(pclCommand);
        pclCommand->ResetCommand(bKeep);
        EXPECT_TRUE(pclCommand->bIsEmpty());
        EXPECT_EQ(0, pclCommand->nGetDefineNbr());
        // With parameters kept, the one at 15, the length of "UPDATE T SET A=", keeps its position
        // though the text is now empty.
        EXPECT_EQ(bKeep ? Places{15} : Places{}, Positions(pclCommand));
        EXPECT_EQ(-1, pclCommand->llGetLimit());
        EXPECT_EQ(-1, pclCommand->llGetOffset());
        EXPECT_EQ(NA_QUERY_UPDATE, pclCommand->eGetQueryType());
        EXPECT_EQ(m_queries.back(), pclCommand->pclGetSQLParserInfoNoRef());
        // The formatted text is built again.
        pclCommand->bComplete(L"DELETE FROM T", static_cast<unsigned long>(-1));
        // The kept parameter's position of 15 lies past the 13 characters of "DELETE FROM T", yet
        // its value 1 is written at the end of the formatted text.
        EXPECT_EQ(bKeep ? L"DELETE FROM T1" : L"DELETE FROM T", Formatted(pclCommand));
    }
}

TEST_F(Command, QueryKinds)
{
    // Pairs of input kind and resulting command kind for SetQueryType. The input -1, outside the
    // listed kinds, gives 8 like 0 and 8.
    const int kSetQueryType[][2] = {{0, 8}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 6}, {7, 9}, {8, 8}, {-1, 8}};
    CNACommand* pclCommand = NewCommand();
    for (const auto& c : kSetQueryType) {
        pclCommand->SetQueryType(static_cast<eTYPEREQUETE>(c[0]));
        EXPECT_EQ(c[1], pclCommand->eGetQueryType()) << c[0];
    }
    // eConvertTypeQuery agrees with SetQueryType except for inputs 6 and 7, which it turns into 8
    // while SetQueryType gives 6 and 9.
    const int kConvert[][2] = {{0, 8}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 8}, {7, 8}, {-1, 8}};
    for (const auto& c : kConvert)
        EXPECT_EQ(c[1], CNACommand::eConvertTypeQuery(static_cast<eTYPEREQUETE>(c[0]))) << c[0];
}

TEST_F(Command, TheParsedQueryGivesAKindOnlyWhenNoneIsSet)
{
    StandinParsedQuery& insert = Parse({.text = L"INSERT INTO T VALUES (1)", .eType = TYPEREQUETE_INSERT});
    StandinParsedQuery& set = Parse({.text = L"SET NAMES utf8", .eType = TYPEREQUETE_NONE});
    CSQLParserInfo* pclInsert = Query(insert);
    CSQLParserInfo* pclSet = Query(set);

    CNACommand* pclCommand = NewCommand();
    pclCommand->_SetSQLParserInfo(pclInsert);
    // With no kind yet, the parsed query's INSERT becomes the command's kind. The command holds a
    // reference, raising the count to 2.
    EXPECT_EQ(NA_QUERY_INSERT, pclCommand->eGetQueryType());
    EXPECT_EQ(2u, pclInsert->m_dwRefCount);
    pclCommand->_SetSQLParserInfo(pclSet);
    // Setting another parsed query releases the first one, whose count falls back to 1. Because a
    // kind is already set, it stays INSERT.
    EXPECT_EQ(NA_QUERY_INSERT, pclCommand->eGetQueryType());
    EXPECT_EQ(1u, pclInsert->m_dwRefCount);
    // A SET statement taken as written.
    pclCommand->SetAsWritten(1);
    pclCommand->_SetSQLParserInfo(pclSet);
    // With the as-written flag on, the parsed query whose type is NONE yields NA_QUERY_SET even
    // though a kind was already set.
    EXPECT_EQ(NA_QUERY_SET, pclCommand->eGetQueryType());
    // Passing nullptr clears the parser information and releases the reference the command held.
    pclCommand->_SetSQLParserInfo(nullptr);
    EXPECT_EQ(nullptr, pclCommand->pclGetSQLParserInfoNoRef());
    EXPECT_EQ(1u, pclSet->m_dwRefCount);

    CNACommand* pclFresh = NewCommand();
    pclFresh->_SetSQLParserInfo(pclSet);
    // Without the as-written flag, the same parsed query on a fresh command yields NA_QUERY_OTHER.
    EXPECT_EQ(NA_QUERY_OTHER, pclFresh->eGetQueryType());
    EXPECT_EQ(2u, pclSet->m_dwRefCount);
}

TEST_F(Command, ParameterClasses)
{
    const struct
    {
        std::initializer_list<unsigned short> codes;
        CNACommand::ePARAMTYPECONV eClass;
    } kCases[] = {
        {{2, 3, 4, 5, 6, 7, 8, 9, 14}, CNACommand::PARAMTYPE_INTEGER},
        {{11, 12}, CNACommand::PARAMTYPE_REAL},
        {{16, 17, 18, 19, 81, 110}, CNACommand::PARAMTYPE_TEXT},
        {{24, 25, 26, 27, 128, 129}, CNACommand::PARAMTYPE_DATE},
        {{28, 29}, CNACommand::PARAMTYPE_BINARY},
        {{1}, CNACommand::PARAMTYPE_BOOLEAN},
        {{10, 13}, CNACommand::PARAMTYPE_CURRENCY},
        {{0, 15, 20, 21, 30, 134, 130, 255}, CNACommand::PARAMTYPE_NONE},
    };
    for (const auto& c : kCases) {
        for (unsigned short nCode : c.codes)
            EXPECT_EQ(c.eClass, CNACommand::ZLType2eParamType(nCode)) << nCode;
    }
}

TEST_F(Command, ConversionToTextByMask)
{
    using C = CNACommand;
    // Casts a plain integer to the mask type, so combined masks like INTEGER|TEXT can be passed.
    const auto mask = [](int n) { return static_cast<C::ePARAMTYPECONV>(n); };
    const struct
    {
        CAny clValue;
        int nMask;
        int bNeed;
    } kCases[] = {
        {Int(1), 0, 0},
        {Int(1), C::PARAMTYPE_INTEGER, 1},
        {Int(1), C::PARAMTYPE_INTEGER | C::PARAMTYPE_TEXT, 1},
        {Int(1), C::PARAMTYPE_TEXT, 0},
        {Wide(L"x"), C::PARAMTYPE_TEXT, 1},
        {Wide(L"x"), C::PARAMTYPE_INTEGER, 0},
        // An empty text is always converted under a mask.
        {Wide(L""), C::PARAMTYPE_INTEGER, 1},
        {Ansi(""), C::PARAMTYPE_DATE, 1},
        {Wide(L""), 0, 0},
        // A value of no class: 0 equals mask AND 0.
        {CAny(), C::PARAMTYPE_REAL, 1},
    };
    for (const auto& c : kCases) {
        CNAConvertVariant* pclValue = Value(c.clValue);
        EXPECT_EQ(c.bNeed, C::_bNeedParameterConversionToString(pclValue, mask(c.nMask)))
            << c.clValue.nGetTypeCode() << " mask " << c.nMask;
    }
    CNACommand* pclCommand = NewCommand();
    AddParameter(pclCommand, Value(Int(1)));
    // The parameter overload answers for its value: an integer parameter under the INTEGER mask
    // needs conversion, while a null parameter gives 0.
    EXPECT_EQ(1, C::_bNeedParameterConversionToString(pclCommand->pclGetParameterNoRef(0), C::PARAMTYPE_INTEGER));
    EXPECT_EQ(0, C::_bNeedParameterConversionToString(static_cast<const CNAParameter*>(nullptr),
                                                       C::PARAMTYPE_INTEGER));
}

TEST_F(Command, OutputColumns)
{
    CNACommand* pclCommand = NewCommand();
    pclCommand->bComplete(L"SELECT ", static_cast<unsigned long>(-1));
    CNAConvertVariant* pclCount = Value(Int(0));
    // Each additional column is written into the original text, with a comma placed before the
    // second, and becomes a define that holds the value it was given.
    ASSERT_EQ(1, pclCommand->bAddSelectAdditionnalColumn(L"COUNT(*)", pclCount));
    // Given only a type code, the command makes a value holder of that type for the define.
    ASSERT_EQ(1, pclCommand->bAddSelectAdditionnalColumn(L"MAX(A)", ZLTYPE_I8));
    pclCommand->bComplete(L" FROM T", static_cast<unsigned long>(-1));
    EXPECT_EQ(L"SELECT COUNT(*),MAX(A) FROM T", Original(pclCommand));
    ASSERT_EQ(2, pclCommand->nGetDefineNbr());
    EXPECT_STREQ(L"COUNT(*)", pclCommand->pclGetDefineNoRef(0)->pszGetName());
    EXPECT_EQ(pclCount, pclCommand->pclGetDefineNoRef(0)->pclGetValueNoRef());
    CAny clMax;
    pclCommand->pclGetDefineNoRef(1)->pclGetValueNoRef()->bGetValue(&clMax);
    EXPECT_EQ(ZLTYPE_I8, clMax.nGetTypeCode());
    EXPECT_EQ(nullptr, pclCommand->pclGetDefineNoRef(2));

    // The additional select list collects its own text.
    ASSERT_EQ(1, pclCommand->bAddSelectAdditionalColumnInQueryFormat(L"A+1", Value(Int(0))));
    ASSERT_EQ(1, pclCommand->bAddSelectAdditionalColumnInQueryFormat(L"B*2", Value(Int(0))));
    EXPECT_STREQ(L"A+1,B*2", pclCommand->clGetAdditionalSelect().pszGetW());
    EXPECT_EQ(4, pclCommand->nGetDefineNbr());
    EXPECT_EQ(L"SELECT COUNT(*),MAX(A) FROM T", Original(pclCommand));
}

TEST_F(Command, ColumnNullBookkeeping)
{
    CNACommand* pclCommand = NewCommand();
    CNAColumn* pclColumn = reinterpret_cast<CNAColumn*>(0x10);
    // With no bookkeeping yet, every column counts as having its NULL values selected.
    EXPECT_TRUE(pclCommand->bColumnValuesNullSelected(pclColumn));
    // Nothing to combine: nothing is made.
    EXPECT_TRUE(pclCommand->bCombineColumnValuesNullSelected(static_cast<eNAOperator>(2), nullptr));
    EXPECT_EQ(nullptr, pclCommand->pclGetColumnNullNoRef());

    CColumnNullValueExcluded other;
    // The source object records the column with a flag of 0. Combining it into the command makes
    // that column no longer report NULL values as selected.
    other.bCombineColumnValuesNullSelected(static_cast<eNAOperator>(2), pclColumn, 0);
    EXPECT_TRUE(pclCommand->bCombineColumnValuesNullSelected(static_cast<eNAOperator>(2), &other));
    ASSERT_NE(nullptr, pclCommand->pclGetColumnNullNoRef());
    EXPECT_FALSE(pclCommand->bColumnValuesNullSelected(pclColumn));

    CColumnNullValueExcluded target;
    // Copying out transfers the one recorded column and its flag of 0 to the target.
    EXPECT_TRUE(pclCommand->bCopyColumnValuesNullSelected(&target));
    ASSERT_EQ(1, target.nGetCount());
    EXPECT_EQ(pclColumn, target.pclGetColumnNoRef(0));
    EXPECT_EQ(0, target.bGetFlag(0));
    // Without a target the bookkeeping is emptied; it stays over a reset.
    EXPECT_TRUE(pclCommand->bCopyColumnValuesNullSelected(nullptr));
    EXPECT_TRUE(pclCommand->bColumnValuesNullSelected(pclColumn));
    pclCommand->bCombineColumnValuesNullSelected(static_cast<eNAOperator>(2), &other);
    // The bookkeeping is combined again before a reset that drops parameters, so the check shows
    // the reset leaves it in place.
    pclCommand->ResetCommand(0);
    EXPECT_FALSE(pclCommand->bColumnValuesNullSelected(pclColumn));
}

TEST_F(Command, UserParametersTakeTheHostsValues)
{
    StandinQueryParameters& values = BindVariables();
    // The host holds a wide text, an 8-bit text and an empty value, and each user parameter below
    // is checked against one of them.
    values.Set(L"NAME", Wide(L"Dupont"));
    values.Set(L"CODE", Ansi("AB"));
    values.Set(L"EMPTY", CAny());
    StandinParsedQuery& parse = Parse({.text = L"SELECT * FROM T WHERE NAME={NAME}"});
    // The parsed query is given the bind variables, and the command reaches the host's values only
    // through it.
    CSQLParserInfo* pclQuery = Query(parse, &values);

    CNACommand* pclCommand = NewCommand();
    pclCommand->_SetSQLParserInfo(pclQuery);
    pclCommand->bComplete(L"SELECT * FROM T WHERE NAME=", static_cast<unsigned long>(-1));
    // An integer parameter takes the host's text, retyped.
    AddParameter(pclCommand, Value(Int(0)), CNAParameter::PARAM_USER, L"name");
    pclCommand->bComplete(L" AND CODE=", static_cast<unsigned long>(-1));
    // Between two 8-bit texts the value keeps its type.
    CAny clFixed;
    // The value is typed as an 8-bit string with its flags cleared before it is stored.
    clFixed.__SetType(ZLTYPE_PSTRA, 0);
    clFixed.Objet().SetValue("zz");
    clFixed.ClearFlags();
    AddParameter(pclCommand, Value(clFixed), CNAParameter::PARAM_USER, L"CODE");
    pclCommand->bComplete(L" AND X=", static_cast<unsigned long>(-1));
    // Marked in its reserved word: kept.
    AddParameter(pclCommand, Value(Int(7)), CNAParameter::PARAM_USER, L"NAME");
    // Index 2 is the parameter just added. A reserved word of 1 makes the refresh skip it, so it
    // keeps 7.
    pclCommand->pclGetParameterNoRef(2)->SetReserved(1);
    pclCommand->bComplete(L" AND Y=", static_cast<unsigned long>(-1));
    // No value of the host (type 0), and an unknown name: kept.
    AddParameter(pclCommand, Value(Int(8)), CNAParameter::PARAM_USER, L"EMPTY");
    pclCommand->bComplete(L" AND Z=", static_cast<unsigned long>(-1));
    AddParameter(pclCommand, Value(Int(9)), CNAParameter::PARAM_USER, L"NONE");
    pclCommand->bComplete(L" AND W=", static_cast<unsigned long>(-1));
    // Not a user parameter: kept.
    AddParameter(pclCommand, Value(Int(10)), 0, L"NAME");

    // One call refreshes every user parameter that has a host value. Those with no host value, an
    // unknown name, the reserved mark or no user flag keep their own values.
    ASSERT_EQ(1, pclCommand->bUpdateParametersValues());
    EXPECT_EQ(L"SELECT * FROM T WHERE NAME='Dupont' AND CODE='AB' AND X=7 AND Y=8 AND Z=9 AND W=10",
              Formatted(pclCommand));
    CAny clName;
    pclCommand->pclGetParameterNoRef(0)->pclGetValueNoRef()->bGetValue(&clName);
    // The integer parameter took the host's wide text, so its value changed type to a wide string.
    EXPECT_EQ(ZLTYPE_DSTRW, clName.nGetTypeCode());
    CAny clCode;
    pclCommand->pclGetParameterNoRef(1)->pclGetValueNoRef()->bGetValue(&clCode);
    // Both sides hold 8-bit texts, so the parameter keeps its 8-bit type and takes only the text
    // "AB".
    EXPECT_EQ(ZLTYPE_PSTRA, clCode.nGetTypeCode());
    // By name among the user parameters, case aside.
    EXPECT_EQ(pclCommand->pclGetParameterNoRef(0), pclCommand->pclGetParameterByNameNoRef(L"NAME"));
    EXPECT_EQ(nullptr, pclCommand->pclGetParameterByNameNoRef(L"UNKNOWN"));
    // nGetUserParamIndice returns the index of a given parameter among the user parameters and -1
    // for a null pointer.
    EXPECT_EQ(1, pclCommand->nGetUserParamIndice(pclCommand->pclGetParameterNoRef(1)));
    EXPECT_EQ(-1, pclCommand->nGetUserParamIndice(nullptr));
    // Only the parsed query's own reference is left.
    EXPECT_EQ(1, values.Refs().nBalance());
}

TEST_F(Command, AUserParameterIsRefreshedWhenTheTextIsFormatted)
{
    StandinQueryParameters& values = BindVariables();
    values.Set(L"ID", Int(41));
    StandinParsedQuery& parse = Parse({.text = L"SELECT * FROM T WHERE ID={ID}"});
    CNACommand* pclCommand = NewCommand();
    pclCommand->_SetSQLParserInfo(Query(parse, &values));
    pclCommand->bComplete(L"SELECT * FROM T WHERE ID=", static_cast<unsigned long>(-1));
    AddParameter(pclCommand, Value(Int(0)), CNAParameter::PARAM_USER, L"ID");
    // Formatting itself fetches the host's value: the parameter holds 0, yet the text shows 41.
    EXPECT_EQ(L"SELECT * FROM T WHERE ID=41", Formatted(pclCommand));
    values.Set(L"ID", Int(42));
    // The new host value appears only once the formatted text is rebuilt.
    pclCommand->ResetFormatedSQL();
    EXPECT_EQ(L"SELECT * FROM T WHERE ID=42", Formatted(pclCommand));
    // Without bind variables nothing is asked.
    StandinParsedQuery& bare = Parse({.text = L"SELECT 1"});
    CNACommand* pclBare = NewCommand();
    pclBare->_SetSQLParserInfo(Query(bare));
    AddParameter(pclBare, Value(Int(3)), CNAParameter::PARAM_USER, L"ID");
    // Without bind variables the refresh still returns 1 and leaves the value alone. The parameter
    // sits at 0 in an empty text, so the formatted text is just "3".
    EXPECT_EQ(1, pclBare->bUpdateParametersValues());
    EXPECT_EQ(L"3", Formatted(pclBare));
}

}  // namespace
