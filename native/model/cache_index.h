#pragma once

// The index of one column over a complete row cache: the order in which a
// fully cached table is browsed by that column, without the server. Rows are
// named by their number in the cache (32-bit); an index holds row numbers
// only and reads values back from the cache when it needs them, never
// keeping row data.
//
// CIndexItem is the abstract index with what both kinds share: reading the
// column's value in a cached row and comparing memo bytes. The kinds are
// CIndexFixedSizeItem (sortable keys in the in-memory B+ tree) and CIndexMemo
// (a sorted array of row numbers, for memo columns).
//
// A text column whose collation the driver holds no table of is weighed by
// the server (server_collation.h): every row's record is asked for in
// batches when the index is built and kept by row number, a written row's
// when it comes, a searched value's when it is searched. A memo of a
// collation of several levels orders by its first level only, padded as =
// pads, as the server's ORDER BY of a TEXT column does. A search in such a
// column is judged row by row as the server's = or LIKE takes it: the whole
// index is read once when the search starts (again after a write) and its
// found rows marked. A generic search passes over the rows between the
// first and the last found one that it does not find, as LIKE's rows need
// not follow each other in the collation's order (a contraction such as the
// Czech "ch" sorts after "h", and LIKE 'c%' finds it); an exact search reads
// its rows in the result's order, as the server's WHERE c = v ORDER BY c
// does (c is constant there), and = may take texts that sort apart (in
// latin7's collations 'a' = 'a ', though a blank sorts above the end of a
// text).
//
// The error object, the row cache, the column and the statement are named
// without a reference: the table cache index that owns the index holds the
// first three, and the statement it serves outlives it. No lock: callers
// hold the driver-wide lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "native/driver/na_forward.h"
#include "native/model/record_blocks.h"
#include "native/model/sort_key.h"

class CNARecord;

// The records of a column's rows in the server's weights, by row number,
// with a hash of the text each was weighed from: kept by the table cache for
// the result's life and shared by the indexes of that column, so that a new
// index (a new search) weighs again only the rows written since.
struct stWeighedRows
{
    std::vector<const unsigned char*> records;
    std::vector<uint64_t> hashes;
    CNARecordBlocks blocks;
};

class CIndexItem
{
public:
    CIndexItem(CNAError* pclError, CNARecordCache* pclCache, CNAColumn* pclColumn, CNAStatement* pclStatement);
    CIndexItem(const CIndexItem&) = delete;
    CIndexItem& operator=(const CIndexItem&) = delete;

    // Slots 0-1: the scratch row released.
    virtual ~CIndexItem();
    // Slot 2: every present cached row entered, in row order; 0 at the
    // first failure (out of memory with the error object's no-memory error).
    virtual int bInit() = 0;
    // Slots 3-4: the row entered or removed; the value is the column's value
    // of the row (the row's cached value when null).
    virtual int bInsertRecord(int nRow, CAny* pclValue) = 0;
    virtual int bDeleteRecord(int nRow, CAny* pclValue) = 0;
    // Slot 5: moves in a direction (0 first, 1 last, 2 next, 3 previous) by
    // a count, and gives the row reached (-1 when none) and, when asked, how
    // many entries in front of it hold rows equal to it in every value (its
    // twins, which are its key's duplicates). 0 when a cached row cannot be
    // read.
    virtual int bGetRecordPosition(eNA_PARSEDIRECTION eDirection, int nCount, int* pnRow,
                                   unsigned* pnDuplicateIndex) = 0;
    // Slots 6-8: the row at the current position (-1 when none), the number
    // of entries, and the number of entries in front of the current one.
    virtual int nGetCurrentRecordId() = 0;
    virtual int nGetRecordNbr() = 0;
    virtual int nGetPreviousRecordNbr() = 0;
    // Slot 9: the current position set on a row (-1: on the current
    // record's original value, on the skip-th row equal to it in every
    // value, the first when there are fewer).
    virtual int bSetCurrentPos(int nRow, int nSkip, int* pbFound) = 0;
    // Slot 10: -1, 0 or 1 as row n's value sorts below, with or above a
    // value in the index's order (the value itself, or for a text a bound
    // of the prefix it is: a record's kind, sort_key.h). 0 when the row
    // cannot be read or the value cannot be keyed (a prefix's bound among
    // texts the server weighs).
    virtual int bCompareRowWith(int nRow, const CAny& clValue, uint8_t nKind, int* pnOrder) = 0;

