#pragma once

// A filter on a result held whole, answered in memory: the rows of the
// text as the server sent them are judged against the filter's condition,
// each comparison of a column with a value in the order the result's
// in-memory index of that column gives (sort_key.h: the server's order and
// collation, NULL first), as the condition's SQL would compare them (a
// bound leaves the NULL rows out unless its value stands for NULL). The
// rows the condition leaves out are marked as not there (deleted), so that
// every read, search and count of the result passes over them; they stay
// in memory until the text is read again. No derived table is written: the
// server may read one otherwise than the text (an ORDER BY with an OFFSET
// and no row count is dropped there), and the text's own clauses would see
// other rows.
//
// What is judged: AND, OR, a constant, and a column compared with a value
// (=, <>, <, <=, >, >=, IS [NOT] NULL; a text's prefix as LIKE takes it).
// A condition the host parsed, or a prefix among texts the server weighs,
// is no such condition: the statement refuses the filter (user error 8).
//
// Counted nowhere: made and dropped by the statement that reads the rows,
// under the driver-wide lock; it holds a reference on each index it makes.
#include <vector>

#include "native/driver/na_forward.h"

class CIndexItem;
class CNAExpression;
class CNATableCache;
class CNATableCacheIndex;

class CNAHeldFilter
{
public:
    CNAHeldFilter(CNAStatement* pclStatement, CNATableCache* pclTableCache, CNARecordCache* pclCache);
    CNAHeldFilter(const CNAHeldFilter&) = delete;
    CNAHeldFilter& operator=(const CNAHeldFilter&) = delete;
    // The indexes released.
    ~CNAHeldFilter();

    // The rows of the cache the condition leaves out marked deleted; 1 also
    // without a condition. 0 when a row cannot be judged: a condition of a
    // kind not judged here (bRefused), or an index that cannot be made (its
    // error raised).
    int bApply(CNAExpression* pclCondition);
    bool bRefused() const { return m_bRefused; }

private:
    // 1 the row is in, 0 it is out, -1 it cannot be judged.
    int _nJudge(CNAExpression* pclNode, int nRow);
    int _nJudgeLeaf(CNAExpression* pclLeaf, int nRow);
    // The index of the column over the cache, made on first need; null with
    // the error raised.
    CIndexItem* _pclIndexOf(CNAColumn* pclColumn);
    int _nRefuse()
    {
        m_bRefused = true;
        return -1;
    }

    struct stIndex
    {
        CNAColumn* pclColumn;
        CNATableCacheIndex* pclIndex;
    };

    CNAStatement* m_pclStatement;
    CNATableCache* m_pclTableCache;
    CNARecordCache* m_pclCache;
    std::vector<stIndex> m_indexes;
    bool m_bRefused = false;
};
