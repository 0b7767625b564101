#pragma once

// The stand-in host program's benchmark of a host query's result: the road's
// start-up and connection (Road), then one measure, in a process of its own
// so that its peak memory is the measure's:
//   q0   the query run by slot 16 (mode 0), read without an item to the end;
//   q33  the same by slot 33 with an execution object;
//   q4   the query sent as written (mode 4), read the same way;
//   q4i  the query sent as written, browsed by an item (its index) from its
//        first read on: a text of utf8mb4_general_ci, which the driver's own
//        table weighs;
//   q4u  the same by the same texts in utf8mb4_uca1400_ai_ci, which the
//        server weighs for the driver;
//   qb   a query of every row of qk (q's rows under a primary key the
//        server does not number) in the order of that key (its own ORDER
//        BY, a WHERE on the key), run by slot 16 and read in that order in
//        blocks of 100 rows;
//   qt   the table itself browsed by its primary key in blocks of 100 rows,
//        the same items: each block of qb should cost what qt's does;
//   qhd  a result held whole (a window function) whose rows repeat whole,
//        w of qh and the window's value, two rows only, browsed by w from
//        its first read on (held_run.sh);
//   qhu  the same rows with qh's unique id beside them, browsed by w: each
//        row of qhd should cost what a row of qhu does;
//   hm   the rows of hm (two INT and a text, held_memory.sh) held whole by
//        their query's own LIMIT, read to their end without an item;
//   hma  the same, then browsed by its integer a from first to last;
//   hmb  the same, then browsed by its integer b, a thousand rows a value
//        (the index counts the rows among their twins);
//   hmi  the same, then browsed by its text s;
//   hmf  the same, then filtered on a (every row between its bounds) and
//        browsed by a: the peaks of the five tell what a held row costs.
// Every record is read through the record buffer. It prints the RESULT line
// of bench_checksum.h for the whole read, FIRST with the seconds to the
// first record (the query's execution and its first read), and PEAK. The
// measure itself, from the query's execution to its last record, is the
// function bCountedRun: bench/driver/instructions.sh counts the client's
// instructions inside it only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/driver/bench_checksum.h"
#include "common/text/any.h"
#include "tests/host/road/road.h"

struct QueryBenchSettings
{
    std::string sMeasure;
};

class StandinParsedQuery;

class QueryBench
{
public:
    QueryBench(Road& road, QueryBenchSettings settings);
    ~QueryBench();

    // Start-up, the measure, teardown; the exit status.
    int nRun();

private:
    bool bRunQuery();
    // The table opened for qt.
    bool bOpenTable();
    // The description's items by name, held by the road.
    bool bItems(const wchar_t* const* ppszItems, size_t nItems);
    bool bDescribe();
    // The rows from the first on (read already), by the item (empty: none).
    bool bReadAll(const wchar_t* pszItem, uint64_t* pnRows, uint64_t* pnChecksum);
    bool bReadRecord(uint64_t* pnChecksum);
    // The query run and read whole by the item; *pFirst times it to its
    // first record.
    bool bCountedRun(const wchar_t* pszItem, vxbench::Window* pFirst, uint64_t* pnRows, uint64_t* pnChecksum);
    bool bFail(const char* pszWhat);
    // hmi's and hmf's second read, from the first row by the item, under a
    // filter of a on every row where bFilter.
    bool bReadAgain(const wchar_t* pszItem, bool bFilter, uint64_t* pnChecksum);

    Road& m_road;
    QueryBenchSettings m_settings;
    std::vector<CAny> m_values;
    // The host's parse lives as long as its query's table.
    std::unique_ptr<StandinParsedQuery> m_query;
};
