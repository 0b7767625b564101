#pragma once

// The rows of a held result that are alike in every value (twins), for an
// index whose key they share: which of its twins a row is, and the row that
// is a given twin of a row value, each in the time of a look-up in a tree,
// however many twins there are.
//
// Rows alike in every value are those of equal buffer bytes and equal memo
// sets, as the row cache keeps them (CNARecordValue::bEquals with its memos):
// they have the same value of any item, so they are one key's duplicates in
// the index, where they stand in row order. A row's rank among its twins is
// the number of its twins with a smaller row number; a position saved on a
// row keeps that rank and comes back to the same twin.
//
// Each row entered is kept under a 64-bit hash of its bytes and memos, in a
// tree of (hash, row) keys, and its hash by row. Rows of one hash are twins,
// which is checked as a row is entered beside another of its hash: a hash
// that two rows not alike share (or one whose memos the hash cannot read)
// is marked, and its rows are answered "unknown", for the index to count
// them itself. The memos' values read as their bytes; a value of another
// kind makes the hash unknown.
//
// Nothing is kept of the rows but hashes and numbers: a row written since
// it was entered must be left and entered again (the index does it at each
// write it is told of).
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "native/driver/na_forward.h"

class CMemBTree;
class CNARecordMemo;

class CIndexTwins
{
public:
    explicit CIndexTwins(CNARecordCache* pclCache);
    CIndexTwins(const CIndexTwins&) = delete;
    CIndexTwins& operator=(const CIndexTwins&) = delete;
    ~CIndexTwins();

    // The rows entered at once (an index's, each once); false when memory
    // runs out (then nothing is entered).
    bool bBuild(const std::vector<int32_t>& rows);
    // One row entered, or left; false when memory runs out (the row is then
    // answered unknown).
    bool bEnter(int nRow);
    void Leave(int nRow);
    // An entered row written since: entered again as it now stands.
    void Rewritten(int nRow);

    // The row's rank among its twins; -1 when unknown (a row not entered, or
    // of a marked hash).
    int64_t nRank(int nRow);
    // The row that is the nSkip-th twin (from 0) of the row value, or the
    // first of them when it has fewer; -1 when unknown: no row entered under
    // its hash (a memo its row holds in another form than the cache's may
    // hash otherwise), a marked hash, memos the hash cannot read.
    int nTwin(const CNARecordValue* pclRow, int64_t nSkip);

    // Whether cached rows a and b are alike in every value.
    bool bAlike(int a, int b) const;

private:
    // The hash of a row's bytes and memos; false when the memos cannot be
    // read (a value of another kind than bytes).
    static bool s_bHash(const unsigned char* pbyBytes, uint64_t nBytes, const CNARecordMemo* pclMemo,
                        uint64_t* pnHash);
    bool _bRowHash(int nRow, uint64_t* pnHash) const;
    static void s_Key(uint64_t nHash, uint32_t nRow, unsigned char* pbyKey);
    // The first row entered under the hash, or -1.
    int _nFirstOf(uint64_t nHash, int64_t* pnRank);

    CNARecordCache* m_pclCache;
    std::unique_ptr<CMemBTree> m_pTree;
    // By row: the hash it was entered under, and whether it is entered.
    std::vector<uint64_t> m_hashes;
    std::vector<uint8_t> m_entered;
    std::unordered_set<uint64_t> m_marked;
};
