#pragma once

// A YEAR column's values: its items hold dates (the first of January of the
// year), but the server takes back only a year. A date written, or compared
// with the column, goes as its year: as a date or a text, the server reads
// '0000-00-00' as the year 2000.
#include "common/text/any.h"

class CNAColumn;

// The year of a date or a date-time value, from the four digits its text
// begins with (AAAAMMJJ...); false for any other value.
bool NA_bYearOfDate(const CAny& clValue, int* pnYear);

// Whether the column is a YEAR column, by the database's own description of
// it where there is one (a host's item may not know), else by its item.
bool NA_bYearColumn(const CNAColumn* pclColumn);