    // Told that cached row n was written, its item's value unchanged (its
    // entry stays where it is): what the kind keeps of the row's other
    // values follows.
    void RowWritten(int nRow)
    {
        if (m_fnRowWritten)
            m_fnRowWritten(nRow);
    }

    // --- What the kinds share.
    // The column's runtime type.
    unsigned short _eGetTypeZL() const;
    // The value's data address and size; a null address for size 0; 0 when
    // the value refuses.
    static int _bGetDataAdr(unsigned char** ppbyData, unsigned long* pnSize, CAny* pclValue);
    // The column's value in cached row n (a memo's by its memo index); 0
    // when the row cannot be read.
    int _bGetRecordValue(CAny* pclValue, int nRow);
    // The column's value in the current record's original row, and that
    // row when asked; 0 without one.
    int _bGetOriginalValue(CAny* pclValue, const CNARecordValue** ppclRow = nullptr);
    // -1, 0 or 1 as row n's value sorts below, equal to or above the given
    // record (sort_key.h); 0 when the row cannot be read.
    int _bCompareValues(int* pnResult, int nRow, const unsigned char* pbyRecord);

    // The collation the column's texts compare in (before bInit; the
    // server's default one otherwise): the driver's own table, or the
    // server's weights; an ENUM's or a SET's values by their member's number.
    void SetCollation(const CNACollation* pclCollation, std::shared_ptr<CNAServerCollation> pServer = {},
                      std::shared_ptr<stWeighedRows> pWeighed = {},
                      std::shared_ptr<const CNAColumnMembers> pMembers = {});
    // Whether the row at the current position, whose value of the column is
    // the one given, is found by a search of that value (see
    // CNASortKey::bMatches; the server's = or LIKE for its weighed texts). 0
    // also when the server cannot be asked.
    int bMatches(const CAny& clRow, const CAny& clSearch, int bGeneric);
    // Whether row n's value is found by a search of the value as the
    // server's = or LIKE finds it, for the texts of the driver's own
    // collations and any other kind; 0 when it cannot be told (a row that
    // cannot be read, texts the server weighs).
    int bRowMatches(int nRow, const CAny& clSearch, int bGeneric, int* pbMatch);
    const CNASortKey& clGetKeys() const { return m_clKeys; }

    CNARecordCache* pclGetRecordCacheNoRef() const { return m_pclCache; }
    CNAColumn* pclGetColumnNoRef() const { return m_pclColumn; }
    CNAStatement* pclGetStatementNoRef() const { return m_pclStatement; }

protected:
    // --- Texts weighed by the server.
    bool _bServer() const { return m_pServer != nullptr; }
    CNAConnectionDescription* _pclConnection() const;
    // Every present row's record asked of the server and kept (the rows
    // weighed before and not written since are not asked again).
    int _bWeighRows();
    // The kept record of row n; weighed now when it has none (a row added
    // since). Null when it cannot be had.
    const unsigned char* _pbyRowRecord(int nRow);
    // Row n's record kept: of the value, or of its cached value.
    int _bKeepRowRecord(int nRow, const CAny* pclValue);
    // The record of a value asked of the server (a few kept); null when it
    // cannot be had. Given the row the value is of, the row's own text as
    // the server sent it is weighed (_ServerTextOfRow).
    const std::string* _psRecordOf(const CAny& clValue, const CNARecordValue* pclRow = nullptr);
    // The found rows of a search, marked by row number, for the statement's
    // search as it is now; 0 when the server cannot be asked.
    int _bPrepareServerSearch(const CAny& clSearch, int bGeneric);
    // The rows (of the index's order) an exact or a generic search finds,
    // marked in the list by row number; 0 when the server cannot be asked.
    int _bMarkEqual(const std::vector<int32_t>& rows, const CAny& clSearch, const std::wstring& sSearch,
                    std::vector<uint8_t>* pFound);
    int _bMarkLike(const std::vector<int32_t>& rows, const std::wstring& sSearch, std::vector<uint8_t>* pFound);
    // Row n's text: 1, 0 for NULL, -1 when the row cannot be read.
    int _nRowText(int nRow, std::wstring* psText);
    // Whether row n is found by the search prepared.
    bool _bServerFound(int nRow) const
    {
        return nRow >= 0 && static_cast<size_t>(nRow) < m_search.found.size() && m_search.found[nRow] != 0;
    }
    // The position (in the index's order) the prepared search starts from,
    // forwards or backwards; -1 when it finds no row.
    int64_t _nServerStart(bool bBackward) const;
    // The position one step from a position under the prepared search (see
    // above); outside 0 to the count - 1 when there is none.
    int64_t _nServerStep(int64_t nAt, int nDirection) const;
    // The order of two records of a memo of the server's weights.
    int _nMemoOrder(const unsigned char* pbyA, const unsigned char* pbyB) const;
    // Room for a record in the blocks the index keeps; null without memory.
    unsigned char* _pbyKeep(size_t nSize) { return m_blocks.pbyKeep(nSize); }
    // Row n's record of the server's weights (null: none yet).
    const unsigned char* _pbyKept(int nRow) const
    {
        return static_cast<size_t>(nRow) < m_pWeighed->records.size() ? m_pWeighed->records[static_cast<size_t>(nRow)]
                                                                       : nullptr;
    }
    // Row n's record of the server's weights kept, weighed from a text of
    // that hash.
    int _bKeepWeighed(int nRow, const std::string& sRecord, uint64_t nHash);

