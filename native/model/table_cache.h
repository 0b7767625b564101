#pragma once

// The whole table of a data access held in memory: every row read once into
// one row cache (the complete cache), then counted, browsed and ordered by
// any column (CNATableCacheIndex) without going back to the server. The data
// access gives it the statement that reads the table; the first question
// that needs the rows has that statement read them all, after which the
// statement is let go and the complete cache stays until the table cache
// ends.
//
// Counted atomically through CVXUnknown (a new table cache has no reference;
// its data access adds the first). It holds one reference on its error
// object, on its reading statement (until the cache is complete) and on the
// complete cache, and keeps the filter the statement had when it was given
// (CNAFilterSave). The data access is named without a reference: it owns
// the table cache. All work other than counting runs under the driver-wide
// lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/system/vx_unknown.h"
#include "native/driver/na_forward.h"
#include "native/model/collation_catalog.h"
#include "native/sql/filter_save.h"
#include "native/sql/with_origin.h"

class CNAFilter;
// Where a result's column comes from, and its collation once asked.
struct stNAColumnOrigin
{
    std::wstring sName;
    std::wstring sDB;
    std::wstring sTable;
    std::wstring sColumn;
    unsigned nCharset = 0;
    bool bAsked = false;
    // A text of a WITH whose collation the text does not tell.
    bool bUnknown = false;
    stColumnCollation collation;
};

class CNATableCacheIndex;

class CNATableCache : public CVXUnknown
{
public:
    // Empty; one reference on the error object.
    CNATableCache(CNAError* pclError, CNADataAccess* pclDataAccess);
    // Slots 0-1: the statement, the complete cache and the error object
    // released. Slot 2 is CVXUnknown's dwRelease.
    ~CNATableCache() override;
    // Slot 3: the statement held (one reference) and its filter saved.
    virtual int _bSetStatementParse(CNAStatement* pclStatement);

    // 1 while neither a statement nor a complete cache is set.
    int bInitDone() const;
    // The first statement given while nothing is set is taken; every
    // statement given has its row cache turned on. 1.
    int bSetStatementParse(CNAStatement* pclStatement);
    int bIsStatementParse(const CNAStatement* pclStatement) const;
    // The complete cache, or before it exists the statement's own cache.
    int bIsRecordCache(const CNARecordCache* pclCache) const;
    int bFilterEquals(const CNAFilter* pclFilter) const;
    // 1 without a complete cache or when it holds no row.
    int bIsEmpty() const;
    // 1 without statement, else whether its cache holds every row.
    int bCacheCompleted() const;

    // The complete cache, read whole on first demand; null when it cannot
    // be. While the statement reads, the data access's position is saved
    // when the data access last browsed with another statement, and it is
    // returned to (and freed) whatever the read's outcome.
    CNARecordCache* pclGetFullCache();
    // The rows of the complete cache, and those not deleted; 0 when it
    // cannot be built.
    int64_t llGetRecordNbr();
    int64_t llGetRecordNbrActive();
    // A new built index over the complete cache for the column and the
    // statement, without a reference; null when the cache or the index
    // cannot be built (a half-built index is destroyed). A text column is
    // ordered in its collation on the server (_CollationOf).
    CNATableCacheIndex* pclGetCacheIndex(CNAStatement* pclStatement, CNAColumn* pclColumn);
    // The same over the cache given (the statement's, before it is the
    // complete cache), in the column's collation on the server.
    CNATableCacheIndex* pclGetIndexOver(CNARecordCache* pclCache, CNAStatement* pclStatement, CNAColumn* pclColumn);

    CNAStatement* pclGetStatementNoRef() const { return m_pclStatement; }
    CNARecordCache* pclGetFullCacheNoRef() const { return m_pclFullCache; }
    // The cache that holds every row now: the full cache, or the reading
    // statement's once it read them all (before a count or an index takes
    // it as the full cache); null while rows are still to come.
    CNARecordCache* pclGetCompleteCacheNoRef() const;
    CNADataAccess* pclGetDataAccessNoRef() const { return m_pclDataAccess; }
    const CNAFilterSave& GetFilterSave() const { return m_clFilterSave; }

private:
    // Back to a saved position of the data access, freeing it: without keep
    // the return frees it; a return that fails frees it here.
    void _RestorePosition(int nPosition);
    // What the statement's result says of its columns, kept when the
    // statement goes (the collations are asked for only when an index needs
    // them).
    void _KeepColumnOrigins();
    // The collation of the result's column of that name: its column's on
    // the server, as the connection's catalog has it (asked once per
    // connection and table); without one (a computed column, an answer
    // refused) the collation the result's character set number names, else
    // the server's default one. A text column of a WITH of the query is its
    // table's column where the text says which: else *pbKnown false, as no
    // collation of the driver's is the server's.
    stColumnCollation _CollationOf(const CNAColumn* pclColumn, bool* pbKnown);
    // The table's column the origin's WITH of the query stands for.
    stWithOrigin _WithOrigin(const stNAColumnOrigin& origin) const;

    CNAError* m_pclError;
    CNADataAccess* m_pclDataAccess;
    CNAStatement* m_pclStatement = nullptr;
    CNARecordCache* m_pclFullCache = nullptr;
    CNAFilterSave m_clFilterSave;
    // Shared with the data access, which keeps them for its next table
    // cache: a result read whole lets its description go, and a cache made
    // after (a filter ended) has no other way to the columns' collations.
    std::shared_ptr<std::vector<stNAColumnOrigin>> m_pOrigins;
};
