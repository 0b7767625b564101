// A parsed SELECT written into a command: the select list with its aliases
// and the star, FROM tables with their aliases and the record-lock hint,
// joins, WHERE, GROUP BY, HAVING and ORDER BY rewritten, the text between
// them as written; a further condition joined to the WHERE clause; the
// statement taken as written under mode 1; positions that do not fit the
// text.
#include "tests/host/db/standin_data_source_description.h"
#include "tests/host/db/standin_tab_val_parser.h"
#include "tests/native/sql/expression_format_fixture.h"

namespace {

using vxstandin::ItemSpec;

class ExpressionFormat : public vxtest::ExpressionFormatTest
{
protected:
    // SELECT A, B FROM T WHERE A = 1 [ORDER BY B]
    StandinParsedQuery& Simple(bool bOrderBy = true)
    {
        // With bOrderBy false the text has no ORDER clause, and orderByStart 0 below stands for
        // none, as havingStart 0 does in the later cases.
        const std::wstring& text = Text(bOrderBy ? L"SELECT A, B FROM T WHERE A = 1 ORDER BY B DESC"
                                                 : L"SELECT A, B FROM T WHERE A = 1");
        // whereEnd stops at the literal 1 rather than at the text's end, so the ORDER BY text
        // after it stays outside the WHERE clause and is rewritten on its own.
        return Parse({.text = text,
                      .from = {{.name = L"T", .position = At(text, L"T", 0)}},
                      .items = {{.item = L"A", .table = L"T", .position = At(text, L"A")},
                                {.item = L"B", .table = L"T", .position = At(text, L"B")}},
                      .orderBy = {{.nIndex = 1, .position = At(text, L"B", 1), .nDirection = 1}},
                      .whereStart = static_cast<long>(text.find(L"WHERE")),
                      .whereEnd = At(text, L"1").nStop,
                      .orderByStart = bOrderBy ? static_cast<long>(text.find(L"ORDER")) : 0,
                      .where = Op(OPEXP_EQUAL, text, L"A = 1", {Column(text, L"A", L"", 1), Number(text, L"1", 1)})});
    }
    // A condition command holding "B>?" with one parameter.
    CNACommand* Condition()
    {
        // The condition command is built by itself and passed to Written as the further condition,
        // whose text and parameter are merged into the WHERE clause.
        CNACommand* pclCondition = NewCommand();
        pclCondition->bComplete(L"B>", 2);
        // The parameter holding 2 follows "B>", so the formatted statement reads "B>2" where the
        // condition is joined in.
        AddParameter(pclCondition, Value(Int(2)));
        return pclCondition;
    }
};

TEST_F(ExpressionFormat, ASelectIsRewrittenClauseByClause)
{
    // The literal 1 of the WHERE tree leaves the text and becomes a parameter, so Original shows
    // "`A` = " followed by the ORDER BY.
    CNACommand* pclCommand = Written(Simple());
    EXPECT_EQ(L"SELECT `T`.`A`, `T`.`B` FROM `T` WHERE `A` =  ORDER BY `T`.`B` DESC", Original(pclCommand));
    // 45 is the length of "SELECT `T`.`A`, `T`.`B` FROM `T` WHERE `A` = " (7 + 8 + 8 + 6 + 3 + 7 +
    // 3 + 3), the offset where Formatted puts the value back.
    EXPECT_EQ(std::vector<unsigned long>{45}, Positions(pclCommand));
    EXPECT_EQ(L"1", Values(pclCommand));
    EXPECT_EQ(L"SELECT `T`.`A`, `T`.`B` FROM `T` WHERE `A` = 1 ORDER BY `T`.`B` DESC", Formatted(pclCommand));
}

TEST_F(ExpressionFormat, TablesKeepTheirAliasesAndTakeTheLockHint)
{
    // The hint is written after each FROM table, before the comma or the WHERE that follows it.
    Connection().SetRecordLockHint(L"LOCK IN SHARE MODE");
    // PARTS has alias PARTS but its position covers only the name, so it is written once; ITEMS
    // ITEMS spans both words and keeps the repeated alias.
    const std::wstring& text = Text(L"SELECT C.N FROM CUSTOMER AS C, ORDERS O, ITEMS ITEMS, PARTS WHERE C.N = 1");
    StandinParsedQuery& parse =
        Parse({.text = text,
               .from = {{.name = L"CUSTOMER", .alias = L"C", .bAs = 1, .position = At(text, L"CUSTOMER AS C")},
                        {.name = L"ORDERS", .alias = L"O", .position = At(text, L"ORDERS O")},
                        {.name = L"ITEMS", .alias = L"ITEMS", .position = At(text, L"ITEMS ITEMS")},
                        {.name = L"PARTS", .alias = L"PARTS", .position = At(text, L"PARTS")}},
               .items = {{.item = L"N", .table = L"CUSTOMER", .tableAlias = L"C", .position = At(text, L"C.N")}},
               .whereStart = static_cast<long>(text.find(L"WHERE")),
               .whereEnd = static_cast<long>(text.size() - 1),
               .where = Op(OPEXP_EQUAL, text, L"C.N = 1", {Column(text, L"N", L"C", 1), Number(text, L"1", 1)})});
    EXPECT_EQ(L"SELECT `C`.`N` FROM `CUSTOMER` AS `C` LOCK IN SHARE MODE, `ORDERS` `O` LOCK IN SHARE MODE, "
              L"`ITEMS` `ITEMS` LOCK IN SHARE MODE, `PARTS` LOCK IN SHARE MODE WHERE `C`.`N` = ",
              Original(Written(parse)));
}

TEST_F(ExpressionFormat, AJoinConditionIsWalkedBetweenItsTables)
{
    // The join condition's literal 'y' comes before the WHERE's 2 in the text, so the parameters
    // are listed in that order.
    const std::wstring& text = Text(L"SELECT A.X FROM A JOIN B ON A.K = B.K AND B.F = 'y' WHERE A.X > 2");
    // The join tree is walked like a WHERE tree: both columns of A.K = B.K are quoted with their
    // table, and the text literal becomes a parameter.
    StandinParsedQuery& parse = Parse(
        {.text = text,
         .from = {{.name = L"A", .position = At(text, L"A", 1)}, {.name = L"B", .position = At(text, L"B", 0)}},
         .items = {{.item = L"X", .table = L"A", .position = At(text, L"A.X")}},
         .joins = {{.position = At(text, L"A.K = B.K AND B.F = 'y'"),
                    .condition = Op(2, text, L"A.K = B.K AND B.F = 'y'",
                                    {Op(OPEXP_EQUAL, text, L"A.K = B.K", {Column(text, L"K", L"A"), Column(text, L"K", L"B")}),
                                     Op(OPEXP_EQUAL, text, L"B.F = 'y'", {Column(text, L"F", L"B"), Literal(text, L"'y'", L"y")})})}},
         .whereStart = static_cast<long>(text.find(L"WHERE")),
         .whereEnd = static_cast<long>(text.size() - 1),
         .where = Op(OPEXP_SUPERIOR, text, L"A.X > 2", {Column(text, L"X", L"A", 1), Number(text, L"2", 2)})});
    CNACommand* pclCommand = Written(parse);
    EXPECT_EQ(L"SELECT `A`.`X` FROM `A` JOIN `B` ON `A`.`K` = `B`.`K` AND `B`.`F` =  WHERE `A`.`X` > ",
              Original(pclCommand));
    EXPECT_EQ(L"y|2", Values(pclCommand));
    EXPECT_EQ(L"SELECT `A`.`X` FROM `A` JOIN `B` ON `A`.`K` = `B`.`K` AND `B`.`F` = 'y' WHERE `A`.`X` > 2",
              Formatted(pclCommand));
}

TEST_F(ExpressionFormat, AConditionIsJoinedToTheWhereClause)
{
    // The existing WHERE is wrapped in parentheses and joined to the condition with AND, each side
    // keeping its own parameter.
    CNACommand* pclCommand = Written(Simple(), Condition());
    EXPECT_EQ(L"SELECT `T`.`A`, `T`.`B` FROM `T` WHERE ( `A` = ) AND (B>) ORDER BY `T`.`B` DESC", Original(pclCommand));
    // 47 is the old offset 45 plus the "( " added after WHERE; 56 is 47 plus the nine characters
    // of ") AND (B>" that follow the first value.
    EXPECT_EQ((std::vector<unsigned long>{47, 56}), Positions(pclCommand));
    // The second value is followed by a space before its closing parenthesis, unlike the text as
    // written.
    EXPECT_EQ(L"SELECT `T`.`A`, `T`.`B` FROM `T` WHERE ( `A` = 1 ) AND (B>2 ) ORDER BY `T`.`B` DESC", Formatted(pclCommand));
}

TEST_F(ExpressionFormat, AConditionWithoutWhereGoesBeforeTheNextClauseOrAtTheEnd)
{
    const struct
    {
        const wchar_t* pszText;
        // With no following clause the WHERE is appended at the text's end.
        const wchar_t* pszClause;   // the clause the WHERE goes before; null: none
        const wchar_t* pszWritten;
    } kCases[] = {
        {L"SELECT A FROM T", nullptr, L"SELECT `T`.`A` FROM `T` WHERE B> "},
        {L"SELECT A FROM T ORDER BY A", L"ORDER", L"SELECT `T`.`A` FROM `T` WHERE B>  ORDER BY `T`.`A`"},
        {L"SELECT A FROM T HAVING A > 1", L"HAVING", L"SELECT `T`.`A` FROM `T` WHERE B>  HAVING A > 1"},
        // Never inside a comment, which a text may end in.
        {L"SELECT A FROM T -- every row", nullptr, L"SELECT `T`.`A` FROM `T`  WHERE B> -- every row\n"},
        {L"SELECT A FROM T -- x\nORDER BY A", L"ORDER", L"SELECT `T`.`A` FROM `T`  WHERE B> -- x\nORDER BY `T`.`A`"},
    };
    for (const auto& c : kCases) {
        const std::wstring& text = Text(c.pszText);
        // 0 marks no clause; otherwise the offset where the WHERE must be inserted.
        const long nClause = c.pszClause != nullptr ? static_cast<long>(text.find(c.pszClause)) : 0;
        // The same offset feeds either orderByStart or havingStart, so a case has at most one of
        // the two clauses.
        const bool bOrder = c.pszClause != nullptr && std::wstring(c.pszClause) == L"ORDER";
        StandinParsedQuery& parse =
            Parse({.text = text,
                   .from = {{.name = L"T", .position = At(text, L"T")}},
                   .items = {{.item = L"A", .table = L"T", .position = At(text, L"A")}},
                   .orderBy = bOrder ? std::vector<vxstandin::OrderSpec>{{.nIndex = 0, .position = At(text, L"A", 1)}}
                                     : std::vector<vxstandin::OrderSpec>{},
                   .orderByStart = bOrder ? nClause : 0,
                   .havingStart = bOrder ? 0 : nClause,
                   .havingEnd = bOrder || nClause == 0 ? -1 : static_cast<long>(text.size() - 1)});
        // The parse has no WHERE tree, so the condition's one parameter is the only one.
        CNACommand* pclCommand = Written(parse, Condition());
        EXPECT_EQ(c.pszWritten, Original(pclCommand)) << c.pszText;
        EXPECT_EQ(1, pclCommand->nGetParameterNbr());
    }
}

TEST_F(ExpressionFormat, ModeOneKeepsTheStatementAsWritten)
{
    for (int nMode : {1, 4, 5}) {
        // The third argument keeps the ORDER BY and the fourth is the mode; under modes 1, 4 and 5
        // the text before the ORDER BY is copied unchanged, its literal included.
        CNACommand* pclCommand = Written(Simple(), nullptr, 1, nMode);
        EXPECT_EQ(L"SELECT A, B FROM T WHERE A = 1 ORDER BY `T`.`B` DESC", Original(pclCommand)) << nMode;
        EXPECT_EQ(1, pclCommand->bAsWritten());
        // The literal stays in the copied text, so no parameter is made.
        EXPECT_EQ(0, pclCommand->nGetParameterNbr());
    }
    CNACommand* pclOther = Written(Simple(), nullptr, 1, 2);
    EXPECT_EQ(0, pclOther->bAsWritten());
}

TEST_F(ExpressionFormat, KeepOrderByZeroDropsTheOrderBy)
{
    // Dropping the ORDER BY leaves the space that preceded it at the end of the text.
    EXPECT_EQ(L"SELECT `T`.`A`, `T`.`B` FROM `T` WHERE `A` =  ", Original(Written(Simple(), nullptr, 0, 0)));
    EXPECT_EQ(L"SELECT A, B FROM T WHERE A = 1 ", Original(Written(Simple(), nullptr, 0, 1)));
    // Taken as written, the text is cut at the first "order by" even when
    // the host parsed no ORDER BY; another spelling is kept.
    for (const wchar_t* psz : {L"SELECT A FROM T order by A", L"SELECT A FROM T Order By A"}) {
        const std::wstring& text = Text(psz);
        StandinParsedQuery& parse = Parse({.text = text, .from = {{.name = L"T", .position = At(text, L"T")}}});
        const std::wstring written = Original(Written(parse, nullptr, 0, 1));
        // psz[16] is the first letter after "SELECT A FROM T ": 'o' for the lower-case spelling,
        // which is cut, and 'O' for the mixed spelling, which is kept whole.
        EXPECT_EQ(psz[16] == L'o' ? L"SELECT A FROM T " : std::wstring(psz), written);
    }
    // Only where the server reads it as the statement's own: not in a
    // string or a comment, not in a sub-query; a text ending inside a "--"
    // comment ends with a line end.
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszWritten;
    } kAsWritten[] = {
        {L"SELECT A FROM T WHERE B = 'order by' order by A", L"SELECT A FROM T WHERE B = 'order by' "},
        {L"SELECT A FROM T /* order by */ WHERE B = 1", L"SELECT A FROM T /* order by */ WHERE B = 1"},
        {L"SELECT A FROM T -- order by A", L"SELECT A FROM T -- order by A\n"},
        {L"SELECT A FROM (SELECT A FROM U order by A LIMIT 2) T", L"SELECT A FROM (SELECT A FROM U order by A LIMIT 2) T"},
    };
    // Each text is copied as written (mode 1) with the ORDER BY dropped (third argument 0), so
    // only an "order by" the statement itself owns is cut.
    for (const auto& c : kAsWritten) {
        const std::wstring& text = Text(c.pszText);
        StandinParsedQuery& parse = Parse({.text = text, .from = {{.name = L"T", .position = At(text, L"T")}}});
        EXPECT_EQ(c.pszWritten, Original(Written(parse, nullptr, 0, 1))) << text;
    }
}

