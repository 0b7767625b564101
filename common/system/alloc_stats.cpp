/*
 * Allocation statistics calls that do nothing; each returns 0.
 */
#include "common/system/alloc_stats.h"

int Alloc_bDump(const wchar_t*, int)
{
    return 0;
}

int Alloc_bMarque()
{
    return 0;
}

int Alloc_nTailleTotale()
{
    return 0;
}
