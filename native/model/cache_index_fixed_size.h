#pragma once

// The index of a column that is not a memo: its entries are (key, row) in the
// in-memory B+ tree, the value the 4-byte row number. The key orders as the
// server does (sort_key.h): for a text or binary column the address of the
// row's record, kept in blocks the index owns, and compared through it; for
// any other a flag byte (NULL first) and the sortable key of the value
// (CConvertKey, at the width CQFConvertKey gives the column's runtime type
// and logical size), compared with memcmp. Equal values have equal keys, so
// rows of equal values are one key's duplicates, ordered by their row
// numbers: these are stored high byte first, so that their bytes sort as the
// numbers do.
//
// A generic search on a text reads the rows that begin with its prefix as
// LIKE finds them: it starts at the first row (the last, backwards) whose
// weights begin with the prefix's, and passes over the rows among them that
// LIKE would not find (a shorter text padded with blanks, a character that
// expands to the prefix's weights) until it leaves them. In a text column
// of the server's weights every search goes from its first found row to
// its last, passing over the others (cache_index.h).
//
// Values are keyed through a copy: keying a NULL value rewrites the value it
// is given, and the values handed in belong to the caller.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "native/model/cache_index.h"

class CMemBTree;
class CIndexTwins;

class CIndexFixedSizeItem : public CIndexItem
{
public:
    CIndexFixedSizeItem(CNAError* pclError, CNARecordCache* pclCache, CNAColumn* pclColumn,
                        CNAStatement* pclStatement);
    // The tree and the key buffer freed.
    ~CIndexFixedSizeItem() override;

    int bInit() override;
    int bInsertRecord(int nRow, CAny* pclValue) override;
    // Removes (key of the value, row); 1 whether or not it was there.
    int bDeleteRecord(int nRow, CAny* pclValue) override;
    int bGetRecordPosition(eNA_PARSEDIRECTION eDirection, int nCount, int* pnRow,
                           unsigned* pnDuplicateIndex) override;
    int nGetCurrentRecordId() override;
    int nGetRecordNbr() override;
    // The tree asked to move back by -2,147,483,647 entries without partial
    // moves: it refuses, stays, and reports the steps it could have made.
    int nGetPreviousRecordNbr() override;
    int bSetCurrentPos(int nRow, int nSkip, int* pbFound) override;
    // Keys compared as the tree compares them; 0 before bInit.
    int bCompareRowWith(int nRow, const CAny& clValue, uint8_t nKind, int* pnOrder) override;

    unsigned long nGetKeySize() const { return m_nKeySize; }
    // The key of a value into the buffer of the key size (the value itself
    // is not touched): a record's kind (sort_key.h) for a text or binary
    // column, whose record is kept in the blocks when bKeep, else in the
    // scratch text given; of the row given, by its own text as the server
    // sent it in a column the server weighs. 0 when the value cannot be
    // keyed.
    int _bKeyOf(const CAny* pclValue, unsigned char* pbyKey, uint8_t nKind = CNASortKey::kValueRecord,
                bool bKeep = false, std::string* psScratch = nullptr, const CNARecordValue* pclRow = nullptr);
    // A row number as the tree stores it, and back.
    static void s_RowToBytes(int nRow, unsigned char* pby);
    static int s_nBytesToRow(const unsigned char* pby);

private:
    // The key of row n's cached value into the key buffer; 0 when the row
    // cannot be read.
    int _bKeyOfRow(int nRow, unsigned char* pbyKey);
    // The entry of a row into the key buffer and the row bytes: the key of
    // the value, or without value of the row's cached value.
    int _bEntryOf(int nRow, const CAny* pclValue, unsigned char* pbyRow, bool bKeep, std::string* psScratch);
    // Every present row entered: sorted in one bulk load while the pairs fit
    // a bounded scratch block, else one by one.
    int _bLoadRows();
    // Moves by a count (clamped to what the tree takes); 1 when it moved.
    int _bAdvance(int64_t nCount);
    // The number of entries in front of the current one whose rows equal its
    // row (its rank among its twins): the twins answer, else the walk over
    // its key's entries in front of it; the tree comes back to the entry.
    int _bDuplicateIndex(int nRow, unsigned* pnIndex);
    int _bWalkedDuplicateIndex(int nRow, unsigned* pnIndex);
    // The current record's original row among a found key's entries, then
    // its nSkip-th twin: the twins answer, else the walk of the key's entries
    // to the first equal row, then over nSkip more equal rows.
    void _FindOriginalRow(int nSkip, int* pbFound);
    // The twins of the index's rows, made at their first use; null where
    // memory ran out then (the walks answer).
    CIndexTwins* _pclTwins();
    // Under a generic search: past the rows between the prefix's bounds
    // that LIKE does not find, in the direction of the move (1 or -1). 1
    // when it stands on a row, found or past the bounds; 0 when it ran out.
    int _bSkipUnfound(int nDirection, const CAny* pclSearch);
    // Moves by a count, the rows that a generic search passes over not
    // counted.
    int _bMove(int64_t nCount, const CAny* pclSearch, int bPrefix);
    // A move in the index's order: from an end, or from a search's first
    // (last) row; 1 with *pbMoved 0 when there is no row to stand on.
    int _bMoveInOrder(eNA_PARSEDIRECTION eDirection, int64_t n, const CAny* pclSearch, int bPrefix, int* pbMoved);
    // A search in a text column of the server's weights: from its first (or
    // last) found row, or, when none is found, from the place of its value.
    int _bServerSearchMove(eNA_PARSEDIRECTION eDirection, int64_t nCount, const CAny* pclSearch, int bGeneric,
                           int* pbMoved);
    // Moves by a count, one row at a time, passing over the rows between
    // the first and the last found one that the search does not find.
    int _bServerMove(int64_t nCount);
    // The rows in the index's order.
    int _bRowsInOrder(std::vector<int32_t>* pRows);
    // The row number at the tree's position; -1 off a record.
    int _nRowHere() const;

    CMemBTree* m_pclTree = nullptr;
    uint32_t m_nKeySize = 0;
    unsigned char* m_pbyKey = nullptr;
    // The records of the rows' texts or bytes; null for the other kinds.
    bool m_bRecords = false;
    // The prefix's bounds of the generic search under way.
    std::string m_sLow, m_sHigh;
    std::unique_ptr<CIndexTwins> m_pTwins;
    bool m_bTwinsFailed = false;
};