TEST_F(ExpressionFormat, TheStarBecomesTheOutputItems)
{
    const std::wstring& text = Text(L"SELECT * FROM T");
    // The items carry no positions, since no select-list text names them and the star is replaced.
    StandinParsedQuery& parse = Parse({.text = text,
                                       .from = {{.name = L"T", .position = At(text, L"T")}},
                                       .items = {{.item = L"A", .table = L"T"}, {.item = L"B", .table = L"T"}}});
    // The expanded items are joined by a comma with no space.
    EXPECT_EQ(L"SELECT `T`.`A`,`T`.`B` FROM `T`", Original(Written(parse)));
    CNACommand* pclCommand = NewCommand();
    // An extra select column is appended after the expanded items, so the list still begins with
    // them followed by a comma.
    pclCommand->bAddSelectAdditionalColumnInQueryFormat(L"X", Value(Int(0)));
    ASSERT_EQ(1, pclCommand->bFormatCondition(Query(parse), nullptr, 1, 0));
    EXPECT_EQ(0u, Original(pclCommand).find(L"SELECT `T`.`A`,`T`.`B`,"));
    // "SELECT *x" and a star elsewhere are left alone.
    const std::wstring& other = Text(L"SELECT COUNT(*) FROM T");
    StandinParsedQuery& count = Parse({.text = other,
                                       .from = {{.name = L"T", .position = At(other, L"T")}},
                                       .items = {{.item = L"A", .table = L"T"}}});
    // A star inside COUNT(*) is not the select list's star and stays as written, though the parse
    // lists item A.
    EXPECT_EQ(L"SELECT COUNT(*) FROM `T`", Original(Written(count)));
}