    // The record whose original row is the current record's: the column's.
    CNARecord* _pclGetRecordNoRef() const;
    // The scratch row that cached rows are read into, made on first use;
    // null without memory.
    CNARecordValue* _pclScratchRow();
    // Cached row n read into the scratch row; null when it cannot be.
    CNARecordValue* _pclReadRow(int nRow);
    // The text a row is weighed by: the server's own where the column's
    // 8-bit item holds '?' for what code page 1252 lacks; of cached row n,
    // or of a row value (whose server value counts only while its buffer
    // holds what was read with it).
    void _ServerTextOf(int nRow, std::wstring* psText);
    void _ServerTextOfRow(const CNARecordValue* pclRow, bool bGuarded, std::wstring* psText) const;
    void _SetNoMemory();
    // The statement's search of the user: its value (null without one) and
    // whether it is generic on a text (a prefix, as LIKE takes it).
    const CAny* _pclGetSearch(int* pbPrefix) const;

    // A search prepared in a column of the server's weights.
    struct stServerSearch
    {
        bool bValid = false;
        bool bNull = false;
        int bGeneric = 0;
        std::wstring sText;
        uint64_t nGeneration = 0;
        std::vector<uint8_t> found;
        // The rows in the index's order when it was prepared.
        std::vector<int32_t> rows;
        // The first and last position of a found row (-1: none).
        int64_t nFirst = -1;
        int64_t nLast = -1;
        // An exact search's found rows (row, position), by row.
        std::vector<std::pair<int32_t, int64_t>> byRow;
    };

    CNASortKey m_clKeys;
    CNAError* m_pclError;
    CNARecordCache* m_pclCache;
    CNAColumn* m_pclColumn;
    CNAStatement* m_pclStatement;
    CNARecordValue* m_pclRow = nullptr;
    std::shared_ptr<CNAServerCollation> m_pServer;
    std::shared_ptr<stWeighedRows> m_pWeighed;
    // The rows of the index in its order, as the kind gives them (set by its
    // constructor: the slots stay the ten above).
    std::function<int(std::vector<int32_t>*)> m_fnRowsInOrder;
    // What RowWritten does, where the kind keeps anything of the row's other
    // values.
    std::function<void(int)> m_fnRowWritten;
    // Records of searched values, by their text.
    std::unordered_map<std::wstring, std::string> m_searched;
    // Changed by every row entered or removed: a prepared search is stale.
    uint64_t m_nGeneration = 0;
    stServerSearch m_search;
    // The blocks the index's own records are kept in.
    CNARecordBlocks m_blocks;
};
