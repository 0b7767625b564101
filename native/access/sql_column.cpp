/*
 * Reads one column's value from the statement's current row into the column's held value; a memo
 * column is first marked unmodified and given its type.
 */
#include "native/access/sql_column.h"

#include "native/access/statement.h"
#include "native/model/convert_variant.h"

int CNASQLColumn::bSetValueFromDB(CNAStatement* pclStatement, unsigned nFlags)
{
    // Nothing is read without a value to hold it.
    if (pclStatement == nullptr || m_pclValue == nullptr)
        return 0;
    const int nIndex = nGetPhysicalIndice();
    const bool bMemo = bIsMemo() != 0;
    if (bMemo) {
        SetNotModified();
        m_pclValue->SetValueType(eGetZLType());
    }
    const int bRead = pclStatement->bGetSQLColumnValue(m_pclValue, static_cast<unsigned>(nIndex));
    // A memo that cannot be read is left NULL and fails at once. Any other column still passes
    // through the defined-state update before returning the failed read.
    if (!bRead && bMemo) {
        m_pclValue->SetNull();
        return 0;
    }
    _SetReadValueDefined(m_pclValue->pclGetValue()->bIsNull() ? 1 : 0, nFlags);
    return bRead;
}
