#pragma once

// The stand-in host program's benchmark mode: the host's main road through
// a loaded vxmysql.so, timed. It starts the driver and opens the connection
// as the road does (Road), opens the benchmark table outside the timed
// window, then runs one measure twice and prints a RESULT line for each run:
//   x, x100  the table browsed from the first record to the end on the key
//            (x with no row limit, x100 with the default one), every record
//            read through the record buffer;
//   f        x under a filter on the key, the ids of the table's middle half,
//            with no row limit: the filtered rows read in one result;
//   y        exact searches on the key with the look-up ids, each found
//            record read the same way;
//   w        the write table browsed on the key from its first record, one
//            modify of one item (qty, one more modulo 1000) per record, as
//            many records as look-ups;
//   wk       the same on the keyless table tk (t's seven columns and its
//            first rows, no unique key: every column names a row);
//   ww       the same on the wide write table twide (c0 to c999, INT NOT
//            NULL, no unique key: every column names a row), browsed on c0,
//            c1 written;
//   ad, a0   as many adds as look-ups of the first record of tadd_default
//            (x a default of the server's own) or tadd (x a plain default),
//            x left NULL, the identifier the server's.
// The checksum is the typed one of bench_checksum.h, computed from the
// values the host reads; for w and wk the sum of the keys of the records
// modified. The second run's loop, without the open and the close, is the
// function bCountedRun: bench/driver/instructions.sh counts the client's
// instructions inside it only.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/driver/bench_checksum.h"
#include "tests/host/road/road.h"

struct RoadBenchSettings
{
    std::string sMeasure;  // x, x100, f, y, w, wk, ww, ad or a0
    uint64_t nRows = 1000000;
    int nLookups = 10000;
};

class RoadBench
{
public:
    RoadBench(Road& road, RoadBenchSettings settings) : m_road(road), m_settings(std::move(settings)) {}

    // Start-up, the measure's two runs, teardown; the exit status.
    int nRun();

private:
    struct Counts
    {
        uint64_t nRows = 0;
        uint64_t nChecksum = 0;
    };
    bool bOpenDescription();
    bool bOpen();
    bool bClose();
    // One read by the key in the direction; *pbOut whether it left the
    // table.
    bool bRead(eNA_PARSEDIRECTION eDirection, int* pbOut);
    bool bBrowse(Counts* pCounts);
    bool bFilteredBrowse(Counts* pCounts);
    bool bSearches(Counts* pCounts);
    bool bModifies(Counts* pCounts);
    bool bAdds(Counts* pCounts);
    // The measure's loop.
    bool bLoop(Counts* pCounts);
    // The same, by a name of its own that a profiler counts under.
    bool bCountedRun(Counts* pCounts);
    // The item of that name in the table's description; null when none.
    const INAItemDescription* piItem(const wchar_t* pszName) const;
    // The current record of the context, read item by item; its checksum.
    bool bReadRecord(Counts* pCounts);
    bool bFail(const char* pszWhat);

    Road& m_road;
    RoadBenchSettings m_settings;
    // One value per item, reused from record to record.
    std::vector<CAny> m_values;
    // The item browsed and the one written.
    const wchar_t* m_pszKey = L"id";
    const wchar_t* m_pszWritten = L"qty";
};