TEST_F(ExpressionFormat, GroupByAndHavingNameTheirItems)
{
    const std::wstring& text = Text(L"SELECT T.A AS K, SUM(B) AS S FROM T GROUP BY K, T.C HAVING T.A > 1");
    // The aggregate's tree is written in place of its text, so SUM(B) comes out with its column
    // quoted.
    vxstandin::ExpressionSpec sum = Op(OPEXP_AGGREGATE_FIRST, text, L"SUM(B)", {Column(text, L"B")});
    // T has no column K: the GROUP BY's K is the item's alias.
    StandinDataSourceDescription table({{L"A", NA_IT_I4, 4}, {L"B", NA_IT_I4, 4}, {L"C", NA_IT_I4, 4}}, L"T");
    StandinParsedQuery& parse = Parse(
        {.text = text,
         .from = {{.name = L"T", .position = At(text, L"T", 1), .description = &table}},
         .items = {{.alias = L"K", .item = L"A", .table = L"T", .bAs = 1, .position = At(text, L"T.A")},
                   {.alias = L"S", .text = L"SUM(B)", .eKind = IInfoRubrique::KIND_AGGREGATE, .bAs = 1,
                    .bIsItem = 0, .position = At(text, L"SUM(B)"), .expression = sum}},
         .groupBy = {{.item = L"K", .position = At(text, L"K", 1)},
                     {.alias = L"T", .bAvecTable = 1, .table = L"T", .item = L"C", .position = At(text, L"T.C")}},
         .havingStart = static_cast<long>(text.find(L"HAVING")),
         .havingEnd = static_cast<long>(text.size() - 1),
         .having = Op(OPEXP_SUPERIOR, text, L"T.A > 1", {Column(text, L"A", L"T", 1), Number(text, L"1", 1)})});
    CNACommand* pclCommand = Written(parse);
    // The GROUP BY's K is written as the item it aliases, `T`.`A`; T.C is written with its table.
    EXPECT_EQ(L"SELECT `T`.`A` AS `K`, SUM(`B`) AS `S` FROM `T` GROUP BY `T`.`A`, `T`.`C` HAVING `T`.`A` > ",
              Original(pclCommand));
    EXPECT_EQ(L"1", Values(pclCommand));
}

