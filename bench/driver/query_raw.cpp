// The raw client loops a host query's result is measured against (the
// measures of query_bench.h): the same SELECT read row by row as the client
// library streams it (use) or after it holds the whole result (store), each
// value counted by the raw rule of bench_checksum.h. It prints RESULT for the
// whole read, FIRST with the seconds to the first row, and PEAK.
//   query_raw use|store
// The server comes from the assignments of scripts/mariadb start in the
// environment (VX_MARIADB_SOCKET, _USER, _PASSWORD, _DATABASE).
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/driver/bench_checksum.h"

namespace {

const char kQuery[] = "SELECT name, qty, price, created, note FROM q";

const char* Environment(const char* pszName)
{
    const char* psz = std::getenv(pszName);
    return psz != nullptr ? psz : "";
}

int Fail(MYSQL* pMySQL, const char* pszWhat)
{
    std::fprintf(stderr, "query_raw: %s failed: %s\n", pszWhat, mysql_error(pMySQL));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string sMeasure = argc == 2 ? argv[1] : "";
    if (sMeasure != "use" && sMeasure != "store") {
        std::fprintf(stderr, "usage: query_raw use|store\n");
        return 2;
    }
    const std::string sName = "raw-" + sMeasure;
    MYSQL* pMySQL = mysql_init(nullptr);
    if (pMySQL == nullptr)
        return 1;
    mysql_options(pMySQL, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (mysql_real_connect(pMySQL, nullptr, Environment("VX_MARIADB_USER"), Environment("VX_MARIADB_PASSWORD"),
                           Environment("VX_MARIADB_DATABASE"), 0, Environment("VX_MARIADB_SOCKET"), 0) == nullptr)
        return Fail(pMySQL, "mysql_real_connect");
    vxbench::Window first, whole;
    whole.Start();
    first.Start();
    if (mysql_real_query(pMySQL, kQuery, sizeof kQuery - 1) != 0)
        return Fail(pMySQL, "mysql_real_query");
    MYSQL_RES* pResult = sMeasure == "use" ? mysql_use_result(pMySQL) : mysql_store_result(pMySQL);
    if (pResult == nullptr)
        return Fail(pMySQL, "the result");
    const unsigned nFields = mysql_num_fields(pResult);
    uint64_t nRows = 0, nChecksum = 0;
    for (MYSQL_ROW row; (row = mysql_fetch_row(pResult)) != nullptr;) {
        if (nRows == 0)
            first.Stop();
        const unsigned long* pnLengths = mysql_fetch_lengths(pResult);
        for (unsigned i = 0; i < nFields; ++i)
            nChecksum += vxbench::RawValue(row[i], pnLengths[i]);
        ++nRows;
    }
    whole.Stop();
    vxbench::PrintPeak(sName.c_str());
    mysql_free_result(pResult);
    mysql_close(pMySQL);
    vxbench::PrintResult(sName.c_str(), 1, whole, nRows, nChecksum);
    std::printf("FIRST %s %.6f\n", sName.c_str(), first.dWall());
    return 0;
}
