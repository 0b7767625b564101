// A value written into a YEAR column: the date it was read as goes back as
// its year. Written as a date, the server refuses it in strict mode ("Data
// truncated", 1265) and keeps something else without it.
#include "common/text/any.h"
#include "mysql/mysql_statement.h"
#include "native/model/column.h"
#include "native/model/year_value.h"
#include "native/sql/command.h"
#include "native/sql/parameter.h"

int CMySQLStatement::_bAddColumnValue(CNACommand* pclCommand, CNAColumn* pclColumn, eNAQUERYTYPE eKind,
                                      NA_WRITEPARSEFLAGS nFlags)
{
    if (!NA_bYearColumn(pclColumn))
        return CNAStatement::_bAddColumnValue(pclCommand, pclColumn, eKind, nFlags);
    CAny clValue;
    if (!pclColumn->bGetCurrentValue(&clValue, 0))
        return 0;
    int nYear = 0;
    if (NA_bYearOfDate(clValue, &nYear))
        (void)clValue.SetI4(nYear);
    return pclCommand->bAddParameter(&clValue, OPEXP_NONE, 0, pclColumn, 0, CNAParameter::NA_PARAM_IN);
}