TEST_F(ExpressionFormat, PositionsThatDoNotFitTheTextFailWithTheInternalError)
{
    const std::wstring& text = Text(L"SELECT A FROM T WHERE A = 1");
    // A FROM table that overlaps the select list; a WHERE that ends past
    // the text.
    StandinParsedQuery& overlap = Parse({.text = text,
                                         .from = {{.name = L"T", .position = {7, 14}}},
                                         .items = {{.item = L"A", .table = L"T", .position = {7, 8}}}});
    // bDone starts at 1 so that the check below shows the write set it to 0.
    int bDone = 1;
    // The FROM position 7 to 14 overlaps the item's 7 to 8, so the write fails.
    Written(overlap, nullptr, 1, 0, &bDone);
    EXPECT_EQ(0, bDone);
    EXPECT_EQ(4u, ErrorCode());
    // The error is cleared so that the second case's code is read on its own.
    m_pclError->Reset();
    StandinParsedQuery& past = Parse({.text = text,
                                      .from = {{.name = L"T", .position = At(text, L"T")}},
                                      .whereStart = static_cast<long>(text.find(L"WHERE")),
                                      .whereEnd = 500});
    Written(past, nullptr, 1, 0, &bDone);
    EXPECT_EQ(0, bDone);
    EXPECT_EQ(4u, ErrorCode());
}

