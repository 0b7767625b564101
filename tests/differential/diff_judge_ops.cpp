// The host's values of every family (a text, NULL, a binary item's bytes)
// and the table's statements before its rows.
#include "common/text/any.h"
#include "tests/differential/diff_case_run.h"

namespace diff {

CAny HostValue(const std::string& sValue)
{
    CAny value;
    if (sValue == kHostNull) {
        value.__SetType(ZLTYPE_PSTRW, 0);
        value.SetNull();
    } else if (!sValue.empty() && sValue[0] == HostBytes("")[0]) {
        value.__SetType(ZLTYPE_BIN, 0);
        (void)value.Objet().SetValue(sValue.data() + 1, static_cast<unsigned long>(sValue.size() - 1));
    } else {
        value.__SetType(ZLTYPE_PSTRW, 0);
        (void)value.Objet().SetValue(Wide(sValue).c_str());
    }
    return value;
}

bool bExecuteAll(vxtest::RawClient& client, const std::vector<std::string>& sqls)
{
    for (const std::string& sql : sqls)
        if (!client.bExecute(sql))
            return false;
    return true;
}

std::string SearchCondition(bool bLike, const std::string& sLiteral)
{
    if (sLiteral == "NULL")
        return " IS NULL";
    if (!bLike)
        return " = " + sLiteral;
    // The server's LIKE escapes with a backslash.
    return " LIKE CONCAT(REPLACE(REPLACE(REPLACE(" + sLiteral +
           ", '\\\\', '\\\\\\\\'), '%', '\\\\%'), '_', '\\\\_'), '%')";
}

std::string FilterCondition(const std::string& sColumn, const std::string& sLow, const std::string& sHigh)
{
    std::string s = sLow == "NULL" ? "" : sColumn + " >= " + sLow;
    if (sHigh != "NULL")
        s.append(s.empty() ? "" : " AND ").append(sColumn).append(" <= ").append(sHigh);
    return s.empty() ? "TRUE" : s;
}

}  // namespace diff
