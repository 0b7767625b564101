#pragma once

// The index of a memo column: the row numbers in one array sorted as the
// server orders the rows' memos (sort_key.h: NULL first, a text in its
// collation, binary data by its bytes), values read back from the cache for
// every comparison. Equal memos follow each other in the order they were
// entered. A generic search on a text passes over the rows LIKE would not
// find, as the other index does; in a text column of the server's weights
// every search goes from its first found row to its last, passing over the
// others (cache_index.h).
//
// Positions are indexes in the array: the current one (-1 for none).
// Removing the current entry leaves the index "off" (no current row) until
// it is positioned again.
#include <cstdint>

#include "common/text/tableau.h"
#include "native/model/cache_index.h"

class CIndexMemo : public CIndexItem
{
public:
    CIndexMemo(CNAError* pclError, CNARecordCache* pclCache, CNAColumn* pclColumn, CNAStatement* pclStatement);
    ~CIndexMemo() override;

    int bInit() override;
    // The row's memo is read from the cache (the value is not used): the
    // comparisons read the cached rows as well.
    int bInsertRecord(int nRow, CAny* pclValue) override;
    // The row found by a linear walk and removed; a missing row is no error.
    int bDeleteRecord(int nRow, CAny* pclValue) override;
    // The duplicate index is always 0 here.
    int bGetRecordPosition(eNA_PARSEDIRECTION eDirection, int nCount, int* pnRow,
                           unsigned* pnDuplicateIndex) override;
    int nGetCurrentRecordId() override;
    int nGetRecordNbr() override;
    // The current position (-1 for none).
    int nGetPreviousRecordNbr() override;
    // Row -1: the current record's original memo searched as for an
    // insertion (among the equal entries the one whose row is the original
    // record, past nSkip rows alike in every column; the last equal entry
    // when none is; else the first greater, else the end); any other row:
    // the entry of that row. 0 for a row that is not entered or a memo that
    // cannot be read.
    int bSetCurrentPos(int nRow, int nSkip, int* pbFound) override;
    // Records compared as the array is sorted.
    int bCompareRowWith(int nRow, const CAny& clValue, uint8_t nKind, int* pnOrder) override;

    // The binary search for a record (sort_key.h): whether an equal one is
    // entered and, for an equal value, the last equal entry; for a missing
    // one the first greater entry (-1 past the end) when searching an
    // insertion place, else the last smaller one (-1 when none). 0 when a
    // memo cannot be read.
    int _bFind(const unsigned char* pbyRecord, int bInsertion, int* pnPosition, int* pbFound);

    int bOff() const { return m_bOff; }

private:
    // Among the entries equal to the record, ending at *pnPosition, the one
    // whose row is the current record's original (see bSetCurrentPos). 0
    // when a memo cannot be read.
    int _bFindOriginalRow(const unsigned char* pbyRecord, int nSkip, int* pnPosition);
    // The first entry that sorts above the record (bUpper) or not below it;
    // the count when none. 0 when a memo cannot be read.
    int _bBound(const unsigned char* pbyRecord, bool bUpper, int* pnIndex);
    // The entry from which a search of the value reads on: the first not
    // below it (a prefix's lower bound), or, backwards, the last not above
    // it (its upper bound); then past the rows a generic search does not
    // find. The count, or -1, when none.
    int _bSearchStart(const CAny* pclValue, int bPrefix, bool bBackward, int64_t* pnIndex);
    // Past the rows between the prefix's bounds that LIKE does not find,
    // from an entry, in a direction.
    int _bSkipUnfound(const CAny* pclSearch, int nDirection, int64_t* pnIndex);
    // The row entered at its place by its record; 0 when a memo cannot be
    // read.
    int _bInsertRow(int nRow);
    // The record of a value into the text: the server's for its weighed
    // texts (of the row given, its own text as the server sent it).
    int _bRecordOf(const CAny& clValue, uint8_t nKind, std::string* psOut, const CNARecordValue* pclRow = nullptr);
    // A search in a text column of the server's weights: the entry it starts
    // from (first or last found, else the place of its value), -1 or the
    // count when there is none.
    int _bServerSearchStart(const CAny* pclSearch, int bGeneric, bool bBackward, int64_t* pnIndex);
    // The rows in the index's order.
    int _bRowsInOrder(std::vector<int32_t>* pRows);

    int32_t m_bOff = 0;
    CTTableau<int32_t> m_tabRows{1};
    int32_t m_nCurrent = -1;
};