// Sent as written, the host's list of parameters is written up to the
// query's ORDER BY, the ORDER BY next, and the list's entries behind it
// after it; a dropped ORDER BY takes the rest of the text with it.
TEST_F(ExpressionFormat, AHostParameterListAroundTheOrderBy)
{
    const std::wstring& text = Text(L"SELECT A, B FROM T WHERE A = :p ORDER BY B DESC LIMIT :n");
    StandinTabValParser list;
    // Each entry gives a value, its offset in the text and its length, here 2 for ":p" and ":n".
    list.Add(Int(5), static_cast<int>(text.find(L":p")), 2).Add(Int(2), static_cast<int>(text.find(L":n")), 2);
    StandinParsedQuery& parse =
        Parse({.text = text,
               .items = {{.item = L"A", .table = L"T", .position = At(text, L"A")},
                         {.item = L"B", .table = L"T", .position = At(text, L"B")}},
               .orderBy = {{.nIndex = 1, .position = At(text, L"B", 1), .nDirection = 1}},
               .orderByStart = static_cast<long>(text.find(L"ORDER")),
               .clauseList = list.pstGet()});
    // Taken as written under mode 4, ":p" is written before the rewritten ORDER BY and ":n", which
    // lies behind it, after it, so both values remain.
    CNACommand* pclKept = Written(parse, nullptr, 1, 4);
    EXPECT_EQ(L"SELECT A, B FROM T WHERE A =  ORDER BY `T`.`B` DESC LIMIT ", Original(pclKept));
    EXPECT_EQ(L"5|2", Values(pclKept));
    // With the ORDER BY dropped, "LIMIT :n" goes with it and only 5 is left.
    CNACommand* pclDropped = Written(parse, nullptr, 0, 4);
    EXPECT_EQ(L"SELECT A, B FROM T WHERE A =  ", Original(pclDropped));
    EXPECT_EQ(L"5", Values(pclDropped));
}

