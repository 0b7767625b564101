#pragma once

// Where the statement raises its errors (source 4). The comment gives the
// arguments of the user error, in order; every one also carries the data
// access's logical name and the statement's search item name.
#include "native/driver/error_sites.h"

namespace NAStatementSite {
// A prepared query run with a command of kind 0.
inline constexpr stNAErrorSite kPreparedWithoutKind{NA_SRC_STATEMENT, 5, 2, NA_ERR_GENERAL};
// A write on a query over several tables.
inline constexpr stNAErrorSite kWriteOnJoin{NA_SRC_STATEMENT, 2, 8, NA_ERR_NOT_AVAILABLE};
// Deleting every row of a query source.
inline constexpr stNAErrorSite kDeleteAllOnQuery{NA_SRC_STATEMENT, 3, 8, NA_ERR_NOT_AVAILABLE};
// The logical name: a condition on the row last read while none was read.
inline constexpr stNAErrorSite kNoRowRead{NA_SRC_STATEMENT, 4, 7, NA_ERR_GENERAL};
// The logical name and the cause below: a condition on a query run as
// written, which takes none (a read by record number 0 of its row).
inline constexpr stNAErrorSite kNoConditionOnQuery{NA_SRC_STATEMENT, 6, 41, NA_ERR_GENERAL};
// The causes of user error 41: a query sent as written (site 6), a text held
// whole the driver writes nothing into (site 21).
inline constexpr unsigned kNoConditionAsWrittenText = 25907;
inline constexpr unsigned kNoConditionHeldText = 25908;
// The item name: an ORDER BY item not in the description.
inline constexpr stNAErrorSite kOrderItemUnknown{NA_SRC_STATEMENT, 9, 6, NA_ERR_GENERAL};
// A cached row that cannot be read back.
inline constexpr stNAErrorSite kCachedRowUnreadable{NA_SRC_STATEMENT, 11, 11, NA_ERR_GENERAL};
// The logical name: an UPDATE or a DELETE of the row as read that changed
// no row.
inline constexpr stNAErrorSite kUpdateChangedNoRow{NA_SRC_STATEMENT, 12, 13, NA_ERR_NO_ROW_CHANGED};
// The logical name and the item: a write, or a read by record number 0,
// of a row as read whose value of the item, kept from the server, cannot
// name it.
inline constexpr stNAErrorSite kRowNotNamedExactly{NA_SRC_STATEMENT, 13, 96, NA_ERR_GENERAL};
// The logical name and the cause, one of the texts below: a modify, a
// delete or a read by record number 0 of a record that names no row (a
// write whose row the server may have changed could not be read back: an
// add on a server that cannot return the row it stored, which no unique
// key of known value names, a modify whose row no condition of values the
// server cannot have changed names alone; or a roll-back undid what the
// record names).
inline constexpr stNAErrorSite kWrittenRowNotNamed{NA_SRC_STATEMENT, 14, 101, NA_ERR_GENERAL};
// The causes of user error 101, by the record's mark (eNA_NOROWCAUSE).
inline constexpr unsigned kNoRowStoredOtherwiseText = 25903;
inline constexpr unsigned kNoRowWriteUndoneText = 25904;
inline constexpr unsigned kNoRowReadUndoneText = 25905;
inline constexpr unsigned kNoRowWriteUnfollowedText = 25906;
// The logical name and what makes it so (an aggregate item, GROUP BY,
// DISTINCT): a write of a query's row that stands for no single row of its
// table.
inline constexpr stNAErrorSite kNoSingleSourceRow{NA_SRC_STATEMENT, 15, 100, NA_ERR_GENERAL};
// The logical name: a read by record number 0 of a row the server no
// longer holds as read (deleted or changed since, by another connection or
// by a roll-back).
inline constexpr stNAErrorSite kReadRowGone{NA_SRC_STATEMENT, 20, 13, NA_ERR_GENERAL};
// A filter on a result held whole whose condition the driver cannot judge
// in memory (held_filter.h).
inline constexpr stNAErrorSite kFilterNotJudged{NA_SRC_STATEMENT, 16, 8, NA_ERR_NOT_AVAILABLE};
// The logical name and the cause above: a read by name of a row of a text
// held whole that the driver writes nothing into (a read by record number
// 0), whose condition would change the text's rows. (Site 17 raised it
// before, as an operation not offered.)
inline constexpr stNAErrorSite kHeldRowNoCondition{NA_SRC_STATEMENT, 21, 41, NA_ERR_GENERAL};
// The item, the logical name: a search, a filter or a browse in memory by
// a text item of a WITH the query reads by its own name, whose collation on
// the server the text does not tell.
inline constexpr stNAErrorSite kCollationUnknown{NA_SRC_STATEMENT, 22, 103, NA_ERR_NOT_AVAILABLE};
}  // namespace NAStatementSite
