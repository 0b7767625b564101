#pragma once

// A query's columns name their table as the query does (by its alias): a
// write names the table itself, and a condition on its row names the columns
// by the table's own name while it is written. The object sets the table's
// own names on the record's columns, and gives the query's back when it
// goes.
#include <vector>

#include "common/text/ct_string.h"
#include "native/access/data_access.h"
#include "native/model/column.h"
#include "native/model/record.h"

class CTableNamesOfWrite
{
public:
    CTableNamesOfWrite(CNARecord* pclRecord, const CNADataAccess* pclDataAccess)
    {
        for (int i = 0; pclDataAccess != nullptr && i < pclRecord->nGetNbColumn(); ++i) {
            CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
            const wchar_t* pszAlias = pclColumn != nullptr ? pclColumn->pszGetAliasNomTable() : nullptr;
            if (pszAlias == nullptr || pszAlias[0] == 0)
                continue;
            stKEPT stKept{pclColumn, CTString(pszAlias), CTString(pclColumn->pszGetFormatedAliasNomTable())};
            CTString csTable;
            CTString csFormatted;
            pclDataAccess->_GetDBSourceName(pclColumn->piGetItemNoRef(), &csTable, 0);
            pclDataAccess->_GetDBSourceName(pclColumn->piGetItemNoRef(), &csFormatted, 1);
            if (csTable.nTaille() == 0)
                continue;
            pclColumn->SetAliasNomTable(csTable.pszGet(), csFormatted.pszGet());
            m_kept.push_back(stKept);
        }
    }
    ~CTableNamesOfWrite()
    {
        for (stKEPT& stKept : m_kept)
            stKept.pclColumn->SetAliasNomTable(stKept.csAlias.pszGet(), stKept.csFormatted.pszGet());
    }
    CTableNamesOfWrite(const CTableNamesOfWrite&) = delete;
    CTableNamesOfWrite& operator=(const CTableNamesOfWrite&) = delete;

private:
    struct stKEPT
    {
        CNAColumn* pclColumn;
        CTString csAlias;
        CTString csFormatted;
    };
    std::vector<stKEPT> m_kept;
};