TEST_F(ExpressionFormat, AHostClauseListMergesItemsAndParameters)
{
    const std::wstring& text = Text(L"SET X = :a WHERE T.K = :b");
    StandinTabValParser list;
    // Parameters and items are added separately; the write merges them by offset.
    list.Add(Int(7), static_cast<int>(text.find(L":a")), 2).Add(Wide(L"k"), static_cast<int>(text.find(L":b")), 2, 0);
    list.AddItem(static_cast<int>(text.find(L"X")), 1, nullptr, L"X");
    list.AddItem(static_cast<int>(text.find(L"T.K")), 3, L"T", L"K");
    // With eType 0 and no select parts, the clause list alone drives the write.
    StandinParsedQuery& parse = Parse({.text = text, .eType = 0, .clauseList = list.pstGet()});
    CNACommand* pclCommand = Written(parse);
    EXPECT_EQ(L"SET `X` =  WHERE `T`.`K` = ", Original(pclCommand));
    // 10 is the length of "SET `X` = "; 27 adds " WHERE " (7), "`T`.`K`" (7) and " = " (3).
    EXPECT_EQ((std::vector<unsigned long>{10, 27}), Positions(pclCommand));
    EXPECT_EQ(L"7|k", Values(pclCommand));
    // Slot 7 writes the same from the host's interface.
    CNACommand* pclDirect = NewCommand();
    // Completing straight from the parse's ISQLParserInformation interface must give the same text
    // as the full write.
    EXPECT_EQ(1, pclDirect->bComplete(static_cast<ISQLParserInformation*>(&parse)));
    EXPECT_EQ(Original(pclCommand), Original(pclDirect));
    // An entry that overlaps the one before it.
    StandinTabValParser bad;
    // The parameter covers offsets 4 to 6 and the item starts at 5, inside it.
    bad.Add(Int(1), 4, 3).AddItem(5, 1, nullptr, L"Q");
    CNACommand* pclBad = NewCommand();
    // The overlap makes the clause list fail with the same error code 4 as positions that do not
    // fit the text.
    EXPECT_EQ(0, pclBad->_bAddClause(bad.pstGet(), text.c_str(), 0));
    EXPECT_EQ(4u, ErrorCode());
}

}  // namespace
